// Device state: render, texture-stage and sampler states with their documented defaults,
// transforms, lights, material, viewport, bindings and shader constants.
#pragma once

#include <bitset>
#include <cstdint>
#include <vector>

#include <d3d9.h>

#include "raster/pipeline.h"

namespace d3d9 {

class SurfaceImpl;
class BaseTextureImpl;
class VertexBufferImpl;
class IndexBufferImpl;
class VertexDeclarationImpl;
class VertexShaderImpl;
class PixelShaderImpl;

// The sizes of the state the pipeline reads are the pipeline's.
using raster::kRenderStates;
using raster::kTextureStages;
using raster::kStageStates;
using raster::kSamplers;
using raster::kSamplerStates;
using raster::kStreams;
constexpr int kVertexConstants = 256;
constexpr int kPixelConstantRegisters = 32; // SetPixelShaderConstantF's (pixel programs read sm1::kPixelConstants)
constexpr int kLightIndices = 64;           // SetLight's (raster::kMaxActiveLights of them lit at once)
constexpr int kTransforms = 25;             // view, projection, textures 0-7 and world: see TransformSlot

// Index into DeviceState::transforms, or -1 for a transform the device does not keep.
int TransformSlot(D3DTRANSFORMSTATETYPE t);
constexpr int kSlotView = 0, kSlotProjection = 1, kSlotTexture0 = 2, kSlotWorld = 10;

bool IsRenderState(DWORD state);
bool IsStageState(DWORD type);
bool IsSamplerState(DWORD type);

struct LightSlot {
    D3DLIGHT9 light;
    bool enabled;
    bool defined;
};

struct StreamBinding {
    VertexBufferImpl* buffer = nullptr;
    UINT offset = 0;
    UINT stride = 0;
};

struct DeviceState {
    DWORD renderStates[kRenderStates];
    DWORD stageStates[kTextureStages][kStageStates];
    DWORD samplerStates[kSamplers][kSamplerStates];
    D3DMATRIX transforms[kTransforms];
    D3DVIEWPORT9 viewport;
    D3DMATERIAL9 material;
    std::vector<LightSlot> lights; // by index; grows with SetLight
    RECT scissor;
    BaseTextureImpl* textures[kSamplers];
    StreamBinding streams[kStreams];
    IndexBufferImpl* indices;
    VertexDeclarationImpl* declaration;
    DWORD fvf;
    VertexShaderImpl* vertexShader;
    PixelShaderImpl* pixelShader;
    float vsConstants[kVertexConstants][4];
    float psConstants[kPixelConstantRegisters][4];
};

// Fills every value with its documented default (no bindings); the viewport and scissor cover
// width x height, and depth testing is on when the device has an automatic depth buffer.
void SetDefaultStates(DeviceState& s, UINT width, UINT height, bool autoDepth);

// Which states a state block holds.
struct StateMask {
    std::bitset<kRenderStates> renderStates;
    std::bitset<kStageStates> stageStates[kTextureStages];
    std::bitset<kSamplerStates> samplerStates[kSamplers];
    std::bitset<kTransforms> transforms;
    std::bitset<kSamplers> textures;
    std::bitset<kStreams> streams;
    std::bitset<kVertexConstants> vsConstants;
    std::bitset<kPixelConstantRegisters> psConstants;
    std::vector<bool> lights;       // light defined (SetLight) by index
    std::vector<bool> lightEnables; // LightEnable by index
    bool viewport = false, material = false, scissor = false, indices = false, declaration = false, fvf = false,
         vertexShader = false, pixelShader = false;
};

void MaskAll(StateMask& m);
void MaskPixelStates(StateMask& m);
void MaskVertexStates(StateMask& m);

} // namespace d3d9
