// The readers of outside files (images, meshes, shader sources) on a FIFO or a directory in place
// of the file: each is refused before anything is read, with its usual result and a line naming
// the file and saying what it is. A FIFO that nobody writes never holds a reader up.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "device.h"
#include "special_files.h"

namespace {

struct Reader {
    const char* name;
    const char* file;
    // Reads the file; returns the result and the text of its failure (debugger output or errors).
    std::function<HRESULT(IDirect3DDevice9*, const std::string&, std::string&)> read;
};

std::vector<Reader> Readers()
{
    return {
        {"texture", "image.bmp",
         [](IDirect3DDevice9* dev, const std::string& path, std::string& out) {
             IDirect3DTexture9* t = reinterpret_cast<IDirect3DTexture9*>(1);
             const HRESULT hr = D3DXCreateTextureFromFileA(dev, path.c_str(), &t);
             if (t && t != reinterpret_cast<IDirect3DTexture9*>(1))
                 t->Release();
             out = win32::testing::DebugOutput();
             return t ? E_UNEXPECTED : hr;
         }},
        {"image info", "image.bmp",
         [](IDirect3DDevice9*, const std::string& path, std::string& out) {
             D3DXIMAGE_INFO info;
             const HRESULT hr = D3DXGetImageInfoFromFileA(path.c_str(), &info);
             out = win32::testing::DebugOutput();
             return hr;
         }},
        {"mesh", "mesh.x",
         [](IDirect3DDevice9* dev, const std::string& path, std::string& out) {
             ID3DXMesh* mesh = nullptr;
             const HRESULT hr =
                 D3DXLoadMeshFromXA(path.c_str(), D3DXMESH_SYSTEMMEM, dev, nullptr, nullptr, nullptr, nullptr, &mesh);
             if (mesh)
                 mesh->Release();
             out = win32::testing::DebugOutput();
             return mesh ? E_UNEXPECTED : hr;
         }},
        {"shader source", "shader.vsh",
         [](IDirect3DDevice9*, const std::string& path, std::string& out) {
             ID3DXBuffer* code = nullptr;
             ID3DXBuffer* errors = nullptr;
             const HRESULT hr = D3DXAssembleShaderFromFileA(path.c_str(), nullptr, nullptr, 0, &code, &errors);
             if (code)
                 code->Release();
             out = errors ? std::string(static_cast<const char*>(errors->GetBufferPointer())) : std::string();
             if (errors)
                 errors->Release();
             return code ? E_UNEXPECTED : hr;
         }},
    };
}

using SpecialFiles = D3dxDeviceTest;

TEST_F(SpecialFiles, EveryReaderRefusesAFifoOrADirectory)
{
    for (const special_files::Kind kind : {special_files::Fifo, special_files::Directory}) {
        for (const Reader& reader : Readers()) {
            SCOPED_TRACE(std::string(reader.name) + " on a " + special_files::NameOf(kind));
            const std::string path = Path(reader.file);
            std::remove(path.c_str());
            ASSERT_TRUE(special_files::Make(kind, path));
            win32::testing::ClearDebugOutput();
            std::string out;
            HRESULT hr;
            {
                const special_files::HangGuard guard;
                hr = reader.read(dev, path, out);
            }
            std::remove(path.c_str());
            EXPECT_EQ(hr, D3DXERR_INVALIDDATA);
            EXPECT_NE(out.find(path), std::string::npos) << out;
            EXPECT_NE(out.find(std::string("it is a ") + special_files::NameOf(kind) + ", not a regular file"),
                      std::string::npos)
                << out;
        }
    }
}

} // namespace
