/*
 * Assembles small vertex shaders from files and from memory, and checks the result code, the code
 * buffer and the error text of each call. The AssembleShader tests need no device; those on
 * ShaderDeviceTest pass the assembled tokens on to dev. One good source, kVertexSource, serves
 * both groups, and the last test cuts its token stream short at chosen points to get broken ones.
 * The out-of-memory test does its work in a child process, where the address space can be limited
 * without harm to the other tests.
 */
#include <d3dx9.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "address_space.h"
#include "device.h"
#include "files.h"
#include "out_of_memory.h"
#include "shader/assembler.h"

namespace {

// Reads up to the first zero byte, so it suits error and disassembly buffers, which hold
// terminated text, and not code buffers. A null buffer gives an empty string, which lets a failing
// assertion print it without a check.
std::string Text(ID3DXBuffer* b) { return b ? std::string(static_cast<const char*>(b->GetBufferPointer())) : ""; }

TEST(AssembleShader, MissingFileNamesTheFile)
{
    // The value 1 is no real buffer. It is there to show that a failing call sets the output to
    // null instead of leaving it as it was.
    ID3DXBuffer* code = reinterpret_cast<ID3DXBuffer*>(1);
    ID3DXBuffer* errors = nullptr;
    EXPECT_EQ(
        D3DXAssembleShaderFromFileA("no/such/dir/missing.vsh", nullptr, nullptr, D3DXSHADER_DEBUG, &code, &errors),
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
    // The source has no include directive, so the refusal below must come from a handler being
    // passed at all, not from Open returning E_FAIL.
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
    // A null path is a wrong argument and gives D3DERR_INVALIDCALL, while a path that names no
    // file gives D3DXERR_INVALIDDATA in the test above.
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
    EXPECT_NE(text.find(path + "("), std::string::npos) << text; // "file(line): error ..."
    // The buffer's size counts the terminating zero. As Text stops at the first zero byte,
    // equality also shows that there is none inside the message and nothing after the terminator.
    EXPECT_EQ(errors->GetBufferSize(), text.size() + 1);
    errors->Release();
}

// Runs in a child process: a 4 MiB source file read with 1 MiB of room left gives E_OUTOFMEMORY,
// no code and one debugger line naming the file.
void AssemblesUnderAnAddressSpaceLimit(const std::string& path)
{
    std::string source = "vs.1.1\n";
    // Comment lines bring the file to at least 4 MiB, four times the room left later, while adding
    // nothing to the code to assemble.
    while (source.size() < (size_t(4) << 20))
        source += "; a comment line that the assembler steps over\n";
    source += "mov oPos, v0\n";
    out_of_memory::Checks check;
    // The file is built and written before the limit is set, so that only the assembler call runs
    // short of memory.
    check(testfiles::WriteFile(path, source), "write the source file");
    win32::testing::ClearDebugOutput();
    ID3DXBuffer* code = reinterpret_cast<ID3DXBuffer*>(1);
    ID3DXBuffer* errors = nullptr;
    address_space::Limit(size_t(1) << 20);
    const HRESULT hr = D3DXAssembleShaderFromFileA(path.c_str(), nullptr, nullptr, 0, &code, &errors);
    // The limit is lifted straight after the call, because the checks below build strings and need
    // memory themselves.
    address_space::Limit(0);
    // The error buffer stays null here, unlike for a missing file or a bad source: this failure is
    // told on the debugger output alone.
    check(hr == E_OUTOFMEMORY && code == nullptr && errors == nullptr, "E_OUTOFMEMORY and no buffers");
    // The whole output is compared, so a second line would fail the check as well.
    check(win32::testing::DebugOutput() == "D3DX: " + path + ": cannot assemble the shader: out of memory\n",
          "the one debugger line");
    // A failed check is only recorded, so this call is what turns the record into the exit code
    // and the final line that InChild expects.
    check.Exit();
}

TEST(AssembleShader, OutOfMemoryIsReportedNotFatal)
{
    // The process id keeps test runs side by side from sharing a file. In the threadsafe style the
    // child runs this test body anew, so it builds its own path and then writes and reads that
    // file itself.
    const std::string path = testing::TempDir() + "huge" + std::to_string(getpid()) + ".vsh";
    out_of_memory::InChild([&] { AssemblesUnderAnAddressSpaceLimit(path); });
}

TEST(AssembleShader, ShaderSizeAndVersion)
{
    // The second token is a comment: opcode 0xFFFE in the low half, a length of 2 in the high
    // half. Its payload is the next two tokens, the first of which looks like an end token.
    // Stepping over it gives 1 + 3 + 1 + 1 = 6 tokens; a plain search for 0xFFFF would stop after
    // 3.
    const DWORD stream[] = {0xFFFE0101, 0x0002FFFE, 0x0000FFFF, 0x12345678, 0x00000001, 0x0000FFFF};
    EXPECT_EQ(D3DXGetShaderVersion(stream), 0xFFFE0101u);
    EXPECT_EQ(D3DXGetShaderSize(stream), 6 * sizeof(DWORD)); // the comment's payload may hold 0xFFFF
    EXPECT_EQ(D3DXGetShaderSize(nullptr), 0u);
    EXPECT_EQ(D3DXGetShaderVersion(nullptr), 0u);
}

const char kVertexSource[] = "vs.1.1\n"
                             "dcl_position v0\n"
                             "// transform\n"
                             "m4x4 oPos, v0, c0\n"
                             "mov oD0, c4\n";

TEST(AssembleShader, FromFileWithAndWithoutDebugInformation)
{
    const std::string path = testing::TempDir() + "plain.vsh";
    ASSERT_TRUE(testfiles::WriteFile(path, std::string(kVertexSource)));
    for (DWORD flags : {DWORD(0), DWORD(D3DXSHADER_DEBUG)}) {
        ID3DXBuffer* code = nullptr;
        ID3DXBuffer* errors = nullptr;
        ASSERT_EQ(D3DXAssembleShaderFromFileA(path.c_str(), nullptr, nullptr, flags, &code, &errors), S_OK)
            << Text(errors);
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(errors, nullptr); // nothing to report
        const DWORD* tokens = static_cast<const DWORD*>(code->GetBufferPointer());
        const size_t count = code->GetBufferSize() / sizeof(DWORD);
        EXPECT_EQ(code->GetBufferSize() % 4, 0u);
        EXPECT_EQ(tokens[0], 0xFFFE0101u);
        EXPECT_EQ(tokens[count - 1], 0x0000FFFFu);
        // The size found by walking the tokens equals the buffer's, so no end token comes early
        // and nothing follows the last one.
        EXPECT_EQ(D3DXGetShaderSize(tokens), code->GetBufferSize());
        // Looks for a token with opcode 0xFFFE and bit 31 clear, since that bit is set in
        // parameter tokens. The scan does not step over payloads, which does no harm: a payload
        // exists only where a comment does.
        bool hasComment = false;
        for (size_t i = 1; i < count; ++i)
            hasComment |= (tokens[i] & 0xFFFF) == 0xFFFE && !(tokens[i] & 0x80000000u);
        sm1::DebugInfo info;
        const bool debug = sm1::ReadDebugInfo(reinterpret_cast<const uint32_t*>(tokens), count, info);
        if (flags & D3DXSHADER_DEBUG) {
            EXPECT_TRUE(hasComment);
            ASSERT_TRUE(debug);
            EXPECT_NE(info.fileName.find("plain.vsh"), std::string::npos) << info.fileName;
            bool line4 = false; // m4x4 is on line 4
            for (const auto& entry : info.lines)
                line4 |= entry.second == 4;
            EXPECT_TRUE(line4);
        } else {
            EXPECT_FALSE(hasComment);
            EXPECT_FALSE(debug);
        }
        ID3DXBuffer* text = nullptr;
        ASSERT_EQ(D3DXDisassembleShader(tokens, FALSE, nullptr, &text), S_OK);
        EXPECT_NE(Text(text).find("m4x4"), std::string::npos) << Text(text);
        text->Release();
        code->Release();
    }
    // From memory, the same stream as from the file without debug information.
    ID3DXBuffer* code = nullptr;
    ASSERT_EQ(D3DXAssembleShader(kVertexSource, sizeof kVertexSource - 1, nullptr, nullptr, 0, &code, nullptr), S_OK);
    EXPECT_EQ(D3DXGetShaderVersion(static_cast<const DWORD*>(code->GetBufferPointer())), 0xFFFE0101u);
    code->Release();
}

using ShaderDeviceTest = D3dxDeviceTest;

// The code buffer is what the device takes, with or without the debug comments.
TEST_F(ShaderDeviceTest, AssembledCodeCreatesADeviceShader)
{
    for (DWORD flags : {DWORD(0), DWORD(D3DXSHADER_DEBUG)}) {
        ID3DXBuffer* code = nullptr;
        ASSERT_EQ(D3DXAssembleShader(kVertexSource, sizeof kVertexSource - 1, nullptr, nullptr, flags, &code, nullptr),
                  S_OK);
        IDirect3DVertexShader9* vs = nullptr;
        ASSERT_EQ(dev->CreateVertexShader(static_cast<const DWORD*>(code->GetBufferPointer()), &vs), S_OK);
        UINT size = 0;
        // With a null data pointer GetFunction gives only the size.
        ASSERT_EQ(vs->GetFunction(nullptr, &size), S_OK);
        // In the debug round this means that the comment tokens are counted in the shader's size
        // too.
        EXPECT_EQ(size, code->GetBufferSize());
        vs->Release();
        code->Release();
    }
}

// A compiled-shader file read whole into a D3DX buffer reaches the device without its length: the
// device reads no further than the buffer, whatever the file holds.
TEST_F(ShaderDeviceTest, CodeInABufferIsReadOnlyWithinIt)
{
    ID3DXBuffer* code = nullptr;
    ASSERT_EQ(D3DXAssembleShader(kVertexSource, sizeof kVertexSource - 1, nullptr, nullptr, 0, &code, nullptr), S_OK);
    // The bytes are copied out so that the buffer can be released and every case below can be cut
    // from the same good stream.
    const std::vector<uint8_t> good(static_cast<const uint8_t*>(code->GetBufferPointer()),
                                    static_cast<const uint8_t*>(code->GetBufferPointer()) + code->GetBufferSize());
    code->Release();
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The cuts fall on both sides of a token boundary: fewer than four bytes hold not even the
    // version, the stream less 4 bytes lacks exactly its end token, and the stream less 2 bytes
    // ends in the middle of it.
    std::vector<Case> cases = {{"empty file", {}},
                               {"one byte", {good[0]}},
                               {"three bytes", {good[0], good[1], good[2]}},
                               {"version token only", {good.begin(), good.begin() + 4}},
                               {"no end token", {good.begin(), good.end() - 4}},
                               {"end token cut in half", {good.begin(), good.end() - 2}}};
    // A comment that claims more tokens than the file holds.
    std::vector<uint8_t> comment(good.begin(), good.begin() + 4);
    // In little-endian order these bytes are the token 0x0040FFFE, a comment of 0x40 = 64 tokens.
    // The buffer ends right after it, at 8 bytes, so stepping over the comment would lead far
    // outside.
    for (uint8_t b : {0xFE, 0xFF, 0x40, 0x00})
        comment.push_back(b);
    cases.push_back({"comment past the end", comment});
    for (const Case& c : cases) {
        ID3DXBuffer* file = nullptr;
        ASSERT_EQ(D3DXCreateBuffer(DWORD(c.bytes.size()), &file), S_OK);
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!c.bytes.empty())
            std::memcpy(file->GetBufferPointer(), c.bytes.data(), c.bytes.size());
        const DWORD* tokens = static_cast<const DWORD*>(file->GetBufferPointer());
        IDirect3DVertexShader9* vs = nullptr;
        IDirect3DPixelShader9* ps = nullptr;
        EXPECT_EQ(dev->CreateVertexShader(tokens, &vs), D3DERR_INVALIDCALL) << c.name;
        EXPECT_EQ(dev->CreatePixelShader(tokens, &ps), D3DERR_INVALIDCALL) << c.name;
        EXPECT_EQ(vs, nullptr);
        EXPECT_EQ(ps, nullptr);
        file->Release();
    }
    // The whole stream, its end token the buffer's last four bytes, is accepted.
    ID3DXBuffer* file = nullptr;
    ASSERT_EQ(D3DXCreateBuffer(DWORD(good.size()), &file), S_OK);
    std::memcpy(file->GetBufferPointer(), good.data(), good.size());
    IDirect3DVertexShader9* vs = nullptr;
    EXPECT_EQ(dev->CreateVertexShader(static_cast<const DWORD*>(file->GetBufferPointer()), &vs), S_OK);
    // The expectation above does not end the test when it fails, so vs may still be null here.
    if (vs)
        vs->Release();
    file->Release();
}

} // namespace
