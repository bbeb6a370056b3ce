// Primitive assembly, homogeneous clipping and setup of triangles, lines and points.
#pragma once

#include <vector>

#include "raster/internal.h"

namespace raster {

struct SetupContext {
    int stride; // floats per processed vertex
    int attrCount;
    bool pretransformed;
    bool clipping;
    float guardX, guardY; // guard band in normalised device units
    // Viewport transform.
    float vpX, vpY, vpHalfW, vpHalfH, minZ, zScale;
    Bounds bounds;    // pixels that may be written (viewport, scissor, target)
    int cull;         // D3DCULL
    int fill;         // D3DFILL
    bool flat;        // D3DSHADE_FLAT: colours of the triangle's first vertex
    int colorAttr[2]; // attribute offsets of the colours (flat shading)
};

// Storage of set-up primitives: header, then the varyings' planes as three rows of attrCount floats:
// values at the origin, d/dx, d/dy.
struct SetupArena {
    std::vector<uint64_t> words;
    std::vector<uint32_t> offsets; // start of each primitive in words
    void Clear()
    {
        words.clear();
        offsets.clear();
    }
    const Setup& At(uint32_t i) const { return *reinterpret_cast<const Setup*>(words.data() + offsets[i]); }
    const float* Planes(uint32_t i) const
    {
        return reinterpret_cast<const float*>(words.data() + offsets[i] + (sizeof(Setup) + 7) / 8);
    }
};

// The set-up state of a draw: the viewport transform, the guard band, the pixels that may be
// written (viewport, scissor, targets), culling, fill and shade modes.
void PrepareSetup(SetupContext& c, const DrawState& s, const VaryingLayout& varyings, bool pretransformed);

// A draw's processed vertices: clip-space records, their screen-space forms and clip codes
// (ProjectVertices), for the vertices from the draw's lowest index on.
struct ProcessedVertices {
    const float* clip;
    const float* screen;
    const uint8_t* codes;
    UINT lowestIndex; // indexed draws: the index of the first record
};
// Assembles primitives first .. end - 1 of the call from its vertices (or indices) and sets them
// up into the arena.
void SetupPrimitives(const SetupContext& c, const DrawCall& call, const ProcessedVertices& v, UINT first, UINT end,
                     SetupArena& out);

// Clips (unless pre-transformed) and sets up one triangle of processed vertices; appends zero or
// more primitives to the arena (wireframe and point fill make lines and points). `flat` is the
// processed vertex whose colours flat shading gives the triangle: its first as submitted, which
// clipping may cut off and a strip's winding may put second.
void SetupTriangle(const SetupContext& c, const float* v0, const float* v1, const float* v2, const float* flat,
                   SetupArena& out);
// Once per processed vertex: its clip codes (bit 7: it cannot be projected) and, when no plane needs
// it clipped, its screen-space form (stride floats), shared by every triangle that uses the vertex.
void ProjectVertices(const SetupContext& c, const float* verts, int count, float* screen, uint8_t* codes);
// SetupTriangle for vertices that went through ProjectVertices.
void SetupProjectedTriangle(const SetupContext& c, const float* const clip[3], const float* const screen[3],
                            const uint8_t* const codes[3], const float* flat, SetupArena& out);
void SetupLine(const SetupContext& c, const float* v0, const float* v1, SetupArena& out);
void SetupPoint(const SetupContext& c, const float* v0, SetupArena& out);

} // namespace raster
