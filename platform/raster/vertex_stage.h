// Vertex fetch and the vertex stage.
#pragma once

#include "raster/internal.h"

namespace raster {

struct CameraLight {
    int type;
    float diffuse[4], specular[4], ambient[4];
    float position[3], direction[3];
    float range, falloff, att[3], cosTheta, cosPhi;
};

struct VertexSetup {
    VaryingLayout out;
    const VertexLayout* layout;
    StreamSource streams[kStreams];
    int position, positionT, normal, color[2], texcoord[sm1::kTexCoordSets];
    bool pretransformed;
    const sm1::VertexProgram* program;
    const float (*constants)[4];
    int constantCount;
    D3DMATRIX wvp, worldView;
    float normalMatrix[3][3];
    bool lighting, normalize, localViewer, specular, colorVertex;
    int diffuseSource, specularSource, ambientSource, emissiveSource;
    float ambient[4];
    D3DMATERIAL9 material;
    int lightCount;
    CameraLight lights[kMaxActiveLights];
    int texSource[kTextureStages];
    bool stageCoordinates; // the texture stages draw: output set t is the stage's coordinate index
    bool texTransform[kTextureStages];
    D3DMATRIX texMatrix[kTextureStages];
};

void FetchElement(int type, const uint8_t* p, float* out);
int ElementSize(int type);
void PrepareVertexStage(VertexSetup& v, const DrawState& s, const VaryingLayout& out);
// The vertices the call reads, first .. first + count - 1: an indexed call's from its base vertex
// plus its lowest index (lowestIndex) to its highest. False where that reaches below vertex 0.
bool DrawVertexRange(const DrawCall& call, UINT& first, UINT& count, UINT& lowestIndex);
// True when every element of vertices first .. first + count - 1 lies inside its stream.
bool VerticesInRange(const VertexSetup& v, UINT first, UINT count);
// Processes vertices first .. first + count - 1 into out (count records of out.stride() floats).
void RunFixedFunction(const VertexSetup& v, UINT first, int count, float* out);
void RunShader(const VertexSetup& v, UINT first, int count, float* out, sm1::VertexBatch& batch);

} // namespace raster
