/*
 * Checks the mesh calculations on plain arrays, with no device: adjacency, shared points, normals
 * and tangent frames. The calls form a chain: GenerateAdjacency finds the neighbour across each
 * edge, PointRepsFromAdjacency turns that into the vertices that count as one point, and
 * ComputeNormals and ComputeTangentFrames take those to smooth over split vertices. An empty list
 * in their place leaves vertices separate. Inputs are a cube, spheres with a texture seam, a flat
 * grid and a ring, shapes whose right answers are known from geometry.
 */
#include "d3dx9/meshcore.h"

#include <gtest/gtest.h>

#include <cmath>

#include "d3dx9/xfile.h"
#include "files.h"

namespace {

// Parses the shared cube text. A parse failure is recorded with the parser's message, but the mesh
// is returned all the same, since ASSERT cannot be used in a function that returns a value.
d3dx::XMeshData Cube()
{
    d3dx::XMeshData mesh;
    d3dx::XFault fault;
    const std::string text = testfiles::CubeX();
    EXPECT_TRUE(d3dx::ParseXFile(text.data(), text.size(), mesh, fault)) << fault.text;
    return mesh;
}

// Does not normalise, so the result is a cosine only when both vectors have length 1.
float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

TEST(MeshCore, AdjacencyOfAClosedCubeIsCompleteAndSymmetric)
{
    const auto cube = Cube();
    // Entry 3 * f + e is the face across edge e of face f, where edge e runs from corner e to the
    // next one and edge 2 returns to corner 0.
    std::vector<uint32_t> adj(cube.FaceCount() * 3);
    ASSERT_TRUE(d3dx::GenerateAdjacency(cube.positions.data(), cube.VertexCount(), cube.indices.data(),
                                        cube.FaceCount(), 1e-5f, adj.data()));
    for (size_t f = 0; f < cube.FaceCount(); ++f) {
        for (int e = 0; e < 3; ++e) {
            const uint32_t g = adj[3 * f + e];
            // Stops the test on an open edge, because g is used below to index the array.
            ASSERT_NE(g, d3dx::kNoNeighbour) << "face " << f << " edge " << e;
            ASSERT_NE(g, f);
            int back = 0;
            for (int k = 0; k < 3; ++k)
                back += adj[3 * g + k] == f;
            // Exactly once, since two triangles of a cube have at most one edge in common.
            EXPECT_EQ(back, 1) << "face " << f << " and " << g;
        }
    }
    // The two triangles of the first quad meet along its diagonal (edge 2 of 0,1,2 and edge 0 of 0,2,3).
    EXPECT_EQ(adj[2], 1u);
    EXPECT_EQ(adj[3], 0u);

    // Without merging the split corners (they are distinct vertices at equal positions, so an epsilon of
    // 0 still merges them) only a mesh of separated quads would differ: move one corner off slightly.
    auto moved = cube;
    // Vertex 0 moves by 1e-3, between the two tolerances used below: at 1e-5 it comes apart from
    // the other vertices at its corner and edges open, while at 1e-2 it is joined again and the
    // cube is closed.
    moved.positions[0] += 1e-3f;
    ASSERT_TRUE(d3dx::GenerateAdjacency(moved.positions.data(), moved.VertexCount(), moved.indices.data(),
                                        moved.FaceCount(), 1e-5f, adj.data()));
    int open = 0;
    for (uint32_t a : adj)
        open += a == d3dx::kNoNeighbour;
    EXPECT_GT(open, 0);
    ASSERT_TRUE(d3dx::GenerateAdjacency(moved.positions.data(), moved.VertexCount(), moved.indices.data(),
                                        moved.FaceCount(), 1e-2f, adj.data()));
    for (uint32_t a : adj)
        EXPECT_NE(a, d3dx::kNoNeighbour);
}

TEST(MeshCore, RefusesBadIndicesAndAdjacency)
{
    // One triangle of three vertices, so the valid indices are 0 to 2 and the valid face is 0.
    // Index 3 is the first one out of range.
    const float p[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const uint32_t bad[3] = {0, 1, 3};
    uint32_t adj[3];
    EXPECT_FALSE(d3dx::GenerateAdjacency(p, 3, bad, 1, 0, adj));
    float n[9];
    EXPECT_FALSE(d3dx::ComputeNormals(p, 3, bad, 1, {}, n));
    const uint32_t good[3] = {0, 1, 2};
    // Neighbour 5 does not exist in a mesh of one face. The other two entries are valid, as an
    // open edge is allowed.
    const uint32_t wrongAdj[3] = {5, d3dx::kNoNeighbour, d3dx::kNoNeighbour};
    std::vector<uint32_t> reps;
    std::string fault;
    EXPECT_FALSE(d3dx::PointRepsFromAdjacency(p, 3, good, 1, wrongAdj, reps, fault));
    // A refusal must also explain itself, for the caller to report.
    EXPECT_FALSE(fault.empty());
}

TEST(MeshCore, CubeNormalsThroughAdjacencyAreShared)
{
    const auto cube = Cube();
    std::vector<uint32_t> adj(cube.FaceCount() * 3), reps;
    std::string fault;
    ASSERT_TRUE(d3dx::GenerateAdjacency(cube.positions.data(), cube.VertexCount(), cube.indices.data(),
                                        cube.FaceCount(), 1e-5f, adj.data()));
    ASSERT_TRUE(d3dx::PointRepsFromAdjacency(cube.positions.data(), cube.VertexCount(), cube.indices.data(),
                                             cube.FaceCount(), adj.data(), reps, fault));
    std::vector<float> n(cube.VertexCount() * 3);
    // With the shared points passed in, the three vertices at a corner get the same normal, built
    // from the three sides that meet there.
    ASSERT_TRUE(d3dx::ComputeNormals(cube.positions.data(), cube.VertexCount(), cube.indices.data(), cube.FaceCount(),
                                     reps, n.data()));
    // Every side weighs 90 degrees at each corner: the corner normal is the corner's direction.
    const float k = 1.0f / std::sqrt(3.0f);
    // Expects corners at coordinates of 1 and -1, so that scaling by 1/sqrt(3) gives length 1:
    // corner (1, 1, 1) has the normal (0.577, 0.577, 0.577). A side may reach a corner with two
    // triangles of 45 degrees, which together weigh as much as one of 90.
    for (size_t v = 0; v < cube.VertexCount(); ++v)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(n[3 * v + j], cube.positions[3 * v + j] * k, 1e-5) << v;
    // Without sharing, each vertex has its side's normal (the normal of the file).
    ASSERT_TRUE(d3dx::ComputeNormals(cube.positions.data(), cube.VertexCount(), cube.indices.data(), cube.FaceCount(),
                                     {}, n.data()));
    for (size_t i = 0; i < n.size(); ++i)
        EXPECT_NEAR(n[i], cube.normals[i], 1e-6) << i;
}

TEST(MeshCore, SphereNormalsPointOutwardsAcrossTheSeam)
{
    // 24 segments and 12 rings give 25 columns by 13 rows, because the seam column is stored
    // twice. Row r begins at vertex 25 * r.
    const auto s = testfiles::MakeSphere(24, 12);
    const size_t nv = s.positions.size() / 3, nf = s.indices.size() / 3;
    std::vector<uint32_t> adj(nf * 3), reps;
    std::string fault;
    ASSERT_TRUE(d3dx::GenerateAdjacency(s.positions.data(), nv, s.indices.data(), nf, 1e-5f, adj.data()));
    for (uint32_t a : adj)
        EXPECT_NE(a, d3dx::kNoNeighbour); // closed through the seam and the poles
    ASSERT_TRUE(d3dx::PointRepsFromAdjacency(s.positions.data(), nv, s.indices.data(), nf, adj.data(), reps, fault));
    std::vector<float> n(nv * 3);
    ASSERT_TRUE(d3dx::ComputeNormals(s.positions.data(), nv, s.indices.data(), nf, reps, n.data()));
    // A vertex that no face uses gets no normal from the faces, so only vertices named by an index
    // are compared.
    std::vector<bool> used(nv, false);
    for (uint32_t i : s.indices)
        used[i] = true;
    for (size_t v = 0; v < nv; ++v)
        if (used[v]) {
            EXPECT_GT(Dot3(&n[3 * v], &s.positions[3 * v]), 0.995f) << v;
        }
    for (int r = 1; r < 12; ++r) { // the seam's two columns agree exactly
        // Row 1, for example, compares vertex 25 with vertex 49, the same position at both ends of
        // u.
        const size_t a = r * 25, b = a + 24;
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(n[3 * a + j], n[3 * b + j]) << "row " << r;
    }
}

// A flat grid in z = 0 facing -z, u growing with x and v growing with -y.
struct Grid {
    // Three floats per vertex for positions and normals, two for texture coordinates.
    std::vector<float> positions, texcoords, normals;
    std::vector<uint32_t> indices;
};
// Builds n by n squares from (n + 1) * (n + 1) vertices: n = 4 gives 25 vertices and 32 triangles.
// n must be at least 1, as the texture coordinates are divided by it.
Grid MakeGrid(int n)
{
    Grid g;
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x) {
            g.positions.insert(g.positions.end(), {float(x), float(-y), 0.0f});
            g.texcoords.insert(g.texcoords.end(), {float(x) / n, float(y) / n});
            g.normals.insert(g.normals.end(), {0.0f, 0.0f, -1.0f});
        }
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // a and b are the left and right corners of the upper edge, c and d those below. With
            // n = 4, x = 1 and y = 2 they are 11, 12, 16 and 17. The order a, b, d makes the cross
            // product of the edges point to -z, matching the stored normals.
            const uint32_t a = y * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
            g.indices.insert(g.indices.end(), {a, b, d, a, d, c});
        }
    return g;
}

TEST(MeshCore, PlanarGridTangentsFollowU)
{
    const Grid g = MakeGrid(4);
    const size_t nv = g.positions.size() / 3, nf = g.indices.size() / 3;
    std::vector<float> n(nv * 3), t(nv * 3), b(nv * 3);
    ASSERT_TRUE(d3dx::ComputeNormals(g.positions.data(), nv, g.indices.data(), nf, {}, n.data()));
    for (size_t v = 0; v < nv; ++v)
        EXPECT_NEAR(n[3 * v + 2], -1.0f, 1e-6); // clockwise seen from -z
    // No shared points are needed, as neighbouring squares already use the same vertices. Wrapping
    // changes nothing here, since u differs by at most 0.25 within a face.
    ASSERT_TRUE(d3dx::ComputeTangentFrames(g.positions.data(), g.texcoords.data(), g.normals.data(), nv,
                                           g.indices.data(), nf, {}, true, t.data(), b.data()));
    for (size_t v = 0; v < nv; ++v) {
        EXPECT_NEAR(t[3 * v], 1.0f, 1e-6) << v;
        EXPECT_NEAR(t[3 * v + 1], 0.0f, 1e-6) << v;
        // v grows with -y, so the binormal is (0, -1, 0).
        EXPECT_NEAR(b[3 * v + 1], -1.0f, 1e-6) << v;
    }
}

TEST(MeshCore, WrapTakesTheSeamTheShortWay)
{
    // A ring of 4 segments whose seam vertices are shared: the last column of faces runs from u = 0.75
    // back to u = 0.
    std::vector<float> p, uv;
    std::vector<uint32_t> idx;
    const double pi = 3.14159265358979323846;
    // Two rows of four vertices, with no extra column to close the ring, so vertex 0 has to serve
    // as both its start and its end.
    for (int y = 0; y < 2; ++y)
        for (int k = 0; k < 4; ++k) {
            const double phi = 2 * pi * k / 4;
            p.insert(p.end(), {float(std::cos(phi)), float(-y), float(std::sin(phi))});
            uv.insert(uv.end(), {k / 4.0f, 0.25f * y});
        }
    for (uint32_t k = 0; k < 4; ++k) {
        // For k = 3, b goes back to vertex 0. Taken literally, u falls by 0.75 across that face,
        // while the short way round is a rise of 0.25.
        const uint32_t a = k, b = (k + 1) % 4, c = a + 4, d = b + 4;
        idx.insert(idx.end(), {a, b, d, a, d, c});
    }
    std::vector<float> t(p.size()), tNoWrap(p.size());
    // The normals and the binormal output are optional and passed as null. The two 8s are the
    // vertex count and the face count, which happen to be equal.
    ASSERT_TRUE(
        d3dx::ComputeTangentFrames(p.data(), uv.data(), nullptr, 8, idx.data(), 8, {}, true, t.data(), nullptr));
    ASSERT_TRUE(
        d3dx::ComputeTangentFrames(p.data(), uv.data(), nullptr, 8, idx.data(), 8, {}, false, tNoWrap.data(), nullptr));
    for (int k = 0; k < 4; ++k) {
        const double phi = 2 * pi * k / 4;
        const float expected[3] = {float(-std::sin(phi)), 0.0f, float(std::cos(phi))}; // direction of growing u
        EXPECT_GT(Dot3(&t[3 * k], expected), 0.999f)
            << k << ": " << t[3 * k] << " " << t[3 * k + 1] << " " << t[3 * k + 2];
    }
    // Vertex 0 touches the seam column, so its tangent must change when wrapping is off.
    EXPECT_LT(Dot3(&tNoWrap[0], &t[0]), 0.99f); // without wrap the seam faces point backwards
}

TEST(MeshCore, SphereTangentsAreSmoothAcrossTheSeam)
{
    const auto s = testfiles::MakeSphere(24, 12);
    const size_t nv = s.positions.size() / 3, nf = s.indices.size() / 3;
    std::vector<uint32_t> adj(nf * 3), reps;
    std::string fault;
    ASSERT_TRUE(d3dx::GenerateAdjacency(s.positions.data(), nv, s.indices.data(), nf, 1e-5f, adj.data()));
    ASSERT_TRUE(d3dx::PointRepsFromAdjacency(s.positions.data(), nv, s.indices.data(), nf, adj.data(), reps, fault));
    std::vector<float> t(nv * 3);
    // Uses the sphere's own normals, so an error in ComputeNormals cannot affect this test.
    ASSERT_TRUE(d3dx::ComputeTangentFrames(s.positions.data(), s.texcoords.data(), s.normals.data(), nv,
                                           s.indices.data(), nf, reps, true, t.data(), nullptr));
    const double pi = 3.14159265358979323846;
    for (int r = 1; r < 12; ++r)
        for (int k = 0; k <= 24; ++k) {
            // The column loop includes 24, the second copy of the seam, which must point the same
            // way as column 0.
            const size_t v = r * 25 + k;
            const double phi = 2 * pi * k / 24;
            const float expected[3] = {float(-std::sin(phi)), 0.0f, float(std::cos(phi))};
            EXPECT_GT(Dot3(&t[3 * v], expected), 0.999f) << "row " << r << " column " << k;
        }
    for (int r = 1; r < 12; ++r)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(t[3 * (r * 25) + j], t[3 * (r * 25 + 24) + j], 1e-6) << "row " << r;
    // Pole vertices (one per column, different u) keep a usable tangent of their own.
    for (int k = 0; k < 24; ++k) {
        // Row 0 is one pole, so its vertices are simply the first ones in the array.
        const float* tp = &t[3 * k];
        // The dot product with itself is the squared length, so a zero or invalid tangent fails
        // here.
        EXPECT_NEAR(Dot3(tp, tp), 1.0f, 1e-4) << k;
    }
}

} // namespace

namespace {

// The committed sphere has u to the right and v downwards seen from outside: the binormal (growing v)
// is N x T, which the shaders rely on.
TEST(MeshCore, CommittedSphereHasBinormalNCrossT)
{
    // Binary mode hands the parser the bytes as stored. The path is relative to the directory the
    // tests run in.
    FILE* f = std::fopen("media/sphere.x", "rb");
    ASSERT_NE(f, nullptr);
    std::string text;
    char buf[4096];
    // Reads in blocks until fread returns 0, so the size of the file need not be known.
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        text.append(buf, n);
    std::fclose(f);
    d3dx::XMeshData m;
    d3dx::XFault fault;
    ASSERT_TRUE(d3dx::ParseXFile(text.data(), text.size(), m, fault)) << fault.text;
    const size_t nv = m.VertexCount(), nf = m.FaceCount();
    std::vector<uint32_t> adj(nf * 3), reps;
    std::string why;
    ASSERT_TRUE(d3dx::GenerateAdjacency(m.positions.data(), nv, m.indices.data(), nf, 1e-5f, adj.data()));
    ASSERT_TRUE(d3dx::PointRepsFromAdjacency(m.positions.data(), nv, m.indices.data(), nf, adj.data(), reps, why));
    std::vector<float> n(nv * 3), t(nv * 3), b(nv * 3);
    ASSERT_TRUE(d3dx::ComputeNormals(m.positions.data(), nv, m.indices.data(), nf, reps, n.data()));
    // Takes the normals just computed, not those of the file, so that the cross product below is
    // formed from the same N the frame was built on.
    ASSERT_TRUE(d3dx::ComputeTangentFrames(m.positions.data(), m.texcoords.data(), n.data(), nv, m.indices.data(), nf,
                                           reps, true, t.data(), b.data()));
    int checked = 0;
    for (size_t v = 0; v < nv; ++v) {
        // Near the poles the direction of growing u turns quickly from vertex to vertex, so the
        // comparison stops at a height of 0.95.
        if (std::fabs(m.positions[3 * v + 1]) > 0.95f)
            continue; // away from the poles
        const float* N = &n[3 * v];
        const float* T = &t[3 * v];
        const float c[3] = {N[1] * T[2] - N[2] * T[1], N[2] * T[0] - N[0] * T[2], N[0] * T[1] - N[1] * T[0]};
        // Unlike a check of perpendicularity, this one depends on the sign: a mirrored texture
        // layout would give about -1.
        EXPECT_GT(Dot3(c, &b[3 * v]), 0.99f) << "vertex " << v;
        ++checked;
    }
    // Keeps the test from passing with few or no vertices compared, for example if the file were
    // replaced by a much coarser sphere.
    EXPECT_GT(checked, 1000);
}

} // namespace
