// Direct3D helper functions: the device cursor made from a Windows cursor, the view matrix of a
// cube-map face, the rotation of a virtual ball under the cursor, and the names of surface formats.
#pragma once

#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

// Builds the image of hCursor (with the watermark when asked) and makes it the device cursor of
// pDevice, with the cursor's hot spot. It does not show the cursor.
HRESULT MakeDeviceCursor(IDirect3DDevice9* pDevice, HCURSOR hCursor, BOOL watermark);

// The left-handed view from the origin through cube-map face 0 to 5 (+x, -x, +y, -y, +z, -z); the
// identity for any other face.
D3DXMATRIX CubeFaceViewMatrix(DWORD face);

// The rotation from the point of a ball of the given radius under the cursor (the client area of
// hWnd spanning -1 to 1 both ways) to the ball's front point (0, 0, radius). The identity when the
// radius is not positive, or when the cursor or a non-empty client area cannot be had.
D3DXQUATERNION CursorToRotation(HWND hWnd, float radius);

// The name of a surface format as static text: "D3DFMT_..." with the prefix, the rest without;
// "Unknown format" for a value it does not know.
const char* FormatName(D3DFORMAT format, bool withPrefix);
