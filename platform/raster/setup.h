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

// The 8-byte words of one set-up primitive in an arena: its header, then its planes.
constexpr size_t kSetupHeaderWords = (sizeof(Setup) + 7) / 8;
inline size_t SetupWords(int attrCount) { return kSetupHeaderWords + (size_t(attrCount) * 3 * sizeof(float) + 7) / 8; }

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
        return reinterpret_cast<const float*>(words.data() + offsets[i] + kSetupHeaderWords);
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

// Once per processed vertex: its clip codes (bit 7: it cannot be projected) and, when no plane needs
// it clipped, its screen-space form (stride floats), shared by every triangle that uses the vertex.
void ProjectVertices(const SetupContext& c, const float* verts, int count, float* screen, uint8_t* codes);

} // namespace raster
