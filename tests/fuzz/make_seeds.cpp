// Writes the generated part of the fuzz targets' seed corpora: small BMP files of every layout the
// loader reads, small .x meshes, the project's shaders assembled to compiled-shader files (with and
// without debug information), and a registry file with every value form.
//   make_seeds <repository root> <output folder>
// The committed media and shader sources are copied by scripts/fuzz.sh.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

#include "../d3dx9/files.h"
#include "shader/assembler.h"
#include "win32/advapi32/regfile.h"

namespace {

// Set once in main before any generator runs; Write builds its paths from it.
std::string g_out;

// Each corpus gets its own subfolder, made on first use. The result of mkdir is ignored because
// the folder already exists from the second file on; a folder that really could not be made shows
// up as a failed WriteFile, which ends the program with status 1. Only one level is created, so
// g_out itself must exist by then.
void Write(const std::string& target, const std::string& name, const void* data, size_t size)
{
    const std::string dir = g_out + "/" + target;
    mkdir(dir.c_str(), 0755);
    if (!testfiles::WriteFile(dir + "/" + name, data, size)) {
        std::fprintf(stderr, "make_seeds: cannot write %s/%s\n", dir.c_str(), name.c_str());
        std::exit(1);
    }
}
// The size comes from the string and not from a terminator, so embedded null bytes are kept and no
// closing null is written.
void Write(const std::string& target, const std::string& name, const std::string& text)
{
    Write(target, name, text.data(), text.size());
}

void Bmps()
{
    using testfiles::BmpLayout;
    // Gives the pixel function for one depth. Up to 8 bits the value is a palette index kept below
    // 1 << bits: at 4 bits, x = 2 and y = 1 give 27 % 16 = 11. Deeper pixels spread v over three
    // bytes, so x = 1, y = 0 gives 7 * 0x010305 = 0x071523. The inner lambda copies bits because
    // it outlives the call that made it.
    auto pattern = [](int bits) {
        return [bits](int x, int y) {
            const uint32_t v = uint32_t(x * 7 + y * 13);
            return bits <= 8 ? v % (1u << bits) : v * 0x010305u;
        };
    };
    // Must keep at least 16 entries, since add copies that many from the front for 4 and 8 bits;
    // 1-bit images take the first two.
    const std::vector<uint32_t> pal = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0x808080, 0x123456, 0xABCDEF, 0xFFFFFF,
                                       0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x101112, 0x131415, 0x161718};
    struct Case {
        const char* name;
        BmpLayout layout;
    };
    std::vector<Case> cases;
    auto add = [&](const char* name, int bits, int w, int h, auto&& edit) {
        BmpLayout s;
        s.bits = bits, s.width = w, s.height = h;
        if (bits <= 8)
            s.palette.assign(pal.begin(), pal.begin() + (bits == 1 ? 2 : 16));
        // The edit runs after the defaults and before the copy into cases, so it can override any
        // field set above.
        edit(s);
        cases.push_back({name, s});
    };
    auto none = [](BmpLayout&) {};
    // At 1 bit, 13 pixels fill two bytes, and BMP rows are padded to four, so odd widths like this
    // one put padding into the file.
    add("bits1.bmp", 1, 13, 3, none);
    add("bits4.bmp", 4, 7, 3, none);
    // A 12-byte header is the old BITMAPCOREHEADER form, whose palette entries have three bytes
    // instead of four.
    add("bits4core.bmp", 4, 6, 2, [](BmpLayout& s) { s.headerSize = 12; });
    add("bits8.bmp", 8, 5, 4, [](BmpLayout& s) { s.clrUsed = 16; });
    add("bits8topdown.bmp", 8, 5, 4, [](BmpLayout& s) { s.clrUsed = 16, s.topDown = true; });
    add("bits16.bmp", 16, 3, 3, none);
    // Compression 3 is BI_BITFIELDS: the masks, in the order red, green, blue, say which bits hold
    // each channel, here 5, 6 and 5.
    add("bits16x565.bmp", 16, 3, 2,
        [](BmpLayout& s) { s.compression = 3, s.masks[0] = 0xF800, s.masks[1] = 0x07E0, s.masks[2] = 0x001F; });
    // The 108-byte V4 header has room for a fourth mask, so this layout carries alpha in its top
    // four bits.
    add("bits16x4444v4.bmp", 16, 3, 2, [](BmpLayout& s) {
        s.compression = 3, s.headerSize = 108;
        s.masks[0] = 0x0F00, s.masks[1] = 0x00F0, s.masks[2] = 0x000F, s.masks[3] = 0xF000;
    });
    add("bits24.bmp", 24, 5, 3, none);
    add("bits24tall.bmp", 24, 1, 9, none);
    add("bits32.bmp", 32, 4, 4, none);
    add("bits32alphav5.bmp", 32, 2, 3, [](BmpLayout& s) {
        s.compression = 3, s.headerSize = 124;
        s.masks[0] = 0x00FF0000, s.masks[1] = 0x0000FF00, s.masks[2] = 0x000000FF, s.masks[3] = 0xFF000000;
    });
    for (const Case& c : cases) {
        const std::vector<uint8_t> b = testfiles::WriteBmp(c.layout, pattern(c.layout.bits));
        Write("bmp", c.name, b.data(), b.size());
    }
}

void Meshes()
{
    Write("xfile", "cube.x", testfiles::CubeX());
    Write("xfile", "cube_plain.x", testfiles::CubeX(false, false));
    Write("xfile", "sphere.x", testfiles::SphereX(testfiles::MakeSphere(8, 4)));
    // Nested frames whose transforms combine. With row vectors, A's corner (1,0,0) is turned by
    // Inner to (0,1,0) and moved by Outer to (10,1,0), while B's corner (1,0,0) sees only Outer
    // and lands at (11,0,0). A has one normal shared by its three corners and B has none.
    Write("xfile", "frames.x",
          "xof 0303txt 0032\n"
          "Frame Outer {\n"
          " FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 10,0,0,1;; }\n"
          " Frame Inner {\n"
          "  FrameTransformMatrix { 0,1,0,0, -1,0,0,0, 0,0,1,0, 0,0,0,1;; }\n"
          "  Mesh A { 3; 1;0;0;, 0;1;0;, 0;0;0;; 1; 3;0,1,2;;\n"
          "   MeshNormals { 1; 1;0;0;; 1; 3;0,0,0;; } }\n"
          " }\n"
          " Mesh B { 3; 1;0;0;, 0;1;0;, 0;0;0;; 1; 3;0,1,2;; }\n"
          "}\n");
    // The face list 1, 0, 1 is deliberately not in ascending order, while the mesh fuzz target
    // checks that attributes never decrease after loading. One material is named by reference and
    // the other is written inline.
    Write("xfile", "materials.x",
          "xof 0302txt 0064\n"
          "template Material { <3D82AB4D-62DA-11cf-AB39-0020AF71E433> ColorRGBA faceColor; [...] }\n"
          "Material Red { 1;0;0;1;; 5; 1;1;1;; 0;0;0;; TextureFilename { \"red.bmp\"; } }\n"
          "Mesh M { 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;;\n"
          " 3; 3;0,1,2;, 3;0,2,3;, 3;0,1,3;;\n"
          " MeshMaterialList { 2; 3; 1, 0, 1;\n"
          "  { Red }\n"
          "  Material { 0;0;1;1;; 1; 0;0;0;; 0;0;0;; } } }\n");
    // The mesh stands outside the frame and is pulled in by name, so the reference and the frame's
    // shift of 5 along z are both read.
    Write("xfile", "reference.x",
          "xof 0303txt 0032\n"
          "Mesh Shared { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }\n"
          "Frame F { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,5,1;; } { Shared } }\n");
}

// Binary mode keeps line ends as they are on disk. A file that cannot be opened reads as an empty
// string.
std::string ReadText(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A missing shader folder ends the program, but a shader that does not assemble is only reported
// and skipped, so the others still become seeds.
void Shaders(const std::string& root)
{
    const std::string folder = root + "/Shader";
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        std::fprintf(stderr, "make_seeds: no folder %s\n", folder.c_str());
        std::exit(1);
    }
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) {
        const std::string n = e->d_name;
        // The length test comes first so that n.size() - 4 cannot wrap around for short names such
        // as "."; it also drops a name that is nothing but the extension.
        if (n.size() > 4 && (n.compare(n.size() - 4, 4, ".vsh") == 0 || n.compare(n.size() - 4, 4, ".psh") == 0))
            names.push_back(n);
    }
    closedir(dir);
    for (const std::string& n : names) {
        const std::string source = ReadText(folder + "/" + n);
        const std::string base = n.substr(0, n.size() - 4);
        for (bool debug : {false, true}) {
            std::vector<uint32_t> tokens;
            std::string errors;
            if (!sm1::Assemble(source.data(), source.size(), n.c_str(), debug, tokens, errors)) {
                std::fprintf(stderr, "make_seeds: %s does not assemble:\n%s", n.c_str(), errors.c_str());
                continue;
            }
            const std::string file = base + (debug ? ".debug.bin" : ".bin");
            // Tokens are 32-bit words, hence four bytes each. Both shader corpora get the same
            // bytes under the same name.
            Write("shader", file, tokens.data(), tokens.size() * 4);
            Write("shader_device", file, tokens.data(), tokens.size() * 4);
        }
    }
}

void Registry()
{
    using namespace win32::reg;
    Tree tree;
    Key& demos = tree.roots[LocalMachine].AddSubkey("Software").AddSubkey("Lighting Demos");
    const std::string path = "C:\\Demos\\";
    // The added 1 stores the terminating null as part of the string's data.
    demos.SetValue("Demos Path", REG_SZ, std::vector<BYTE>(path.c_str(), path.c_str() + path.size() + 1));
    Key& app = tree.roots[CurrentUser].AddSubkey("Software").AddSubkey("Dulmex9 \"quoted\" %]");
    // Little-endian bytes: 0x20, 0x03 is 0x0320, or 800.
    app.SetValue("Window Width", REG_DWORD, {0x20, 0x03, 0, 0});
    // The empty name is the key's default value. Its text mixes control characters with a byte
    // above 0x7F.
    app.SetValue("", REG_SZ, {'d', '\n', '\t', 0xE9, 0});
    app.SetValue("Blob", REG_BINARY, {0, 1, 2, 0xFF});
    // Two strings, each with its own null, and one more null that closes the list.
    app.SetValue("Multi", REG_MULTI_SZ, {'a', 0, 'b', 0, 0});
    app.SetValue("Empty", REG_BINARY, {});
    app.AddSubkey("Empty Key");
    Write("registry", "registry.txt", Serialize(tree));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_seeds <repository root> <output folder>\n");
        return 2;
    }
    // The folder must be known and created before the generators run, because Write adds only the
    // last path level.
    g_out = argv[2];
    mkdir(g_out.c_str(), 0755);
    Bmps();
    Meshes();
    Shaders(argv[1]);
    Registry();
    return 0;
}
