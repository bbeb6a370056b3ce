// Error strings: the symbolic name and a one-line description of an HRESULT.
#pragma once

#include <windows.h>

// "Unknown" for codes the table does not hold. The returned text is static.
const char* WINAPI DXGetErrorString9A(HRESULT hr);
const char* WINAPI DXGetErrorDescription9A(HRESULT hr);

#define DXGetErrorString9 DXGetErrorString9A
#define DXGetErrorDescription9 DXGetErrorDescription9A
