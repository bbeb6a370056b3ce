// The .x mesh loader's core as D3DXLoadMeshFromXA and the programs' mesh path run it: parse the
// text file into one mesh, then adjacency, points from the adjacency, normals and tangent frames.
#include <string>
#include <vector>

#include "d3dx9/meshcore.h"
#include "d3dx9/xfile.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    d3dx::XMeshData mesh;
    d3dx::XFault fault;
    if (!d3dx::ParseXFile(reinterpret_cast<const char*>(data), size, mesh, fault)) {
        FUZZ_CHECK(!fault.text.empty());
        FUZZ_CHECK(mesh.positions.empty() && mesh.indices.empty());
        return 0;
    }
    const size_t nv = mesh.VertexCount(), nf = mesh.FaceCount();
    FUZZ_CHECK(mesh.positions.size() == nv * 3);
    FUZZ_CHECK(mesh.normals.size() == (mesh.hasNormals ? nv * 3 : 0));
    FUZZ_CHECK(mesh.texcoords.size() == (mesh.hasTexcoords ? nv * 2 : 0));
    FUZZ_CHECK(nf > 0 && mesh.indices.size() == nf * 3);
    FUZZ_CHECK(mesh.attributes.size() == nf);
    FUZZ_CHECK(d3dx::IndicesInRange(mesh.indices.data(), nf, nv));
    for (size_t f = 0; f < nf; ++f) {
        FUZZ_CHECK(mesh.materials.empty() ? mesh.attributes[f] == 0 : mesh.attributes[f] < mesh.materials.size());
        if (f)
            FUZZ_CHECK(mesh.attributes[f - 1] <= mesh.attributes[f]); // one range per material
    }

    std::vector<uint32_t> adjacency(nf * 3);
    FUZZ_CHECK(d3dx::GenerateAdjacency(mesh.positions.data(), nv, mesh.indices.data(), nf, 0.0f, adjacency.data()));
    for (uint32_t a : adjacency)
        FUZZ_CHECK(a == d3dx::kNoNeighbour || a < nf);
    std::vector<uint32_t> reps;
    std::string why;
    FUZZ_CHECK(
        d3dx::PointRepsFromAdjacency(mesh.positions.data(), nv, mesh.indices.data(), nf, adjacency.data(), reps, why));
    FUZZ_CHECK(reps.size() == nv);
    for (size_t v = 0; v < nv; ++v)
        FUZZ_CHECK(reps[v] <= v);

    std::vector<float> normals(nv * 3), tangents(nv * 3), binormals(nv * 3);
    FUZZ_CHECK(d3dx::ComputeNormals(mesh.positions.data(), nv, mesh.indices.data(), nf, reps, normals.data()));
    std::vector<float> texcoords = mesh.texcoords;
    texcoords.resize(nv * 2, 0.0f);
    FUZZ_CHECK(d3dx::ComputeTangentFrames(mesh.positions.data(), texcoords.data(), normals.data(), nv,
                                          mesh.indices.data(), nf, reps, true, tangents.data(), binormals.data()));

    // The epsilon form of the adjacency (a grid of cells) on the same mesh.
    FUZZ_CHECK(d3dx::GenerateAdjacency(mesh.positions.data(), nv, mesh.indices.data(), nf, 1e-4f, adjacency.data()));
    for (uint32_t a : adjacency)
        FUZZ_CHECK(a == d3dx::kNoNeighbour || a < nf);
    return 0;
}
