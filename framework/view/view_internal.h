// Helpers shared by the cameras' source files.
#pragma once

#include <d3dx9math.h>

namespace view {

// The camera's up (0, 1, 0) and ahead (0, 0, 1) axes and its camera-space move vPosDelta, turned
// into world space by the camera's rotation.
void CameraToWorld(const D3DXMATRIX& mCameraRot, const D3DXVECTOR3& vPosDelta, D3DXVECTOR3* pWorldUp,
                   D3DXVECTOR3* pWorldAhead, D3DXVECTOR3* pPosDeltaWorld);

} // namespace view
