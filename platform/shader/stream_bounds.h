// Token streams reach CreateVertexShader and CreatePixelShader without a length. Memory blocks whose
// size is known (the D3DX buffers, which hold assembled code and the contents of compiled-shader
// files) are registered here, so that the scan of a stream starting inside one ends at the block's
// end instead of reading past it.
#pragma once

#include <cstddef>

namespace sm1 {

void RegisterStreamBlock(const void* begin, size_t bytes);
void UnregisterStreamBlock(const void* begin);

// The whole tokens from p to the end of the registered block that holds p, or `unknown` when no
// registered block holds it.
size_t TokensInBlock(const void* p, size_t unknown);

} // namespace sm1
