#include <d3dx9.h>

#include <gtest/gtest.h>

#include <string>

#include "files.h"

namespace {

std::string Text(ID3DXBuffer* b) { return b ? std::string(static_cast<const char*>(b->GetBufferPointer())) : ""; }

TEST(AssembleShader, MissingFileNamesTheFile)
{
    ID3DXBuffer* code = reinterpret_cast<ID3DXBuffer*>(1);
    ID3DXBuffer* errors = nullptr;
    EXPECT_EQ(D3DXAssembleShaderFromFileA("no/such/dir/missing.vsh", nullptr, nullptr, D3DXSHADER_DEBUG, &code, &errors),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(code, nullptr);
    ASSERT_NE(errors, nullptr);
    EXPECT_NE(Text(errors).find("no/such/dir/missing.vsh"), std::string::npos) << Text(errors);
    errors->Release();
    // Without an error buffer the result is the same.
    EXPECT_EQ(D3DXAssembleShaderFromFileA("missing.vsh", nullptr, nullptr, 0, &code, nullptr), D3DXERR_INVALIDDATA);
}

TEST(AssembleShader, RefusesMacrosIncludesAndBadArguments)
{
    const char src[] = "vs.1.1\nmov oPos, v0\n";
    const D3DXMACRO defines[] = {{"X", "1"}, {nullptr, nullptr}};
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    EXPECT_EQ(D3DXAssembleShader(src, sizeof src - 1, defines, nullptr, 0, &code, &errors), D3DERR_INVALIDCALL);
    EXPECT_EQ(code, nullptr);
    ASSERT_NE(errors, nullptr);
    EXPECT_NE(Text(errors).find("macro"), std::string::npos);
    errors->Release();
    struct NoInclude : ID3DXInclude {
        HRESULT STDMETHODCALLTYPE Open(D3DXINCLUDE_TYPE, LPCSTR, LPCVOID, LPCVOID*, UINT*) override { return E_FAIL; }
        HRESULT STDMETHODCALLTYPE Close(LPCVOID) override { return S_OK; }
    } include;
    EXPECT_EQ(D3DXAssembleShader(src, sizeof src - 1, nullptr, &include, 0, &code, &errors), D3DERR_INVALIDCALL);
    ASSERT_NE(errors, nullptr);
    EXPECT_NE(Text(errors).find("include"), std::string::npos);
    errors->Release();
    EXPECT_EQ(D3DXAssembleShader(src, sizeof src - 1, nullptr, nullptr, 0, nullptr, &errors), D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXAssembleShader(nullptr, 4, nullptr, nullptr, 0, &code, &errors), D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXAssembleShaderFromFileA(nullptr, nullptr, nullptr, 0, &code, &errors), D3DERR_INVALIDCALL);
}

TEST(AssembleShader, SourceErrorsComeBackAsText)
{
    const std::string path = testing::TempDir() + "broken.vsh";
    ASSERT_TRUE(testfiles::WriteFile(path, std::string("vs.1.1\nthis is not an instruction\n")));
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    EXPECT_EQ(D3DXAssembleShaderFromFileA(path.c_str(), nullptr, nullptr, D3DXSHADER_DEBUG, &code, &errors),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(code, nullptr);
    ASSERT_NE(errors, nullptr);
    const std::string text = Text(errors);
    EXPECT_NE(text.find(path + "("), std::string::npos) << text;  // "file(line): error ..."
    EXPECT_EQ(errors->GetBufferSize(), text.size() + 1);
    errors->Release();
}

TEST(AssembleShader, ShaderSizeAndVersion)
{
    const DWORD stream[] = {0xFFFE0101, 0x0002FFFE, 0x0000FFFF, 0x12345678, 0x00000001, 0x0000FFFF};
    EXPECT_EQ(D3DXGetShaderVersion(stream), 0xFFFE0101u);
    EXPECT_EQ(D3DXGetShaderSize(stream), 6 * sizeof(DWORD));  // the comment's payload may hold 0xFFFF
    EXPECT_EQ(D3DXGetShaderSize(nullptr), 0u);
    EXPECT_EQ(D3DXGetShaderVersion(nullptr), 0u);
}

}  // namespace
