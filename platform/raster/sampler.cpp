// Texture sampling: addressing, point and linear filtering, mip selection from the derivatives of
// each 2 x 2 quad, cube maps by direction.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "raster/internal.h"

namespace raster {
namespace {

inline int Address(int i, int n, int mode, bool& outside)
{
    switch (mode) {
    case D3DTADDRESS_WRAP:
    default:
        i %= n;
        return i < 0 ? i + n : i;
    case D3DTADDRESS_MIRROR: {
        int period = 2 * n;
        i %= period;
        if (i < 0)
            i += period;
        return i >= n ? period - 1 - i : i;
    }
    case D3DTADDRESS_CLAMP:
        return i < 0 ? 0 : i >= n ? n - 1 : i;
    case D3DTADDRESS_BORDER:
        if (i < 0 || i >= n) {
            outside = true;
            return 0;
        }
        return i;
    case D3DTADDRESS_MIRRORONCE:
        if (i < 0)
            i = -i - 1;
        return i >= n ? n - 1 : i;
    }
}

inline int FloorInt(float f)
{
    // Keeps huge coordinates inside int range; addressing folds them anyway.
    f = std::min(std::max(f, -1073741824.0f), 1073741824.0f);
    return int(std::floor(f));
}

struct Texel {
    float c[4];   // r, g, b, a
};

inline void Decode(uint32_t t, bool isSigned, float* c)
{
    if (!isSigned) {
        const float k = 1.0f / 255.0f;
        c[0] = float((t >> 16) & 255) * k;
        c[1] = float((t >> 8) & 255) * k;
        c[2] = float(t & 255) * k;
        c[3] = float(t >> 24) * k;
    } else {
        const float k = 1.0f / 127.0f;
        c[0] = std::max(-1.0f, float(int8_t((t >> 16) & 255)) * k);
        c[1] = std::max(-1.0f, float(int8_t((t >> 8) & 255)) * k);
        c[2] = std::max(-1.0f, float(int8_t(t & 255)) * k);
        c[3] = std::max(-1.0f, float(int8_t(t >> 24)) * k);
    }
}

inline void Fetch(const SamplerSetup& s, const TextureLevel& l, int x, int y, float* c)
{
    bool outside = false;
    x = Address(x, l.width, s.addressU, outside);
    y = Address(y, l.height, s.addressV, outside);
    if (outside) {
        std::memcpy(c, s.border, sizeof(float) * 4);
        return;
    }
    Decode(l.texels[size_t(y) * l.width + x], s.view->signedTexels, c);
}

inline void SampleLevel(const SamplerSetup& s, const TextureLevel& l, int filter, float u, float v, float* out)
{
    if (filter != D3DTEXF_LINEAR) {
        Fetch(s, l, FloorInt(u * float(l.width)), FloorInt(v * float(l.height)), out);
        return;
    }
    float fx = u * float(l.width) - 0.5f, fy = v * float(l.height) - 0.5f;
    int x0 = FloorInt(fx), y0 = FloorInt(fy);
    float ax = fx - float(x0), ay = fy - float(y0);
    float c00[4], c10[4], c01[4], c11[4];
    Fetch(s, l, x0, y0, c00);
    Fetch(s, l, x0 + 1, y0, c10);
    Fetch(s, l, x0, y0 + 1, c01);
    Fetch(s, l, x0 + 1, y0 + 1, c11);
    for (int k = 0; k < 4; ++k) {
        float top = c00[k] + (c10[k] - c00[k]) * ax;
        float bottom = c01[k] + (c11[k] - c01[k]) * ax;
        out[k] = top + (bottom - top) * ay;
    }
}

// Cube map face and face coordinates of a direction.
inline int CubeFace(float x, float y, float z, float& s, float& t)
{
    float ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    float sc, tc, ma;
    int face;
    if (ax >= ay && ax >= az) {
        ma = ax;
        face = x >= 0 ? 0 : 1;
        sc = x >= 0 ? -z : z;
        tc = -y;
    } else if (ay >= az) {
        ma = ay;
        face = y >= 0 ? 2 : 3;
        sc = x;
        tc = y >= 0 ? z : -z;
    } else {
        ma = az;
        face = z >= 0 ? 4 : 5;
        sc = z >= 0 ? x : -x;
        tc = -y;
    }
    if (ma == 0.0f) {
        s = t = 0.5f;
        return 4;
    }
    s = (sc / ma + 1.0f) * 0.5f;
    t = (tc / ma + 1.0f) * 0.5f;
    return face;
}

} // namespace

void PrepareSampler(SamplerSetup& s, const TextureView* view, const DWORD* ss)
{
    s.view = view;
    s.addressU = int(ss[D3DSAMP_ADDRESSU]);
    s.addressV = int(ss[D3DSAMP_ADDRESSV]);
    s.addressW = int(ss[D3DSAMP_ADDRESSW]);
    s.magFilter = int(ss[D3DSAMP_MAGFILTER]);
    s.minFilter = int(ss[D3DSAMP_MINFILTER]);
    s.mipFilter = int(ss[D3DSAMP_MIPFILTER]);
    float bias;
    std::memcpy(&bias, &ss[D3DSAMP_MIPMAPLODBIAS], 4);
    s.lodBias = std::isfinite(bias) ? bias : 0.0f;
    s.maxMipLevel = view && view->levels > 0 ? int(std::min<DWORD>(ss[D3DSAMP_MAXMIPLEVEL], DWORD(view->levels - 1))) : 0;
    DWORD b = ss[D3DSAMP_BORDERCOLOR];
    s.border[0] = float((b >> 16) & 255) / 255.0f;
    s.border[1] = float((b >> 8) & 255) / 255.0f;
    s.border[2] = float(b & 255) / 255.0f;
    s.border[3] = float(b >> 24) / 255.0f;
}

void SampleQuads(const void* ctx, int n, const float* u, const float* v, const float* w, float* r, float* g, float* b,
                 float* a)
{
    const SamplerSetup& s = *static_cast<const SamplerSetup*>(ctx);
    const TextureView& view = *s.view;
    float su[kPixelLanes], sv[kPixelLanes];
    int face[kPixelLanes];
    if (view.cube) {
        for (int i = 0; i < n; ++i)
            face[i] = CubeFace(u[i], v[i], w[i], su[i], sv[i]);
        u = su;
        v = sv;
    }
    const int base = s.maxMipLevel;
    for (int q = 0; q < n; q += 4) {
        const TextureLevel& l0 = view.level[view.cube ? face[q] : 0][base];
        float dudx = (u[q + 1] - u[q]) * float(l0.width), dvdx = (v[q + 1] - v[q]) * float(l0.height);
        float dudy = (u[q + 2] - u[q]) * float(l0.width), dvdy = (v[q + 2] - v[q]) * float(l0.height);
        float rho2 = std::max(dudx * dudx + dvdx * dvdx, dudy * dudy + dvdy * dvdy);
        float lod = (rho2 > 0.0f ? 0.5f * std::log2(rho2) : -100.0f) + s.lodBias;
        if (!std::isfinite(lod))
            lod = 0.0f;
        int filter = lod > 0.0f ? s.minFilter : s.magFilter;
        int levelA = base, levelB = base;
        float blend = 0.0f;
        int last = view.levels - 1;
        if (s.mipFilter == D3DTEXF_POINT && lod > 0.0f) {
            levelA = std::min(last, base + int(std::floor(lod + 0.5f)));
        } else if (s.mipFilter == D3DTEXF_LINEAR && lod > 0.0f) {
            int l = int(std::floor(lod));
            blend = lod - float(l);
            levelA = std::min(last, base + l);
            levelB = std::min(last, levelA + 1);
            if (levelB == levelA)
                blend = 0.0f;
        }
        for (int i = q; i < q + 4; ++i) {
            int f = view.cube ? face[i] : 0;
            float c[4];
            SampleLevel(s, view.level[f][levelA], filter, u[i], v[i], c);
            if (blend > 0.0f) {
                float d[4];
                SampleLevel(s, view.level[f][levelB], filter, u[i], v[i], d);
                for (int k = 0; k < 4; ++k)
                    c[k] += (d[k] - c[k]) * blend;
            }
            r[i] = c[0];
            g[i] = c[1];
            b[i] = c[2];
            a[i] = c[3];
        }
    }
}

} // namespace raster
