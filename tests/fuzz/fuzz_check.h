// Shared by the fuzz targets: a check that stays on in every build (a failed one is a finding), and
// a reader of the bytes that follow an input's own data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#define FUZZ_CHECK(cond)                                                                  \
    do {                                                                                  \
        if (!(cond)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                 \
        }                                                                                 \
    } while (0)

namespace fuzz {

// Hands out the bytes of [data, data + size) in order, then zeros.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
    bool Empty() const { return p_ >= end_; }
    uint8_t U8() { return p_ < end_ ? *p_++ : 0; }
    uint32_t U32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(U8()) << (8 * i);
        return v;
    }
    // Any float bit pattern, NaN and infinities included.
    float RawFloat()
    {
        const uint32_t v = U32();
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    }
    // A float in [lo, hi].
    float Float(float lo, float hi) { return lo + (hi - lo) * float(U8()) / 255.0f; }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

} // namespace fuzz
