// Internal helpers shared by the D3DX functions: buffers, debugger output, running out of memory,
// whole-file reads.
#pragma once

#include <d3dx9.h>

#include <cstdint>
#include <new>
#include <string>
#include <vector>

namespace d3dx {

// The largest buffer D3DXCreateBuffer makes; larger requests give E_OUTOFMEMORY.
constexpr size_t kMaxBufferSize = size_t(1) << 30;

// A buffer holding a copy of data (or zeros when data is null).
HRESULT CreateBuffer(const void* data, size_t size, ID3DXBuffer** out);
// A buffer holding text and its terminating zero.
HRESULT CreateTextBuffer(const std::string& text, ID3DXBuffer** out);

// One line on the debugger output ("D3DX: " + text + "\n").
void Trace(const std::string& text);

// A refused call: writes "D3DX: <call>: <why>" (why formatted as printf does; the line cut at 255
// characters with its newline, as the device's are) and returns D3DERR_INVALIDCALL. Every D3DERR_INVALIDCALL that a
// D3DX function returns of its own says why this way; the questions D3DX asks itself (is there an FVF for this
// declaration?) are answered quietly, so the programs' normal runs write none of these lines.
HRESULT Refuse(const char* call, const char* why, ...) __attribute__((format(printf, 2, 3)));

// Runs fn; memory that runs out on the way gives E_OUTOFMEMORY and the line "<what>: out of memory".
template <class Fn>
HRESULT OrOutOfMemory(const std::string& what, Fn&& fn)
{
    try {
        return fn();
    } catch (const std::bad_alloc&) {
        Trace(what + ": out of memory");
        return E_OUTOFMEMORY;
    }
}

enum class ReadStatus { Ok, NotFound, TooLarge, Failed };
// Reads a whole file (Windows or host path) of at most maxSize bytes.
ReadStatus ReadWholeFile(const char* path, size_t maxSize, std::string& data, std::string& why);

} // namespace d3dx
