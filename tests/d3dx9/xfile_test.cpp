/*
 * Feeds small .x texts, written inline or built by the testfiles helpers, to d3dx::ParseXFile and
 * checks the mesh or the fault that comes back. Accepted files are judged through the flat arrays
 * of XMeshData: three floats per position and normal, two per texture coordinate, three indices
 * and one attribute per triangle. Refused files are judged by the text and line in XFault and by a
 * mesh left without vertices. The tests share no state, since each builds its own mesh and fault,
 * so they can run in any order.
 */
#include "d3dx9/xfile.h"

#include <gtest/gtest.h>

#include <cmath>

#include "files.h"

namespace {

// Leaves the last argument of ParseXFile, the limit on placed numbers, at its default. Tests that
// need another limit or a shorter length call ParseXFile directly.
bool Parse(const std::string& text, d3dx::XMeshData& mesh, d3dx::XFault& fault)
{
    return d3dx::ParseXFile(text.data(), text.size(), mesh, fault);
}

TEST(XFile, CubeSplitsVerticesAndTriangulatesFans)
{
    d3dx::XMeshData mesh;
    d3dx::XFault fault;
    // ASSERT rather than EXPECT, because the lines below index into the arrays and would read past
    // their ends if parsing had failed.
    ASSERT_TRUE(Parse(testfiles::CubeX(), mesh, fault)) << fault.line << ": " << fault.text;
    // 8 corners, each used by 3 sides with 3 different normals: 24 vertices; 6 quads: 12 triangles.
    EXPECT_EQ(mesh.VertexCount(), 24u);
    EXPECT_EQ(mesh.FaceCount(), 12u);
    EXPECT_TRUE(mesh.hasNormals);
    EXPECT_TRUE(mesh.hasTexcoords);
    // The first quad 0,1,2,3 becomes the fan 0,1,2 and 0,2,3.
    EXPECT_EQ(std::vector<uint32_t>(mesh.indices.begin(), mesh.indices.begin() + 6),
              (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    // Each triangle's corners carry the normal of its side, and split vertices keep position and
    // texture coordinate of the original.
    for (size_t f = 0; f < mesh.FaceCount(); ++f) {
        // Points at the three vertex numbers of face f; multiplying one by 3 gives its place in
        // positions and normals, by 2 its place in texcoords.
        const uint32_t* t = &mesh.indices[3 * f];
        for (int k = 0; k < 3; ++k) {
            // Corners are compared with the face's first corner, so this shows that the normals
            // agree within a triangle, not which way they point.
            for (int j = 0; j < 3; ++j)
                EXPECT_EQ(mesh.normals[3 * t[k] + j], mesh.normals[3 * t[0] + j]) << "face " << f;
            EXPECT_EQ(std::fabs(mesh.positions[3 * t[k]]), 1.0f);
        }
    }
    // Vertices 0 to 7 are the file's own corners, and the 16 made by splitting follow them. Each
    // of those must equal one of the first eight exactly, which works without a tolerance because
    // splitting copies the values.
    for (uint32_t v = 8; v < 24; ++v) {
        bool found = false;
        for (uint32_t o = 0; o < 8 && !found; ++o)
            found = mesh.positions[3 * v] == mesh.positions[3 * o] &&
                    mesh.positions[3 * v + 1] == mesh.positions[3 * o + 1] &&
                    mesh.positions[3 * v + 2] == mesh.positions[3 * o + 2] &&
                    mesh.texcoords[2 * v] == mesh.texcoords[2 * o] &&
                    mesh.texcoords[2 * v + 1] == mesh.texcoords[2 * o + 1];
        EXPECT_TRUE(found) << "split vertex " << v;
    }
}

TEST(XFile, WithoutNormalsNoVertexIsSplit)
{
    d3dx::XMeshData mesh;
    d3dx::XFault fault;
    // The two false arguments give a cube without normals and texture coordinates, so nothing
    // forces a corner apart and the 8 vertices stay shared by the 6 sides.
    ASSERT_TRUE(Parse(testfiles::CubeX(false, false), mesh, fault)) << fault.text;
    EXPECT_EQ(mesh.VertexCount(), 8u);
    EXPECT_FALSE(mesh.hasNormals);
    EXPECT_FALSE(mesh.hasTexcoords);
    EXPECT_TRUE(mesh.normals.empty());
}

TEST(XFile, SphereKeepsItsSeamVertices)
{
    const auto sphere = testfiles::MakeSphere(16, 8);
    d3dx::XMeshData mesh;
    d3dx::XFault fault;
    ASSERT_TRUE(Parse(testfiles::SphereX(sphere), mesh, fault)) << fault.line << ": " << fault.text;
    EXPECT_EQ(mesh.VertexCount(), sphere.positions.size() / 3);
    // Exact equality also fixes the vertex order: merging vertices or renumbering them would
    // change the indices even if the surface looked the same.
    EXPECT_EQ(mesh.indices, sphere.indices);
    // The coordinates have passed through decimal text, hence a tolerance here where the
    // whole-number indices above need none.
    for (size_t i = 0; i < sphere.texcoords.size(); ++i)
        EXPECT_NEAR(mesh.texcoords[i], sphere.texcoords[i], 1e-6);
}

TEST(XFile, FramesTransformPositionsAndNormals)
{
    // Outer frame: translation (10, 0, 0). Inner frame: rotation of 90 degrees about z (x -> y),
    // applied first. The triangle's normal -z stays -z; a mesh directly in the outer frame moves only.
    const std::string text = "xof 0303txt 0032\n"
                             "Frame Outer {\n"
                             " FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 10,0,0,1;; }\n"
                             " Frame Inner {\n"
                             "  FrameTransformMatrix { 0,1,0,0, -1,0,0,0, 0,0,1,0, 0,0,0,1;; }\n"
                             "  Mesh A { 3; 1;0;0;, 0;1;0;, 0;0;0;; 1; 3;0,1,2;;\n"
                             "   MeshNormals { 1; 1;0;0;; 1; 3;0,0,0;; } }\n"
                             " }\n"
                             " Mesh B { 3; 1;0;0;, 0;1;0;, 0;0;0;; 1; 3;0,1,2;; }\n"
                             "}\n";
    d3dx::XMeshData mesh;
    d3dx::XFault fault;
    ASSERT_TRUE(Parse(text, mesh, fault)) << fault.line << ": " << fault.text;
    ASSERT_EQ(mesh.VertexCount(), 6u);
    ASSERT_EQ(mesh.FaceCount(), 2u);
    // Points are row vectors, multiplied by the inner matrix first. Mesh A's (1,0,0) picks row 0
    // of the rotation, (0,1,0), and the translation makes it (10,1,0); its (0,1,0) becomes
    // (-1,0,0) and then (9,0,0). In the opposite order the first point would end at (0,11,0). Mesh
    // B is only translated, so its (1,0,0) becomes (11,0,0).
    const float expected[6][3] = {{10, 1, 0}, {9, 0, 0}, {10, 0, 0}, {11, 0, 0}, {10, 1, 0}, {10, 0, 0}};
    for (int v = 0; v < 6; ++v)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(mesh.positions[3 * v + j], expected[v][j], 1e-6) << v;
    // The outer translation must not reach a normal, or x would be 10 here.
    EXPECT_NEAR(mesh.normals[0], 0.0f, 1e-6); // (1, 0, 0) turned to (0, 1, 0)
    EXPECT_NEAR(mesh.normals[1], 1.0f, 1e-6);
    // Element 9 is the x of vertex 3, the first of mesh B. One mesh with normals is enough to give
    // the array entries for the vertices of both.
    EXPECT_EQ(mesh.normals[9], 0.0f); // mesh B has no normals: zero
    // Mesh B's own indices 0,1,2 are raised by the 3 vertices mesh A put before them.
    EXPECT_EQ(mesh.indices, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
}

TEST(XFile, MaterialsOrderFacesAndReferencesResolve)
{
    const std::string text = "xof 0302txt 0064\n"
                             "template Material { <3D82AB4D-62DA-11cf-AB39-0020AF71E433> ColorRGBA faceColor; [...] }\n"
                             "Material Red { 1;0;0;1;; 5; 1;1;1;; 0;0;0;; TextureFilename { \"red.bmp\"; } }\n"
                             "Mesh M { 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;;\n"
                             " 3; 3;0,1,2;, 3;0,2,3;, 3;0,1,3;;\n"
                             " MeshMaterialList { 2; 3; 1, 0, 1;\n"
                             "  { Red }\n"
                             "  Material { 0;0;1;1;; 1; 0;0;0;; 0;0;0;; } } }\n";
    d3dx::XMeshData mesh;
    d3dx::XFault fault;
    ASSERT_TRUE(Parse(text, mesh, fault)) << fault.line << ": " << fault.text;
    // The list mixes a reference to the top-level Red with a material written in place; they are
    // numbered in the order the list holds them.
    ASSERT_EQ(mesh.materials.size(), 2u);
    EXPECT_EQ(mesh.materials[0].textureFile, "red.bmp");
    EXPECT_EQ(mesh.materials[0].power, 5.0f);
    EXPECT_EQ(mesh.materials[1].diffuse[2], 1.0f);
    // The file gives the faces materials 1, 0, 1. Sorting moves face 1 to the front, while faces 0
    // and 2 keep their order behind it, and the indices below move along with the attributes.
    EXPECT_EQ(mesh.attributes, (std::vector<uint32_t>{0, 1, 1}));
    EXPECT_EQ(mesh.indices, (std::vector<uint32_t>{0, 2, 3, 0, 1, 2, 0, 1, 3})); // stable order by material
}

TEST(XFile, ReferencedMeshIsPlacedByItsFrame)
{
    const std::string text = "xof 0303txt 0032\n"
                             "Mesh Shared { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }\n"
                             "Frame F { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,5,1;; } { Shared } }\n";
    d3dx::XMeshData mesh;
    d3dx::XFault fault;
    ASSERT_TRUE(Parse(text, mesh, fault)) << fault.text;
    ASSERT_EQ(mesh.VertexCount(), 3u); // not also added at the top level
    // Element 2 is the z of the first vertex: 0 in the file, plus 5 from the frame's matrix.
    EXPECT_EQ(mesh.positions[2], 5.0f);
}

// A frame's reference places its mesh once more: what the placements hold together is bounded
// (by default twice what the largest file can hold; lowered here), so a small file cannot
// multiply into an unbounded mesh.
TEST(XFile, PlacementsOfOneMeshAreBounded)
{
    // One placement costs 15 + 9 = 24 numbers, the unit in which the limits below are set. The
    // mesh stands at the top level but is placed only through the references, so the cost is 24
    // times their number.
    auto file = [](int references) {
        std::string s = "xof 0303txt 0032\n"
                        "Mesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n" // 15 numbers
                        " MeshNormals { 1; 0;0;1;; 1; 3;0,0,0;; } }\n"       // 9 numbers
                        "Frame F {";
        for (int i = 0; i < references; ++i)
            s += " { M }";
        return s + " }\n";
    };
    d3dx::XMeshData mesh;
    d3dx::XFault fault;
    const std::string once = file(1), forty = file(40), fortyOne = file(41);
    ASSERT_TRUE(d3dx::ParseXFile(once.data(), once.size(), mesh, fault, 24)) << fault.text;
    // The limit is inclusive: 40 placements cost exactly 960 and pass, while 41 cost 984 and are
    // refused.
    ASSERT_TRUE(d3dx::ParseXFile(forty.data(), forty.size(), mesh, fault, 40 * 24)) << fault.text;
    EXPECT_EQ(mesh.FaceCount(), 40u);
    EXPECT_FALSE(d3dx::ParseXFile(fortyOne.data(), fortyOne.size(), mesh, fault, 40 * 24));
    EXPECT_NE(fault.text.find("the meshes the file places hold more than 960 numbers"), std::string::npos)
        << fault.text;
    // The same mesh object held 40 faces after the previous call, so a refusal has to clear
    // earlier contents too.
    EXPECT_EQ(mesh.VertexCount(), 0u);
    // A number needs at least a digit and a separator, so 64 MiB hold at most 32 Mi numbers, and
    // twice that is 64 Mi.
    static_assert(d3dx::kMaxXPlacedNumbers >= (uint64_t(64) << 20), "twice the numbers a 64 MiB file holds");
}

// One refused file: name labels a failing check, and faultContains needs to be only a part of the
// fault's text.
struct BadX {
    const char* name;
    std::string text;
    const char* faultContains;
    uint32_t line; // 0: any
};

TEST(XFile, RefusesMalformedFiles)
{
    const std::string h = "xof 0303txt 0032\n";
    const std::string tri = "3; 0;0;0;, 1;0;0;, 0;1;0;;\n";
    const BadX cases[] = {
        {"notX", "hello", "not a .x file", 1},
        {"binary", "xof 0303bin 0032xxxxxxxx", "binary", 1},
        {"compressed", "xof 0303tzip0032xxxxxxxx", "compressed", 1},
        {"floatSize", "xof 0303txt 0016\n", "float size", 1},
        {"empty", h, "no Mesh", 0},
        {"tooFewVertices", h + "Mesh { 5; 0;0;0;, 1;0;0;; 0;; }", "vertices", 2},
        {"absurdVertexCount", h + "Mesh { 4000000000; 0;0;0;; }", "vertices", 2},
        {"countNotWhole", h + "Mesh { 2.5; }", "whole number", 2},
        {"negativeCount", h + "Mesh {\n -3; }", "whole number", 3},
        {"absurdFaceCount", h + "Mesh { " + tri + "900000000; 3;0,1,2;; }", "faces", 3},
        {"indexOutOfRange", h + "Mesh { " + tri + "1;\n 3;0,1,7;; }", "out of range", 4},
        {"twoIndexFace", h + "Mesh { " + tri + "1; 2;0,1;; }", "at least 3", 3},
        {"faceRunsOut", h + "Mesh { " + tri + "1; 9;0,1,2;; }", "past the end", 3},
        {"extraNumbers", h + "Mesh { " + tri + "1; 3;0,1,2;; 7; }", "after the faces", 3},
        {"normalFaceMismatch", h + "Mesh { " + tri + "1; 3;0,1,2;; MeshNormals { 1; 0;0;1;; 2; 3;0,0,0;, 3;0,0,0;; } }",
         "faces", 3},
        {"normalIndexOutOfRange", h + "Mesh { " + tri + "1; 3;0,1,2;; MeshNormals { 1; 0;0;1;; 1; 3;0,0,4;; } }",
         "out of range", 3},
        {"texcoordCount", h + "Mesh { " + tri + "1; 3;0,1,2;; MeshTextureCoords { 2; 0;0;, 1;1;; } }", "coordinates",
         3},
        {"materialIndex",
         h + "Mesh { " + tri +
             "1; 3;0,1,2;; MeshMaterialList { 1; 1; 3;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }",
         "material", 3},
        {"missingMaterial", h + "Mesh { " + tri + "1; 3;0,1,2;; MeshMaterialList { 2; 1; 0;; } }", "materials", 3},
        {"unknownMaterialRef", h + "Mesh { " + tri + "1; 3;0,1,2;; MeshMaterialList { 1; 1; 0;; { Nope } } }", "Nope",
         3},
        {"shortMaterial",
         h + "Material M { 1;1;1;; }\nMesh { " + tri + "1; 3;0,1,2;; MeshMaterialList { 1; 1; 0;; { M } } }",
         "data ends", 2},
        {"unclosed", h + "Mesh { " + tri + "1; 3;0,1,2;;\n", "end of file", 0},
        {"strayClose", h + "}\n", "expected a template", 2},
        {"badNumber", h + "Mesh { 3; 0;0;0..1;, }", "bad number", 2},
        {"hugeNumber", h + "Mesh { 3; 0;0;1e999;, }", "bad number", 2},
        {"floatRange", h + "Mesh { 1; 0;0;1e300;; 0;; }", "float range", 2},
        {"unterminatedString", h + "Material { \"abc\n }", "unterminated string", 2},
        {"bracketsInData", h + "Mesh { [3] }", "brackets", 2},
        {"strangeByte", h + "Mesh { \x01 }", "unexpected byte", 2},
        {"nestedTooDeep",
         h + std::string(40 * 4, ' ')
                 .replace(0, 0,
                          [] {
                              std::string s;
                              for (int i = 0; i < 40; ++i)
                                  s += "F {";
                              return s;
                          }()),
         "nested too deeply", 2},
        {"frameMatrixShort", h + "Frame { FrameTransformMatrix { 1,0,0; } Mesh { " + tri + "1; 3;0,1,2;; } }",
         "data ends", 2},
        {"noFaces", h + "Mesh { " + tri + "0;; }", "no faces", 0},
        {"unclosedTemplate", h + "template T { <3D82AB5E-62DA-11cf-AB39-0020AF71E433> DWORD x;", "inside a template",
         0},
    };
    for (const BadX& c : cases) {
        d3dx::XMeshData mesh;
        d3dx::XFault fault;
        EXPECT_FALSE(Parse(c.text, mesh, fault)) << c.name;
        EXPECT_NE(fault.text.find(c.faultContains), std::string::npos) << c.name << ": " << fault.text;
        if (c.line) {
            EXPECT_EQ(fault.line, c.line) << c.name << ": " << fault.text;
        }
        EXPECT_EQ(mesh.VertexCount(), 0u) << c.name;
    }
}

// Cuts the cube file at every length from 0 to one byte short. Either result is accepted, as a cut
// may remove nothing the mesh needs, but a refusal has to give a reason.
TEST(XFile, EveryTruncationIsRefusedOrParsed)
{
    const std::string full = testfiles::CubeX();
    for (size_t n = 0; n < full.size(); ++n) {
        d3dx::XMeshData mesh;
        d3dx::XFault fault;
        if (!d3dx::ParseXFile(full.data(), n, mesh, fault)) {
            EXPECT_FALSE(fault.text.empty()) << n;
        }
    }
}

} // namespace
