// Small files that the D3DX tests write: BMP images of every layout and text .x meshes.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace testfiles {

// The defaults describe a bottom-up 4 x 3 image of 24 bits without a palette. WriteBmp stores
// clrUsed as given and sizes the palette from the vector, so the two can be set independently.
struct BmpLayout {
    int width = 4;
    int height = 3;
    int bits = 24;
    bool topDown = false;
    uint32_t headerSize = 40; // 12, 40, 108 or 124
    uint32_t compression = 0; // 0 BI_RGB, 3 BI_BITFIELDS
    uint32_t masks[4] = {0, 0, 0, 0};
    std::vector<uint32_t> palette; // 0x00RRGGBB
    uint32_t clrUsed = 0;
};

// Both Put helpers store the low byte first, as BMP requires, and overwrite existing bytes. The
// buffer must already reach past the last byte written.
inline void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) { b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8); }
inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}

// raw(x, y), y counted from the top: a palette index, a packed 16/32-bit value, or 0xRRGGBB for 24 bits.
inline std::vector<uint8_t> WriteBmp(const BmpLayout& s, const std::function<uint32_t(int, int)>& raw)
{
    // The 12-byte header has 16-bit width and height, no compression field, and palette entries of
    // three bytes instead of four.
    const bool core = s.headerSize == 12;
    // A 40-byte header is followed by three separate masks. Larger headers hold the masks inside
    // themselves and need no extra bytes.
    const size_t masksAfter = (s.headerSize == 40 && s.compression == 3) ? 12 : 0;
    const size_t palette = s.palette.size() * (core ? 3 : 4);
    const size_t offset = 14 + s.headerSize + masksAfter + palette;
    // Rows are padded to a multiple of four bytes. A width of 5 at 24 bits gives (120 + 31) / 32 *
    // 4 = 16, that is 15 bytes of pixels and one of padding.
    const size_t stride = (size_t(s.width) * s.bits + 31) / 32 * 4;
    // The zero fill supplies the row padding and the header fields not set below. The packing of
    // 1, 4 and 8-bit pixels also relies on it, because it only ORs bits in.
    std::vector<uint8_t> b(offset + stride * s.height, 0);
    b[0] = 'B', b[1] = 'M';
    Put32(b, 2, uint32_t(b.size()));
    Put32(b, 10, uint32_t(offset));
    Put32(b, 14, s.headerSize);
    if (core) {
        Put16(b, 18, s.width), Put16(b, 20, s.height), Put16(b, 22, 1), Put16(b, 24, s.bits);
    } else {
        Put32(b, 18, uint32_t(s.width));
        // A negative height is how the format marks rows stored from the top down.
        Put32(b, 22, uint32_t(s.topDown ? -s.height : s.height));
        Put16(b, 26, 1), Put16(b, 28, s.bits);
        Put32(b, 30, s.compression);
        Put32(b, 46, s.clrUsed);
        // File offset 54 is 14 + 40, so it is both the end of a 40-byte header and the place of
        // the mask fields within a longer one. Only the longer headers have room for the fourth
        // mask.
        if (s.compression == 3)
            for (int i = 0; i < (s.headerSize >= 56 ? 4 : 3); ++i)
                Put32(b, 54 + 4 * i, s.masks[i]);
    }
    size_t at = 14 + s.headerSize + masksAfter;
    for (uint32_t c : s.palette) {
        // Palette entries are stored blue, green, red. The longer headers add a reserved fourth
        // byte.
        b[at++] = uint8_t(c), b[at++] = uint8_t(c >> 8), b[at++] = uint8_t(c >> 16);
        if (!core)
            b[at++] = 0;
    }
    for (int y = 0; y < s.height; ++y) {
        // With a height of 3 and bottom-up order, y = 0 goes to stored row 2, the last one in the
        // file.
        const int row = s.topDown ? y : s.height - 1 - y;
        uint8_t* p = b.data() + offset + stride * row;
        for (int x = 0; x < s.width; ++x) {
            const uint32_t v = raw(x, y);
            switch (s.bits) {
            case 1:
            case 4:
            case 8: {
                // The leftmost pixel takes the highest bits of its byte. At 4 bits, x = 0 is
                // shifted by 4 and x = 1 by 0, both into byte 0. The value must fit its bit count,
                // or it spills into the neighbouring pixel.
                const size_t bit = size_t(x) * s.bits;
                p[bit / 8] |= uint8_t(v << (8 - s.bits - bit % 8));
                break;
            }
            case 16:
                p[2 * x] = uint8_t(v), p[2 * x + 1] = uint8_t(v >> 8);
                break;
            case 24:
                p[3 * x] = uint8_t(v), p[3 * x + 1] = uint8_t(v >> 8), p[3 * x + 2] = uint8_t(v >> 16);
                break;
            case 32:
                for (int i = 0; i < 4; ++i)
                    p[4 * x + i] = uint8_t(v >> (8 * i));
                break;
            }
        }
    }
    return b;
}

inline bool WriteFile(const std::string& path, const void* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    // An empty file counts as success without calling fwrite, so data is not read when size is 0.
    const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    // fclose comes first in the condition so that the file is closed even after a short write. Its
    // result matters too, since buffered bytes may fail only when they are flushed.
    return std::fclose(f) == 0 && ok;
}
inline bool WriteFile(const std::string& path, const std::string& text)
{
    return WriteFile(path, text.data(), text.size());
}
inline bool WriteFile(const std::string& path, const std::vector<uint8_t>& b)
{
    return WriteFile(path, b.data(), b.size());
}

// A unit cube of 8 positions and 6 quads (clockwise seen from outside), one normal per side.
inline std::string CubeX(bool withNormals = true, bool withTexcoords = true)
{
    std::string s = "xof 0303txt 0032\n"
                    "template Vector {\n <3D82AB5E-62DA-11cf-AB39-0020AF71E433>\n FLOAT x;\n FLOAT y;\n FLOAT z;\n}\n"
                    "// the cube\n"
                    "Mesh Cube {\n 8;\n"
                    " -1;-1;-1;, -1;1;-1;, 1;1;-1;, 1;-1;-1;,\n"
                    " -1;-1;1;, -1;1;1;, 1;1;1;, 1;-1;1;;\n"
                    " 6;\n"
                    " 4;0,1,2,3;,\n"  // -z
                    " 4;7,6,5,4;,\n"  // +z
                    " 4;4,5,1,0;,\n"  // -x
                    " 4;3,2,6,7;,\n"  // +x
                    " 4;1,5,6,2;,\n"  // +y
                    " 4;4,0,3,7;;\n"; // -y
    // The normals have a face list of their own. Each side repeats one normal index four times, so
    // a corner shared by three sides has three different normals.
    if (withNormals)
        s += " MeshNormals {\n  6;\n  0;0;-1;, 0;0;1;, -1;0;0;, 1;0;0;, 0;1;0;, 0;-1;0;;\n"
             "  6;\n  4;0,0,0,0;, 4;1,1,1,1;, 4;2,2,2,2;, 4;3,3,3,3;, 4;4,4,4,4;, 4;5,5,5,5;;\n }\n";
    // Texture coordinates have no face list. There is one pair per position, in the order of the
    // positions.
    if (withTexcoords)
        s += " # per-vertex coordinates\n MeshTextureCoords {\n  8;\n"
             "  0;1;, 0;0;, 1;0;, 1;1;, 1;1;, 1;0;, 0;0;, 0;1;;\n }\n";
    s += "}\n";
    return s;
}

// A UV sphere of the given radius: rings + 1 rows of segments + 1 vertices (the seam column u = 1
// repeats u = 0), clockwise front faces seen from outside, exact normals, u around, v from the top.
struct Sphere {
    std::vector<float> positions, normals, texcoords;
    std::vector<uint32_t> indices;
};
// Both counts must be at least 1, since they are divisors. The result has 2 * segments * (rings -
// 1) triangles: 4 segments and 2 rings give 15 vertices and 8 triangles, while a single ring gives
// none.
inline Sphere MakeSphere(int segments, int rings, float radius = 1.0f)
{
    Sphere s;
    const double pi = 3.14159265358979323846;
    for (int r = 0; r <= rings; ++r) {
        const double theta = pi * r / rings;
        for (int k = 0; k <= segments; ++k) {
            const double phi = 2 * pi * k / segments;
            const double n[3] = {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
            for (int i = 0; i < 3; ++i) {
                s.positions.push_back(float(n[i] * radius));
                s.normals.push_back(float(n[i]));
            }
            s.texcoords.push_back(float(double(k) / segments));
            s.texcoords.push_back(float(double(r) / rings));
        }
    }
    const int row = segments + 1;
    for (int r = 0; r < rings; ++r)
        for (int k = 0; k < segments; ++k) {
            // With 4 segments a row has 5 vertices, so r = 1, k = 2 gives a = 7, b = 8, c = 12, d
            // = 13. At the first ring a and b coincide in the pole, at the last one c and d do.
            // The triangle using that collapsed edge is left out.
            const uint32_t a = r * row + k, b = a + 1, c = a + row, d = c + 1;
            // Seen from outside with y up, u grows to the right and v downwards: a, b, d and a, d, c
            // run clockwise.
            if (r != 0)
                s.indices.insert(s.indices.end(), {a, b, d});
            if (r != rings - 1)
                s.indices.insert(s.indices.end(), {a, d, c});
        }
    return s;
}

inline std::string SphereX(const Sphere& s, bool withNormals = true)
{
    std::string out = "xof 0303txt 0032\nMesh Sphere {\n";
    char line[128];
    const size_t nv = s.positions.size() / 3;
    std::snprintf(line, sizeof line, " %zu;\n", nv);
    out += line;
    for (size_t i = 0; i < nv; ++i) {
        // A comma separates list elements and an extra semicolon ends the list, so the last
        // element needs a different ending.
        std::snprintf(line, sizeof line, " %.7f;%.7f;%.7f;%s\n", s.positions[3 * i], s.positions[3 * i + 1],
                      s.positions[3 * i + 2], i + 1 == nv ? ";" : ",");
        out += line;
    }
    const size_t nf = s.indices.size() / 3;
    std::snprintf(line, sizeof line, " %zu;\n", nf);
    out += line;
    // The lambda reuses the shared line buffer, so text formatted there must be appended to out
    // before the call. It runs a second time for MeshNormals, whose faces use the same indices
    // because every vertex has exactly one normal.
    auto faces = [&](std::string& o) {
        for (size_t f = 0; f < nf; ++f) {
            std::snprintf(line, sizeof line, " 3;%u,%u,%u;%s\n", s.indices[3 * f], s.indices[3 * f + 1],
                          s.indices[3 * f + 2], f + 1 == nf ? ";" : ",");
            o += line;
        }
    };
    faces(out);
    if (withNormals) {
        std::snprintf(line, sizeof line, " MeshNormals {\n %zu;\n", nv);
        out += line;
        for (size_t i = 0; i < nv; ++i) {
            std::snprintf(line, sizeof line, " %.7f;%.7f;%.7f;%s\n", s.normals[3 * i], s.normals[3 * i + 1],
                          s.normals[3 * i + 2], i + 1 == nv ? ";" : ",");
            out += line;
        }
        std::snprintf(line, sizeof line, " %zu;\n", nf);
        out += line;
        faces(out);
        out += " }\n";
    }
    std::snprintf(line, sizeof line, " MeshTextureCoords {\n %zu;\n", nv);
    out += line;
    for (size_t i = 0; i < nv; ++i) {
        std::snprintf(line, sizeof line, " %.7f;%.7f;%s\n", s.texcoords[2 * i], s.texcoords[2 * i + 1],
                      i + 1 == nv ? ";" : ",");
        out += line;
    }
    out += " }\n}\n";
    return out;
}

} // namespace testfiles
