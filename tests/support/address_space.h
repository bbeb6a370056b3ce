// A limit on the address space of the test process, for tests of the out-of-memory paths (run them
// in a child process: the limit stays until it is lifted).
#pragma once

#include <cstddef>
#include <cstdio>

#include <sys/resource.h>
#include <unistd.h>

namespace address_space {

// Whether operator new throws std::bad_alloc when memory runs out: AddressSanitizer ends the
// process instead, so tests of what a thrown bad_alloc gives are skipped under it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kNewThrows = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kNewThrows = false;
#else
constexpr bool kNewThrows = true;
#endif
#else
constexpr bool kNewThrows = true;
#endif

inline size_t InUse()
{
    FILE* f = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (f) {
        if (std::fscanf(f, "%lu", &pages) != 1)
            pages = 0;
        std::fclose(f);
    }
    return (size_t)pages * (size_t)sysconf(_SC_PAGESIZE);
}

// Lets the process map at most `room` more bytes (0: no limit again).
inline void Limit(size_t room)
{
    rlimit limit;
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = room ? InUse() + room : limit.rlim_max;
    setrlimit(RLIMIT_AS, &limit);
}

} // namespace address_space
