// Internal core of the .x mesh loader: parses a text .x file held in memory into one merged mesh.
// Never reads outside [data, data + size); counts are checked against the data present before any
// allocation, and nesting is bounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace d3dx {

constexpr uint32_t kMaxXNesting = 32;
// Every placement of a mesh (a frame's reference places it once more) reads its numbers again; all
// placements together read at most this many, twice what the largest file can hold.
constexpr uint64_t kMaxXPlacedNumbers = uint64_t(1) << 26;

struct XMaterial {
    float diffuse[4] = {0, 0, 0, 1}; // faceColor
    float power = 0;
    float specular[3] = {0, 0, 0};
    float emissive[3] = {0, 0, 0};
    std::string textureFile;
};

// Every Mesh of the file, frame transforms applied, merged into one triangle list. A vertex is split
// where one position has several normals; polygons become fans (v0, vi, vi+1).
struct XMeshData {
    std::vector<float> positions; // 3 per vertex
    std::vector<float> normals;   // 3 per vertex, when hasNormals
    std::vector<float> texcoords; // 2 per vertex, when hasTexcoords
    bool hasNormals = false;
    bool hasTexcoords = false;
    std::vector<uint32_t> indices;    // 3 per triangle
    std::vector<uint32_t> attributes; // material index per triangle
    std::vector<XMaterial> materials;
    size_t VertexCount() const { return positions.size() / 3; }
    size_t FaceCount() const { return indices.size() / 3; }
};

struct XFault {
    uint32_t line = 0; // 0: not tied to a line
    std::string text;
};

// Parses a text .x file ("xof 03xxtxt 0032" or "0064"). Binary and compressed files are refused.
// maxPlacedNumbers bounds what the meshes the file places hold (tests lower it).
bool ParseXFile(const char* data, size_t size, XMeshData& mesh, XFault& fault,
                uint64_t maxPlacedNumbers = kMaxXPlacedNumbers);

} // namespace d3dx
