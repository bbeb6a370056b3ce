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
    int position, positionT, normal, color[2], texcoord[8];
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
    CameraLight lights[kMaxLights];
    int texSource[8];
    bool stageCoordinates;   // the texture stages draw: output set t is the stage's coordinate index
    bool texTransform[8];
    D3DMATRIX texMatrix[8];
};

void FetchElement(int type, const uint8_t* p, float* out);
int ElementSize(int type);
void PrepareVertexStage(VertexSetup& v, const DrawState& s, const VaryingLayout& out);
// True when every element of vertices first .. first + count - 1 lies inside its stream.
bool VerticesInRange(const VertexSetup& v, UINT first, UINT count);
// Processes vertices first .. first + count - 1 into out (count records of out.stride() floats).
void RunFixedFunction(const VertexSetup& v, UINT first, int count, float* out);
void RunShader(const VertexSetup& v, UINT first, int count, float* out, sm1::VertexBatch& batch);

} // namespace raster
