// D3DX 9: the utility library over Direct3D 9 (math, buffers, textures, meshes, shader assembly).
#pragma once

#include <cfloat>

#include "d3d9.h"
#include "d3dx9core.h"
#include "d3dx9math.h"
#include "d3dx9shader.h"
#include "d3dx9tex.h"
#include "d3dx9mesh.h"
