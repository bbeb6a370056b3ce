// Shader assembly entry points over the shader-model-1 assembler.
#include <d3dx9shader.h>

#include "d3dx9/internal.h"
#include "shader/assembler.h"

namespace {

// Assembles shader source from memory or from a file (at most 16 MiB), and measures and
// disassembles finished token streams. Both assembly entry points clear their outputs, check their
// pointers and meet in Assemble, which refuses macros and include handlers, runs the assembler and
// leaves the buffers to Finish. The disassembler relies on D3DXGetShaderSize to find where the
// stream ends.
constexpr size_t kMaxSourceSize = size_t(16) << 20;
constexpr DWORD kEndToken = 0x0000FFFF;

// Why the options are refused (anything but no macros, NULL or a list that ends at once, and no
// include handler), or null when they are not.
const char* Unsupported(const D3DXMACRO* pDefines, LPD3DXINCLUDE pInclude)
{
    // A list whose first Name is null is an empty one and passes.
    if (pDefines && pDefines->Name)
        return "macro definitions are not supported";
    if (pInclude)
        return "include handlers are not supported";
    return nullptr;
}

// Messages are handed over whenever there are some, even beside a good shader. They come first, so
// if their buffer cannot be made that error is returned and no shader buffer is tried.
HRESULT Finish(bool ok, const std::vector<uint32_t>& tokens, const std::string& errors, LPD3DXBUFFER* ppShader,
               LPD3DXBUFFER* ppErrorMsgs)
{
    if (ppErrorMsgs && !errors.empty()) {
        const HRESULT hr = d3dx::CreateTextBuffer(errors, ppErrorMsgs);
        if (FAILED(hr))
            return hr;
    }
    if (!ok)
        return D3DXERR_INVALIDDATA;
    const HRESULT hr = d3dx::CreateBuffer(tokens.data(), tokens.size() * sizeof(uint32_t), ppShader);
    // The message buffer already exists when the shader buffer fails; it is taken back so that the
    // caller has nothing to release.
    if (FAILED(hr) && ppErrorMsgs && *ppErrorMsgs) {
        (*ppErrorMsgs)->Release();
        *ppErrorMsgs = nullptr;
    }
    return hr;
}

HRESULT Assemble(const char* call, const char* source, size_t length, const char* name, const D3DXMACRO* pDefines,
                 LPD3DXINCLUDE pInclude, DWORD Flags, LPD3DXBUFFER* ppShader, LPD3DXBUFFER* ppErrorMsgs)
{
    std::string errors;
    std::vector<uint32_t> tokens;
    if (const char* why = Unsupported(pDefines, pInclude)) {
        // Called just to deliver the text, for example "memory: error: include handlers are not
        // supported"; with ok false ppShader is not touched, and the return code comes from
        // Refuse.
        Finish(false, tokens, std::string(name ? name : "memory") + ": error: " + why + "\n", ppShader, ppErrorMsgs);
        return d3dx::Refuse(call, "%s", why);
    }
    const bool ok = sm1::Assemble(source, length, name, (Flags & D3DXSHADER_DEBUG) != 0, tokens, errors);
    return Finish(ok, tokens, errors, ppShader, ppErrorMsgs);
}

} // namespace

HRESULT WINAPI D3DXAssembleShader(LPCSTR pSrcData, UINT SrcDataLen, const D3DXMACRO* pDefines, LPD3DXINCLUDE pInclude,
                                  DWORD Flags, LPD3DXBUFFER* ppShader, LPD3DXBUFFER* ppErrorMsgs)
{
    if (ppErrorMsgs)
        *ppErrorMsgs = nullptr;
    if (!ppShader)
        return d3dx::Refuse("D3DXAssembleShader", "ppShader is null");
    *ppShader = nullptr;
    if (!pSrcData)
        return d3dx::Refuse("D3DXAssembleShader", "pSrcData is null");
    // The null name marks source from memory.
    return Assemble("D3DXAssembleShader", pSrcData, SrcDataLen, nullptr, pDefines, pInclude, Flags, ppShader,
                    ppErrorMsgs);
}

HRESULT WINAPI D3DXAssembleShaderFromFileA(LPCSTR pSrcFile, const D3DXMACRO* pDefines, LPD3DXINCLUDE pInclude,
                                           DWORD Flags, LPD3DXBUFFER* ppShader, LPD3DXBUFFER* ppErrorMsgs)
{
    if (ppErrorMsgs)
        *ppErrorMsgs = nullptr;
    if (!ppShader)
        return d3dx::Refuse("D3DXAssembleShaderFromFileA", "ppShader is null");
    *ppShader = nullptr;
    if (!pSrcFile)
        return d3dx::Refuse("D3DXAssembleShaderFromFileA", "pSrcFile is null");
    // The stated return type makes both returns of the lambda convert to HRESULT.
    return d3dx::OrOutOfMemory(std::string(pSrcFile) + ": cannot assemble the shader", [&]() -> HRESULT {
        std::string data, why;
        if (d3dx::ReadWholeFile(pSrcFile, kMaxSourceSize, data, why) != d3dx::ReadStatus::Ok) {
            const std::string text = std::string(pSrcFile) + ": error: cannot read the file (" + why + ")\n";
            // The read error goes out through the same buffer as assembler messages. Its own
            // result is ignored, since the call fails either way.
            if (ppErrorMsgs)
                d3dx::CreateTextBuffer(text, ppErrorMsgs);
            return D3DXERR_INVALIDDATA;
        }
        return Assemble("D3DXAssembleShaderFromFileA", data.data(), data.size(), pSrcFile, pDefines, pInclude, Flags,
                        ppShader, ppErrorMsgs);
    });
}

// The first token of a shader is its version, such as 0xFFFE0101 for vs_1_1.
DWORD WINAPI D3DXGetShaderVersion(const DWORD* pFunction) { return pFunction ? pFunction[0] : 0; }

// Walks from the token after the version to the end token and returns the size in bytes with both
// included. For version, 0x0002FFFE, two comment words and the end token, i goes from 1 to 4 and
// the result is 5 * 4 = 20. Comment data is jumped over because a word in it could equal the end
// token. The walk has no other limit, so the stream must hold an end token.
UINT WINAPI D3DXGetShaderSize(const DWORD* pFunction)
{
    if (!pFunction)
        return 0;
    // Comment tokens (0xFFFE with the length in the upper half) are stepped over whole.
    size_t i = 1;
    for (;;) {
        const DWORD t = pFunction[i];
        if (t == kEndToken)
            return UINT((i + 1) * sizeof(DWORD));
        if ((t & 0xFFFF) == 0xFFFE)
            i += 1 + (t >> 16);
        else
            ++i;
    }
}

HRESULT WINAPI D3DXDisassembleShader(const DWORD* pShader, BOOL, LPCSTR pComments, LPD3DXBUFFER* ppDisassembly)
{
    if (!ppDisassembly)
        return d3dx::Refuse("D3DXDisassembleShader", "ppDisassembly is null");
    *ppDisassembly = nullptr;
    if (!pShader)
        return d3dx::Refuse("D3DXDisassembleShader", "pShader is null");
    std::string text;
    if (pComments)
        text += std::string("// ") + pComments + "\n";
    // The size is in bytes and the disassembler takes tokens, hence the division; the count
    // includes the end token.
    text += sm1::Disassemble(pShader, D3DXGetShaderSize(pShader) / sizeof(DWORD));
    return d3dx::CreateTextBuffer(text, ppDisassembly);
}
