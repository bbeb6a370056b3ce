// The shader loaders in the form the program's configuration chooses: assembling the source and
// writing the compiled-shader file, assembling only, or reading the compiled-shader file. A failed
// load shows only on the debugger output; the member it was given stays as the device left it.
// The steps of assembling, writing and reporting also serve the program that assembles its one
// shader itself.
#include "app.h"

#include <cstdio>
#include <string>

#include <dxerr9.h>
#if DEMO_SHADER_FORM == DEMO_SHADERS_READ
#include <io.h>
#endif

void ReportCreationFailure(const char* strHeader, HRESULT hr)
{
    char szBuffer[128];
    snprintf(szBuffer, sizeof(szBuffer), "Error: %s error description: %s\n", DXGetErrorString9A(hr),
             DXGetErrorDescription9A(hr));
    OutputDebugStringA(strHeader);
    OutputDebugStringA(szBuffer);
    OutputDebugStringA("\n");
}

#if DEMO_SHADER_FORM != DEMO_SHADERS_READ

HRESULT AssembleShader(const char* szFile, const char* strHeader, ID3DXBuffer** ppCode)
{
    ID3DXBuffer* pErrors = NULL;
    HRESULT hr = D3DXAssembleShaderFromFileA(szFile, NULL, NULL, D3DXSHADER_DEBUG, ppCode, &pErrors);
    if (FAILED(hr)) {
        OutputDebugStringA(strHeader);
        if (pErrors) {
            const char* text = (const char*)pErrors->GetBufferPointer();
            OutputDebugStringA(std::string(text, strnlen(text, pErrors->GetBufferSize())).c_str());
        }
        OutputDebugStringA("\n");
    }
    if (pErrors)
        pErrors->Release();
    return hr;
}

#endif

#if DEMO_SHADER_FORM == DEMO_SHADERS_ASSEMBLE_AND_WRITE || DEMO_SHADER_FORM == DEMO_SHADERS_OWN

void WriteCompiledShader(const char* szFileBin, ID3DXBuffer* pCode)
{
    FILE* fp = fopen(szFileBin, "wb");
    if (fp) {
        fwrite(pCode->GetBufferPointer(), pCode->GetBufferSize(), 1, fp);
        fclose(fp);
    }
}

#endif

#if DEMO_SHADER_FORM == DEMO_SHADERS_READ

namespace {

// The whole file in one read into a buffer of its length (the device scans the token stream only
// within the buffer); a file that cannot be opened, is empty or reads short writes strReadError.
HRESULT ReadCompiledShader(const char* szFileBin, const char* strReadError, ID3DXBuffer** ppCode)
{
    int fd = _open(szFileBin, _O_RDONLY | _O_BINARY);
    if (fd == -1) {
        OutputDebugStringA(strReadError);
        return E_FAIL;
    }
    long length = _filelength(fd);
    // Empty, unreadable, or too long for a buffer.
    if (length <= 0 || (unsigned long)length > 0x10000000ul) {
        _close(fd);
        OutputDebugStringA(strReadError);
        return E_FAIL;
    }
    ID3DXBuffer* pCode = NULL;
    if (FAILED(D3DXCreateBuffer(DWORD(length), &pCode))) {
        _close(fd);
        return E_FAIL;
    }
    int read = _read(fd, pCode->GetBufferPointer(), (unsigned int)length);
    _close(fd);
    if (read != length) {
        pCode->Release();
        OutputDebugStringA(strReadError);
        return E_FAIL;
    }
    *ppCode = pCode;
    return S_OK;
}

} // namespace

#endif

#if DEMO_SHADER_FORM != DEMO_SHADERS_OWN

namespace {

// The code of one shader in the configuration's form: read from "<folder>/<name>.bin", or assembled
// from the source "<folder>/<name><strExtension>" (and, in the form with file, written to the
// .bin file). A failure has written its lines with the loader's texts.
HRESULT LoadShaderCode(const char* strName, const char* strExtension, const char* strReadError,
                       const char* strAssembleHeader, ID3DXBuffer** ppCode)
{
    char szFileBin[128];
    snprintf(szFileBin, sizeof(szFileBin), "%s/%s.bin", g_strShaderFolder, strName);
#if DEMO_SHADER_FORM == DEMO_SHADERS_READ
    (void)strExtension;
    (void)strAssembleHeader;
    return ReadCompiledShader(szFileBin, strReadError, ppCode);
#else
    (void)strReadError;
    char szFile[128];
    snprintf(szFile, sizeof(szFile), "%s/%s%s", g_strShaderFolder, strName, strExtension);
    HRESULT hr = AssembleShader(szFile, strAssembleHeader, ppCode);
    if (FAILED(hr))
        return hr;
#if DEMO_SHADER_FORM == DEMO_SHADERS_ASSEMBLE_AND_WRITE
    WriteCompiledShader(szFileBin, *ppCode);
#else
    (void)szFileBin;
#endif
    return S_OK;
#endif
}

} // namespace

HRESULT CMyD3DApplication::LoadVertexShader(const char* strName, IDirect3DVertexShader9** ppShader)
{
    ID3DXBuffer* pVS = NULL;
    if (FAILED(LoadShaderCode(strName, ".vsh", "Read VertexShader Error.. \r\n",
                              "Failed to assemble the vertex shader, errors:\n", &pVS)))
        return E_FAIL;
    HRESULT hr = pDevice->CreateVertexShader((const DWORD*)pVS->GetBufferPointer(), ppShader);
    if (FAILED(hr))
        ReportCreationFailure("Failed to create the vertex shader, errors:\n", hr);
    pVS->Release();
    return FAILED(hr) ? E_FAIL : S_OK;
}

HRESULT CMyD3DApplication::LoadPixelShader(const char* strName, IDirect3DPixelShader9** ppShader)
{
    ID3DXBuffer* pPS = NULL;
    if (FAILED(LoadShaderCode(strName, ".psh", "Read PixelShader Error.. \r\n",
                              "Failed to assemble the pixel shader, errors:\n", &pPS)))
        return E_FAIL;
    HRESULT hr = pDevice->CreatePixelShader((const DWORD*)pPS->GetBufferPointer(), ppShader);
    if (FAILED(hr))
        ReportCreationFailure("Failed to create Pixel Shader, errors:\n", hr);
    pPS->Release();
    return FAILED(hr) ? E_FAIL : S_OK;
}

#endif
