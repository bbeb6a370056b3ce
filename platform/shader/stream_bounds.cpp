/*
 * Keeps a mutex-guarded map from block start address to byte size, which registration fills and
 * TokensInBlock searches for the block around a pointer.
 */
#include "shader/stream_bounds.h"

#include <cstdint>
#include <map>
#include <mutex>

namespace sm1 {

namespace {

std::mutex& Lock()
{
    static std::mutex m;
    return m;
}

std::map<uintptr_t, size_t>& Blocks()
{
    static std::map<uintptr_t, size_t> blocks; // start -> size in bytes
    return blocks;
}

} // namespace

void RegisterStreamBlock(const void* begin, size_t bytes)
{
    std::lock_guard<std::mutex> hold(Lock());
    Blocks()[reinterpret_cast<uintptr_t>(begin)] = bytes;
}

void UnregisterStreamBlock(const void* begin)
{
    std::lock_guard<std::mutex> hold(Lock());
    Blocks().erase(reinterpret_cast<uintptr_t>(begin));
}

size_t TokensInBlock(const void* p, size_t unknown)
{
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    std::lock_guard<std::mutex> hold(Lock());
    const auto& blocks = Blocks();
    // upper_bound gives the first block starting past p, so the one before it is the candidate.
    // Ten bytes with p at offset 3 leave 7 / 4 = 1 token.
    auto it = blocks.upper_bound(at);
    if (it == blocks.begin())
        return unknown;
    --it;
    if (at - it->first > it->second)
        return unknown;
    return (it->second - (at - it->first)) / 4;
}

} // namespace sm1
