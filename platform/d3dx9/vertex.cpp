// Vertex declarations, FVF codes and element conversion.
#include "d3dx9/vertex.h"

#include "d3dx9/internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace d3dx {
namespace {

// Converts between packed vertex elements and floats, checks and measures vertex declarations, and
// translates FVF codes to declarations and back. ReadElement and WriteElement switch on the
// element type and share the half-float helpers, while DeclTypeSize supplies the byte sizes from
// which offsets and vertex sizes are built. The two FVF translators report a refusal as a message
// and success as null; the exported converters wrap them and turn the message into an HRESULT.
// FvfFromDeclarator runs DeclaratorFromFvf on its own guess, so changing the layout that one
// builds also changes what the other accepts. No state is kept between calls.
float HalfToFloat(uint16_t h)
{
    const uint32_t sign = (h >> 15) & 1, exp = (h >> 10) & 0x1F, mant = h & 0x3FF;
    float v;
    if (exp == 0)
        v = std::ldexp(float(mant), -24);
    else if (exp == 31)
        v = mant ? NAN : INFINITY;
    else
        v = std::ldexp(float(mant | 0x400), int(exp) - 25);
    return sign ? -v : v;
}

uint16_t FloatToHalf(float f)
{
    const uint16_t sign = std::signbit(f) ? 0x8000 : 0;
    f = std::fabs(f);
    if (std::isnan(f))
        return sign | 0x7E00;
    // The largest finite half is 65504 and the next step would be 65536, so 65520 is the midpoint
    // from which values round up to infinity.
    if (f >= 65520.0f)
        return sign | 0x7C00;
    // 2^-24 is the smallest subnormal half; magnitudes below it become zero with the sign kept.
    if (f < std::ldexp(1.0f, -24))
        return sign;
    int e;
    const float m = std::frexp(f, &e); // f = m * 2^e, m in [0.5, 1)
    // frexp gives m >= 0.5, so e < -13 means f < 2^-14, the smallest normal half. Subnormals count
    // in units of 2^-24. A value that rounds up to 1024 units yields 0x400, which is exactly the
    // bit pattern of 2^-14, so no carry handling is needed.
    if (e < -13)
        return sign | uint16_t(std::lround(std::ldexp(f, 24))); // subnormal
    // m * 2^11 lies in 1024 to 2048. Rounding can reach 2048 (0x800), one bit too many, so the
    // next step halves it and raises the exponent instead.
    uint32_t mant = uint32_t(std::lround(std::ldexp(m, 11)));   // 11 bits with the leading 1
    if (mant == 0x800)
        mant >>= 1, ++e;
    if (e + 14 >= 31)
        return sign | 0x7C00;
    // The leading 1 is implied and masked off. Example: 1.0 is 0.5 * 2^1, so mant is 1024, the
    // exponent field is 1 + 14 = 15 and the result is 0x3C00.
    return sign | uint16_t((uint32_t(e + 14) << 10) | (mant & 0x3FF));
}

// NaN is turned into 0 first, because the callers pass the result to lround and cast it to an
// integer, which has no meaningful result for NaN.
float Clamp(float v, float lo, float hi) { return std::isnan(v) ? 0.0f : std::min(hi, std::max(lo, v)); }

} // namespace

UINT DeclTypeSize(BYTE type)
{
    // Indexed by the D3DDECLTYPE value, so the order must follow that enumeration from FLOAT1 to
    // FLOAT16_4. D3DDECLTYPE_UNUSED comes right after the last entry and therefore gives 0.
    static const UINT sizes[] = {4, 8, 12, 16, 4, 4, 4, 8, 4, 4, 8, 4, 8, 4, 4, 4, 8};
    return type < sizeof sizes / sizeof sizes[0] ? sizes[type] : 0;
}

void ReadElement(BYTE type, const uint8_t* p, float out[4])
{
    // Defaults for components the type does not store. An unknown type leaves them all in place
    // and reads as (0, 0, 0, 1).
    out[0] = out[1] = out[2] = 0.0f;
    out[3] = 1.0f;
    auto f = [&](int i) {
        float v;
        std::memcpy(&v, p + 4 * i, 4);
        return v;
    };
    auto s16 = [&](int i) {
        int16_t v;
        std::memcpy(&v, p + 2 * i, 2);
        return v;
    };
    auto u16 = [&](int i) {
        uint16_t v;
        std::memcpy(&v, p + 2 * i, 2);
        return v;
    };
    uint32_t d;
    // Four bytes are read whatever the type; every type in the size table takes at least four, so
    // this stays inside the element. memcpy is used here and in the lambdas because p need not be
    // aligned.
    std::memcpy(&d, p, 4);
    switch (type) {
    case D3DDECLTYPE_FLOAT4:
        out[3] = f(3);
        [[fallthrough]];
    case D3DDECLTYPE_FLOAT3:
        out[2] = f(2);
        [[fallthrough]];
    case D3DDECLTYPE_FLOAT2:
        out[1] = f(1);
        [[fallthrough]];
    case D3DDECLTYPE_FLOAT1:
        out[0] = f(0);
        break;
    case D3DDECLTYPE_D3DCOLOR: // 0xAARRGGBB reads as (r, g, b, a)
        out[0] = ((d >> 16) & 0xFF) / 255.0f, out[1] = ((d >> 8) & 0xFF) / 255.0f, out[2] = (d & 0xFF) / 255.0f;
        out[3] = (d >> 24) / 255.0f;
        break;
    case D3DDECLTYPE_UBYTE4:
        for (int i = 0; i < 4; ++i)
            out[i] = p[i];
        break;
    case D3DDECLTYPE_UBYTE4N:
        for (int i = 0; i < 4; ++i)
            out[i] = p[i] / 255.0f;
        break;
    case D3DDECLTYPE_SHORT4:
        out[2] = s16(2), out[3] = s16(3);
        [[fallthrough]];
    case D3DDECLTYPE_SHORT2:
        out[0] = s16(0), out[1] = s16(1);
        break;
    case D3DDECLTYPE_SHORT4N:
        // Dividing by 32767 maps -32768 to slightly below -1, hence the lower bound; -32768 and
        // -32767 both read as -1.
        out[2] = std::max(-1.0f, s16(2) / 32767.0f), out[3] = std::max(-1.0f, s16(3) / 32767.0f);
        [[fallthrough]];
    case D3DDECLTYPE_SHORT2N:
        out[0] = std::max(-1.0f, s16(0) / 32767.0f), out[1] = std::max(-1.0f, s16(1) / 32767.0f);
        break;
    case D3DDECLTYPE_USHORT4N:
        out[2] = u16(2) / 65535.0f, out[3] = u16(3) / 65535.0f;
        [[fallthrough]];
    case D3DDECLTYPE_USHORT2N:
        out[0] = u16(0) / 65535.0f, out[1] = u16(1) / 65535.0f;
        break;
    case D3DDECLTYPE_UDEC3:
        // The three 10-bit fields are unsigned and not normalised, so each component is 0 to 1023.
        // The top two bits are ignored.
        out[0] = float(d & 0x3FF), out[1] = float((d >> 10) & 0x3FF), out[2] = float((d >> 20) & 0x3FF);
        break;
    case D3DDECLTYPE_DEC3N:
        for (int i = 0; i < 3; ++i) {
            int v = int((d >> (10 * i)) & 0x3FF);
            // Sign-extends the 10-bit field: 0x201 is 513, becomes 513 - 1024 = -511 and reads as
            // -1. The field 0x200 gives -512, which the bound below also turns into -1.
            if (v & 0x200)
                v -= 0x400;
            out[i] = std::max(-1.0f, v / 511.0f);
        }
        break;
    case D3DDECLTYPE_FLOAT16_4:
        out[2] = HalfToFloat(u16(2)), out[3] = HalfToFloat(u16(3));
        [[fallthrough]];
    case D3DDECLTYPE_FLOAT16_2:
        out[0] = HalfToFloat(u16(0)), out[1] = HalfToFloat(u16(1));
        break;
    default:
        break;
    }
}

// The inverse of ReadElement, clamping to the range of integer types instead of wrapping. The
// cases that pack into d break to the final memcpy; the others write their bytes directly and
// return. Components the type does not store are ignored, and an unknown type writes nothing.
void WriteElement(BYTE type, const float in[4], uint8_t* p)
{
    auto f = [&](int i) { std::memcpy(p + 4 * i, &in[i], 4); };
    auto s16 = [&](int i, float v) {
        const int16_t s = int16_t(std::lround(Clamp(v, -32768, 32767)));
        std::memcpy(p + 2 * i, &s, 2);
    };
    auto u16 = [&](int i, float v) {
        const uint16_t s = uint16_t(std::lround(Clamp(v, 0, 65535)));
        std::memcpy(p + 2 * i, &s, 2);
    };
    auto h16 = [&](int i) {
        const uint16_t s = FloatToHalf(in[i]);
        std::memcpy(p + 2 * i, &s, 2);
    };
    uint32_t d = 0;
    switch (type) {
    case D3DDECLTYPE_FLOAT4:
        f(3);
        [[fallthrough]];
    case D3DDECLTYPE_FLOAT3:
        f(2);
        [[fallthrough]];
    case D3DDECLTYPE_FLOAT2:
        f(1);
        [[fallthrough]];
    case D3DDECLTYPE_FLOAT1:
        f(0);
        return;
    case D3DDECLTYPE_D3DCOLOR:
        // Packs (r, g, b, a) back into 0xAARRGGBB. Rounding rather than truncating lets a byte
        // survive a read and write; 0.5 becomes lround(127.5) = 128.
        d = (uint32_t(std::lround(Clamp(in[3], 0, 1) * 255)) << 24) |
            (uint32_t(std::lround(Clamp(in[0], 0, 1) * 255)) << 16) |
            (uint32_t(std::lround(Clamp(in[1], 0, 1) * 255)) << 8) | uint32_t(std::lround(Clamp(in[2], 0, 1) * 255));
        break;
    case D3DDECLTYPE_UBYTE4:
        for (int i = 0; i < 4; ++i)
            p[i] = uint8_t(std::lround(Clamp(in[i], 0, 255)));
        return;
    case D3DDECLTYPE_UBYTE4N:
        for (int i = 0; i < 4; ++i)
            p[i] = uint8_t(std::lround(Clamp(in[i], 0, 1) * 255));
        return;
    case D3DDECLTYPE_SHORT4:
        s16(2, in[2]), s16(3, in[3]);
        [[fallthrough]];
    case D3DDECLTYPE_SHORT2:
        s16(0, in[0]), s16(1, in[1]);
        return;
    case D3DDECLTYPE_SHORT4N:
        // -1 is written as -32767, so the positive and negative ranges are symmetric and -32768 is
        // not produced.
        s16(2, Clamp(in[2], -1, 1) * 32767), s16(3, Clamp(in[3], -1, 1) * 32767);
        [[fallthrough]];
    case D3DDECLTYPE_SHORT2N:
        s16(0, Clamp(in[0], -1, 1) * 32767), s16(1, Clamp(in[1], -1, 1) * 32767);
        return;
    case D3DDECLTYPE_USHORT4N:
        u16(2, Clamp(in[2], 0, 1) * 65535), u16(3, Clamp(in[3], 0, 1) * 65535);
        [[fallthrough]];
    case D3DDECLTYPE_USHORT2N:
        u16(0, Clamp(in[0], 0, 1) * 65535), u16(1, Clamp(in[1], 0, 1) * 65535);
        return;
    case D3DDECLTYPE_UDEC3:
        for (int i = 0; i < 3; ++i)
            d |= (uint32_t(std::lround(Clamp(in[i], 0, 1023))) & 0x3FF) << (10 * i);
        break;
    case D3DDECLTYPE_DEC3N:
        // The mask cuts the two's complement value to its 10-bit field: -1 gives -511, stored as
        // 0x201. Without it the sign bits would spill into the fields above.
        for (int i = 0; i < 3; ++i)
            d |= (uint32_t(std::lround(Clamp(in[i], -1, 1) * 511)) & 0x3FF) << (10 * i);
        break;
    case D3DDECLTYPE_FLOAT16_4:
        h16(2), h16(3);
        [[fallthrough]];
    case D3DDECLTYPE_FLOAT16_2:
        h16(0), h16(1);
        return;
    default:
        return;
    }
    std::memcpy(p, &d, 4);
}

// The caller must pass an empty why, since a non-empty one is the sign of a fault inside the loop.
// count is set only on success, whereas vertexSize may hold a partial result after a failure. A
// declaration with just the end marker passes with 0 elements and size 0.
bool ValidateDecl(const D3DVERTEXELEMENT9* decl, UINT& count, UINT& vertexSize, std::string& why)
{
    count = vertexSize = 0;
    if (!decl) {
        why = "no declaration";
        return false;
    }
    for (UINT i = 0; i < MAX_FVF_DECL_SIZE; ++i) {
        const D3DVERTEXELEMENT9& e = decl[i];
        if (e.Stream == 0xFF) {
            count = i;
            return true;
        }
        const UINT size = DeclTypeSize(e.Type);
        if (e.Stream != 0)
            why = "a mesh has one stream (0)";
        else if (!size)
            why = "unknown element type";
        else if (e.Usage > MAXD3DDECLUSAGE || e.UsageIndex > MAXD3DDECLUSAGEINDEX)
            why = "unknown element usage";
        else if (e.Method > MAXD3DDECLMETHOD)
            why = "unknown element method";
        // Compares with the earlier elements only, and only while no other fault is found, so the
        // first message is kept.
        for (UINT j = 0; j < i && why.empty(); ++j)
            if (decl[j].Usage == e.Usage && decl[j].UsageIndex == e.UsageIndex)
                why = "an element usage appears twice";
        if (!why.empty())
            return false;
        // The size is the furthest end of an element, not the sum of sizes: elements may come in
        // any offset order, and gaps between them count. A FLOAT3 at 0 and a D3DCOLOR at 16 give
        // 20.
        vertexSize = std::max<UINT>(vertexSize, e.Offset + size);
    }
    why = "the declaration has no end marker";
    return false;
}

// decl must not be null. The search stops at the end marker or after MAX_FVF_DECL_SIZE entries,
// and the pointer returned points into decl, so it lives no longer than that array.
const D3DVERTEXELEMENT9* FindElement(const D3DVERTEXELEMENT9* decl, BYTE usage, BYTE index)
{
    for (UINT i = 0; i < MAX_FVF_DECL_SIZE && decl[i].Stream != 0xFF; ++i)
        if (decl[i].Usage == usage && decl[i].UsageIndex == index)
            return &decl[i];
    return nullptr;
}

} // namespace d3dx

UINT WINAPI D3DXGetDeclLength(const D3DVERTEXELEMENT9* pDecl)
{
    if (!pDecl)
        return 0;
    UINT n = 0;
    // The bound is tested before the entry is read. Without an end marker the result is
    // MAX_FVF_DECL_SIZE itself, which no properly ended declaration of that capacity can reach.
    while (n < MAX_FVF_DECL_SIZE && pDecl[n].Stream != 0xFF)
        ++n;
    return n;
}

UINT WINAPI D3DXGetDeclVertexSize(const D3DVERTEXELEMENT9* pDecl, DWORD Stream)
{
    if (!pDecl)
        return 0;
    UINT size = 0;
    // Takes the furthest element end within the one stream. A stream that no element uses gives 0.
    for (UINT i = 0; i < MAX_FVF_DECL_SIZE && pDecl[i].Stream != 0xFF; ++i)
        if (pDecl[i].Stream == Stream)
            size = std::max<UINT>(size, pDecl[i].Offset + d3dx::DeclTypeSize(pDecl[i].Type));
    return size;
}

namespace d3dx {

// Appends elements in the fixed FVF order: position, blend weights and indices, normal, point
// size, colours, texture coordinates. At most 15 elements and the end marker are written. On a
// refusal the array may hold some elements without an end marker, so it must not be used then.
const char* DeclaratorFromFvf(DWORD FVF, D3DVERTEXELEMENT9 pDeclarator[MAX_FVF_DECL_SIZE])
{
    // The upper 16 bits all count as known because they hold a two-bit size code for each of the
    // eight texture coordinate sets.
    const DWORD known = D3DFVF_POSITION_MASK | D3DFVF_NORMAL | D3DFVF_PSIZE | D3DFVF_DIFFUSE | D3DFVF_SPECULAR |
                        D3DFVF_TEXCOUNT_MASK | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR | 0xFFFF0000u;
    if (FVF & ~known)
        return "unknown flags";
    UINT n = 0;
    WORD offset = 0;
    // Each element starts where the previous one ended, so the layout is tightly packed and the
    // order of the calls fixes the offsets.
    auto add = [&](BYTE type, BYTE usage, BYTE index) {
        pDeclarator[n++] = {0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index};
        offset = WORD(offset + d3dx::DeclTypeSize(type));
    };
    const DWORD pos = FVF & D3DFVF_POSITION_MASK;
    switch (pos) {
    case 0:
        break;
    case D3DFVF_XYZ:
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0);
        break;
    case D3DFVF_XYZW:
        add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION, 0);
        break;
    case D3DFVF_XYZRHW:
        add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0);
        break;
    case D3DFVF_XYZB1:
    case D3DFVF_XYZB2:
    case D3DFVF_XYZB3:
    case D3DFVF_XYZB4:
    case D3DFVF_XYZB5: {
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0);
        // The XYZB codes are 2 apart, so XYZB3 gives 3. With a LASTBETA flag the last beta holds
        // the packed indices, leaving 2 weights as one FLOAT2. XYZB5 fits only with such a flag,
        // since no element type holds 5 floats; XYZB1 with a flag has indices alone.
        int betas = int((pos - D3DFVF_XYZB1) / 2 + 1);
        const bool lastIndices = FVF & (D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR);
        if (lastIndices)
            --betas;
        if (betas > 4)
            return "more than 4 blend weights";
        if (betas > 0)
            add(BYTE(D3DDECLTYPE_FLOAT1 + betas - 1), D3DDECLUSAGE_BLENDWEIGHT, 0);
        if (lastIndices)
            add((FVF & D3DFVF_LASTBETA_UBYTE4) ? D3DDECLTYPE_UBYTE4 : D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_BLENDINDICES,
                0);
        break;
    }
    default:
        return "unknown position type";
    }
    if (FVF & D3DFVF_NORMAL)
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0);
    if (FVF & D3DFVF_PSIZE)
        add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0);
    if (FVF & D3DFVF_DIFFUSE)
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0);
    if (FVF & D3DFVF_SPECULAR)
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1);
    const DWORD tex = (FVF & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    if (tex > 8)
        return "more than 8 texture coordinate sets";
    for (DWORD i = 0; i < tex; ++i) {
        // Ordered by the FVF size code, which does not follow the number of floats: code 0 is two
        // floats, 1 is three, 2 is four and 3 is one. A set with no size bits given is therefore a
        // FLOAT2.
        static const BYTE types[4] = {D3DDECLTYPE_FLOAT2, D3DDECLTYPE_FLOAT3, D3DDECLTYPE_FLOAT4, D3DDECLTYPE_FLOAT1};
        add(types[(FVF >> (16 + 2 * i)) & 3], D3DDECLUSAGE_TEXCOORD, BYTE(i));
    }
    pDeclarator[n] = D3DDECL_END();
    return nullptr;
}

const char* FvfFromDeclarator(const D3DVERTEXELEMENT9* pDeclarator, DWORD* pFVF)
{
    *pFVF = 0;
    // Build the FVF the elements suggest, then accept it only if it describes them exactly.
    DWORD fvf = 0;
    const UINT n = D3DXGetDeclLength(pDeclarator);
    DWORD texCount = 0;
    int weights = 0;
    for (UINT i = 0; i < n; ++i) {
        const D3DVERTEXELEMENT9& e = pDeclarator[i];
        switch (e.Usage) {
        case D3DDECLUSAGE_POSITION:
            fvf |= e.Type == D3DDECLTYPE_FLOAT4 ? D3DFVF_XYZW : D3DFVF_XYZ;
            break;
        case D3DDECLUSAGE_POSITIONT:
            fvf |= D3DFVF_XYZRHW;
            break;
        case D3DDECLUSAGE_BLENDWEIGHT:
            // Relies on FLOAT1 to FLOAT4 being consecutive, so FLOAT3 adds 3. Other types give a
            // wrong number here, which the limit or the comparison below refuses.
            weights += int(e.Type - D3DDECLTYPE_FLOAT1 + 1);
            break;
        case D3DDECLUSAGE_BLENDINDICES:
            ++weights;
            fvf |= e.Type == D3DDECLTYPE_UBYTE4 ? D3DFVF_LASTBETA_UBYTE4 : D3DFVF_LASTBETA_D3DCOLOR;
            break;
        case D3DDECLUSAGE_NORMAL:
            fvf |= D3DFVF_NORMAL;
            break;
        case D3DDECLUSAGE_PSIZE:
            fvf |= D3DFVF_PSIZE;
            break;
        case D3DDECLUSAGE_COLOR:
            fvf |= e.UsageIndex == 0 ? D3DFVF_DIFFUSE : D3DFVF_SPECULAR;
            break;
        case D3DDECLUSAGE_TEXCOORD: {
            if (e.UsageIndex >= 8)
                return "a texture coordinate set above 7";
            // An FVF can only say how many sets there are, counted from 0. A declaration with only
            // set 1 yields a count of 2, and the comparison then refuses it because the rebuilt
            // one also has set 0.
            texCount = std::max<DWORD>(texCount, e.UsageIndex + 1u);
            static const DWORD codes[4] = {D3DFVF_TEXTUREFORMAT1, D3DFVF_TEXTUREFORMAT2, D3DFVF_TEXTUREFORMAT3,
                                           D3DFVF_TEXTUREFORMAT4};
            // Must come before the lookup below, as codes has entries for the four float types
            // only.
            if (e.Type > D3DDECLTYPE_FLOAT4)
                return "texture coordinates of a type other than FLOAT1 to FLOAT4";
            fvf |= codes[e.Type] << (16 + 2 * e.UsageIndex);
            break;
        }
        default:
            return "a usage that no FVF code describes";
        }
    }
    // Weights are folded in after the loop because the position and blend elements may come in any
    // order. The indices count as one more beta: FLOAT3 weights and UBYTE4 indices make 4, so the
    // position code becomes XYZB4.
    if (weights > 0) {
        if ((fvf & D3DFVF_POSITION_MASK) != D3DFVF_XYZ || weights > 5)
            return "blend weights without a FLOAT3 position, or more than 5";
        fvf = (fvf & ~D3DFVF_POSITION_MASK) | DWORD(D3DFVF_XYZB1 + 2 * (weights - 1));
    }
    fvf |= texCount << D3DFVF_TEXCOUNT_SHIFT;
    D3DVERTEXELEMENT9 check[MAX_FVF_DECL_SIZE];
    // The equal lengths must be established before memcmp, which reads n + 1 entries from both
    // arrays. Comparing the end marker too means that its unused fields must match D3DDECL_END. An
    // empty declaration passes and gives FVF 0, so only the returned pointer tells success from
    // refusal.
    if (DeclaratorFromFvf(fvf, check) || D3DXGetDeclLength(check) != n ||
        std::memcmp(check, pDeclarator, sizeof(D3DVERTEXELEMENT9) * (n + 1)) != 0)
        return "the elements' types, order or offsets are not those of an FVF code";
    *pFVF = fvf;
    return nullptr;
}

} // namespace d3dx

HRESULT WINAPI D3DXDeclaratorFromFVF(DWORD FVF, D3DVERTEXELEMENT9 pDeclarator[MAX_FVF_DECL_SIZE])
{
    if (!pDeclarator)
        return d3dx::Refuse("D3DXDeclaratorFromFVF", "pDeclarator is null");
    if (const char* fault = d3dx::DeclaratorFromFvf(FVF, pDeclarator))
        return d3dx::Refuse("D3DXDeclaratorFromFVF", "FVF 0x%X: %s", FVF, fault);
    return S_OK;
}

HRESULT WINAPI D3DXFVFFromDeclarator(const D3DVERTEXELEMENT9* pDeclarator, DWORD* pFVF)
{
    if (!pDeclarator || !pFVF)
        return d3dx::Refuse("D3DXFVFFromDeclarator", "%s is null", pDeclarator ? "pFVF" : "pDeclarator");
    if (const char* fault = d3dx::FvfFromDeclarator(pDeclarator, pFVF))
        return d3dx::Refuse("D3DXFVFFromDeclarator", "%s", fault);
    return S_OK;
}

UINT WINAPI D3DXGetFVFVertexSize(DWORD FVF)
{
    D3DVERTEXELEMENT9 decl[MAX_FVF_DECL_SIZE];
    // A refused code gives 0. Example: XYZ, NORMAL and one default texture set take 12 + 12 + 8 =
    // 32 bytes.
    return d3dx::DeclaratorFromFvf(FVF, decl) ? 0 : D3DXGetDeclVertexSize(decl, 0);
}
