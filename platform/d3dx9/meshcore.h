// Internal mesh computations on plain arrays: adjacency, point representatives, normals, tangents.
// Positions are 3 floats per vertex, texture coordinates 2, indices 3 per triangle. Every function
// checks the indices against the vertex count and refuses (returns false) rather than read outside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace d3dx {

constexpr uint32_t kNoNeighbour = 0xFFFFFFFF;

bool IndicesInRange(const uint32_t* indices, size_t faceCount, size_t vertexCount);

// Vertices whose positions lie within epsilon of each other (Euclidean distance) are one point; each
// vertex gets the smallest index of its point.
std::vector<uint32_t> PointRepsFromPositions(const float* positions, size_t vertexCount, float epsilon);

// adjacency[3 f + e] is the face across edge e (corners e and e + 1) of face f, or kNoNeighbour. Two
// faces are neighbours when they share the edge's two points in opposite order; each edge pairs with
// at most one other.
bool GenerateAdjacency(const float* positions, size_t vertexCount, const uint32_t* indices, size_t faceCount,
                       float epsilon, uint32_t* adjacency);

// Groups the vertices that an adjacency array joins: across every shared edge the matching corners of
// the two faces are one point. Fails (with a reason) on entries outside the face range.
bool PointRepsFromAdjacency(const float* positions, size_t vertexCount, const uint32_t* indices, size_t faceCount,
                            const uint32_t* adjacency, std::vector<uint32_t>& reps, std::string& fault);

// Angle-weighted face normals, summed over each point (reps: one entry per vertex, or empty for no
// sharing), normalised; a point without a usable face gets (0, 0, 0). Front faces are clockwise:
// the face normal is (p1 - p0) x (p2 - p0).
bool ComputeNormals(const float* positions, size_t vertexCount, const uint32_t* indices, size_t faceCount,
                    const std::vector<uint32_t>& reps, float* normals);

// Per-vertex tangents (direction of growing u) and binormals (growing v) from the texture-coordinate
// derivatives of each face, weighted by the face angle at the vertex. With wrap, a coordinate
// difference across a seam is taken the short way (|d| <= 0.5). Sums are shared by the vertices of
// one point whose texture coordinates agree (modulo 1 with wrap). With normals (may be null) the
// results are made perpendicular to the vertex normal; then normalised.
bool ComputeTangentFrames(const float* positions, const float* texcoords, const float* normals, size_t vertexCount,
                          const uint32_t* indices, size_t faceCount, const std::vector<uint32_t>& reps, bool wrap,
                          float* tangents, float* binormals);

} // namespace d3dx
