/*
 * Supplies the default device state, decides which state numbers are valid, and builds the masks
 * that say what a state block covers. One table gives both the render state defaults and the set
 * of known render states, so a row added there is accepted by IsRenderState, receives its default
 * and joins the full mask at once. SetDefaultStates fills a whole DeviceState, while the Mask
 * functions work on a StateMask alone and read no state values. The known set is built on first
 * use and only read afterwards.
 */
#include "d3d9/states.h"

#include <cstring>

namespace d3d9 {
namespace {

DWORD F(float f)
{
    DWORD d;
    std::memcpy(&d, &f, 4);
    return d;
}

// One row of the default table. The state number is used directly as an index into
// DeviceState::renderStates and into the known set, so it must be below kRenderStates.
struct StateDefault {
    D3DRENDERSTATETYPE state;
    // Float states are kept as the bits of the float, not as a converted integer: 1.0f is
    // 0x3F800000.
    DWORD value;
};

// Every render state the device knows, with its default (D3DRS_ZENABLE depends on the device).
const StateDefault kRenderStateDefaults[] = {
    {D3DRS_ZENABLE, D3DZB_FALSE},
    {D3DRS_FILLMODE, D3DFILL_SOLID},
    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
    {D3DRS_ZWRITEENABLE, TRUE},
    {D3DRS_ALPHATESTENABLE, FALSE},
    {D3DRS_LASTPIXEL, TRUE},
    {D3DRS_SRCBLEND, D3DBLEND_ONE},
    {D3DRS_DESTBLEND, D3DBLEND_ZERO},
    {D3DRS_CULLMODE, D3DCULL_CCW},
    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
    {D3DRS_ALPHAREF, 0},
    {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
    {D3DRS_DITHERENABLE, FALSE},
    {D3DRS_ALPHABLENDENABLE, FALSE},
    {D3DRS_FOGENABLE, FALSE},
    {D3DRS_SPECULARENABLE, FALSE},
    {D3DRS_FOGCOLOR, 0},
    {D3DRS_FOGTABLEMODE, D3DFOG_NONE},
    {D3DRS_FOGSTART, 0},        // 0.0f
    {D3DRS_FOGEND, 0x3F800000}, // 1.0f
    {D3DRS_FOGDENSITY, 0x3F800000},
    {D3DRS_RANGEFOGENABLE, FALSE},
    {D3DRS_STENCILENABLE, FALSE},
    {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
    {D3DRS_STENCILREF, 0},
    {D3DRS_STENCILMASK, 0xFFFFFFFF},
    {D3DRS_STENCILWRITEMASK, 0xFFFFFFFF},
    {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
    {D3DRS_WRAP0, 0},
    {D3DRS_WRAP1, 0},
    {D3DRS_WRAP2, 0},
    {D3DRS_WRAP3, 0},
    {D3DRS_WRAP4, 0},
    {D3DRS_WRAP5, 0},
    {D3DRS_WRAP6, 0},
    {D3DRS_WRAP7, 0},
    {D3DRS_CLIPPING, TRUE},
    {D3DRS_LIGHTING, TRUE},
    {D3DRS_AMBIENT, 0},
    {D3DRS_FOGVERTEXMODE, D3DFOG_NONE},
    {D3DRS_COLORVERTEX, TRUE},
    {D3DRS_LOCALVIEWER, TRUE},
    {D3DRS_NORMALIZENORMALS, FALSE},
    {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
    {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2},
    {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL},
    {D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL},
    {D3DRS_VERTEXBLEND, D3DVBF_DISABLE},
    {D3DRS_CLIPPLANEENABLE, 0},
    {D3DRS_POINTSIZE, 0x3F800000},
    {D3DRS_POINTSIZE_MIN, 0x3F800000},
    {D3DRS_POINTSPRITEENABLE, FALSE},
    {D3DRS_POINTSCALEENABLE, FALSE},
    {D3DRS_POINTSCALE_A, 0x3F800000},
    {D3DRS_POINTSCALE_B, 0},
    {D3DRS_POINTSCALE_C, 0},
    {D3DRS_MULTISAMPLEANTIALIAS, TRUE},
    {D3DRS_MULTISAMPLEMASK, 0xFFFFFFFF},
    {D3DRS_PATCHEDGESTYLE, 0},
    {D3DRS_DEBUGMONITORTOKEN, 0},
    {D3DRS_POINTSIZE_MAX, 0x42800000}, // 64.0f
    {D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE},
    {D3DRS_COLORWRITEENABLE, 0x0000000F},
    {D3DRS_TWEENFACTOR, 0},
    {D3DRS_BLENDOP, D3DBLENDOP_ADD},
    {D3DRS_POSITIONDEGREE, 3}, // cubic
    {D3DRS_NORMALDEGREE, 1},   // linear
    {D3DRS_SCISSORTESTENABLE, FALSE},
    {D3DRS_SLOPESCALEDEPTHBIAS, 0},
    {D3DRS_ANTIALIASEDLINEENABLE, FALSE},
    {D3DRS_MINTESSELLATIONLEVEL, 0x3F800000},
    {D3DRS_MAXTESSELLATIONLEVEL, 0x3F800000},
    {D3DRS_ADAPTIVETESS_X, 0},
    {D3DRS_ADAPTIVETESS_Y, 0},
    {D3DRS_ADAPTIVETESS_Z, 0x3F800000},
    {D3DRS_ADAPTIVETESS_W, 0},
    {D3DRS_ENABLEADAPTIVETESSELLATION, FALSE},
    {D3DRS_TWOSIDEDSTENCILMODE, FALSE},
    {D3DRS_CCW_STENCILFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_CCW_STENCILZFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_CCW_STENCILPASS, D3DSTENCILOP_KEEP},
    {D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS},
    {D3DRS_COLORWRITEENABLE1, 0x0000000F},
    {D3DRS_COLORWRITEENABLE2, 0x0000000F},
    {D3DRS_COLORWRITEENABLE3, 0x0000000F},
    {D3DRS_BLENDFACTOR, 0xFFFFFFFF},
    {D3DRS_SRGBWRITEENABLE, 0},
    {D3DRS_DEPTHBIAS, 0},
    {D3DRS_WRAP8, 0},
    {D3DRS_WRAP9, 0},
    {D3DRS_WRAP10, 0},
    {D3DRS_WRAP11, 0},
    {D3DRS_WRAP12, 0},
    {D3DRS_WRAP13, 0},
    {D3DRS_WRAP14, 0},
    {D3DRS_WRAP15, 0},
    {D3DRS_SEPARATEALPHABLENDENABLE, FALSE},
    {D3DRS_SRCBLENDALPHA, D3DBLEND_ONE},
    {D3DRS_DESTBLENDALPHA, D3DBLEND_ZERO},
    {D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD},
};

// The table's state numbers as a bitset, which makes the validity check a single bit test instead
// of a search.
struct Known {
    std::bitset<kRenderStates> render;
    Known()
    {
        for (const StateDefault& d : kRenderStateDefaults)
            render.set(d.state);
    }
};
// A function-local static is initialised once, on the first call, even when several threads arrive
// together.
const Known& KnownStates()
{
    static const Known k;
    return k;
}

// Render states that belong to the pixel and to the vertex part of the pipeline (state blocks of
// type D3DSBT_PIXELSTATE and D3DSBT_VERTEXSTATE).
const D3DRENDERSTATETYPE kPixelRenderStates[] = {
    D3DRS_ZENABLE,
    D3DRS_FILLMODE,
    D3DRS_SHADEMODE,
    D3DRS_ZWRITEENABLE,
    D3DRS_ALPHATESTENABLE,
    D3DRS_LASTPIXEL,
    D3DRS_SRCBLEND,
    D3DRS_DESTBLEND,
    D3DRS_ZFUNC,
    D3DRS_ALPHAREF,
    D3DRS_ALPHAFUNC,
    D3DRS_DITHERENABLE,
    D3DRS_FOGSTART,
    D3DRS_FOGEND,
    D3DRS_FOGDENSITY,
    D3DRS_ALPHABLENDENABLE,
    D3DRS_DEPTHBIAS,
    D3DRS_STENCILENABLE,
    D3DRS_STENCILFAIL,
    D3DRS_STENCILZFAIL,
    D3DRS_STENCILPASS,
    D3DRS_STENCILFUNC,
    D3DRS_STENCILREF,
    D3DRS_STENCILMASK,
    D3DRS_STENCILWRITEMASK,
    D3DRS_TEXTUREFACTOR,
    D3DRS_WRAP0,
    D3DRS_WRAP1,
    D3DRS_WRAP2,
    D3DRS_WRAP3,
    D3DRS_WRAP4,
    D3DRS_WRAP5,
    D3DRS_WRAP6,
    D3DRS_WRAP7,
    D3DRS_WRAP8,
    D3DRS_WRAP9,
    D3DRS_WRAP10,
    D3DRS_WRAP11,
    D3DRS_WRAP12,
    D3DRS_WRAP13,
    D3DRS_WRAP14,
    D3DRS_WRAP15,
    D3DRS_COLORWRITEENABLE,
    D3DRS_BLENDOP,
    D3DRS_SCISSORTESTENABLE,
    D3DRS_SLOPESCALEDEPTHBIAS,
    D3DRS_ANTIALIASEDLINEENABLE,
    D3DRS_TWOSIDEDSTENCILMODE,
    D3DRS_CCW_STENCILFAIL,
    D3DRS_CCW_STENCILZFAIL,
    D3DRS_CCW_STENCILPASS,
    D3DRS_CCW_STENCILFUNC,
    D3DRS_COLORWRITEENABLE1,
    D3DRS_COLORWRITEENABLE2,
    D3DRS_COLORWRITEENABLE3,
    D3DRS_BLENDFACTOR,
    D3DRS_SRGBWRITEENABLE,
    D3DRS_SEPARATEALPHABLENDENABLE,
    D3DRS_SRCBLENDALPHA,
    D3DRS_DESTBLENDALPHA,
    D3DRS_BLENDOPALPHA,
};
// Fog start, end and density stand in both this list and the pixel one, so either kind of block
// covers them. A state moved between the lists changes what blocks of both types save and restore.
const D3DRENDERSTATETYPE kVertexRenderStates[] = {
    D3DRS_CULLMODE,
    D3DRS_FOGENABLE,
    D3DRS_FOGCOLOR,
    D3DRS_FOGTABLEMODE,
    D3DRS_FOGSTART,
    D3DRS_FOGEND,
    D3DRS_FOGDENSITY,
    D3DRS_RANGEFOGENABLE,
    D3DRS_AMBIENT,
    D3DRS_COLORVERTEX,
    D3DRS_FOGVERTEXMODE,
    D3DRS_CLIPPING,
    D3DRS_LIGHTING,
    D3DRS_NORMALIZENORMALS,
    D3DRS_LOCALVIEWER,
    D3DRS_EMISSIVEMATERIALSOURCE,
    D3DRS_AMBIENTMATERIALSOURCE,
    D3DRS_DIFFUSEMATERIALSOURCE,
    D3DRS_SPECULARMATERIALSOURCE,
    D3DRS_VERTEXBLEND,
    D3DRS_CLIPPLANEENABLE,
    D3DRS_POINTSIZE,
    D3DRS_POINTSIZE_MIN,
    D3DRS_POINTSPRITEENABLE,
    D3DRS_POINTSCALEENABLE,
    D3DRS_POINTSCALE_A,
    D3DRS_POINTSCALE_B,
    D3DRS_POINTSCALE_C,
    D3DRS_MULTISAMPLEANTIALIAS,
    D3DRS_MULTISAMPLEMASK,
    D3DRS_PATCHEDGESTYLE,
    D3DRS_POINTSIZE_MAX,
    D3DRS_INDEXEDVERTEXBLENDENABLE,
    D3DRS_TWEENFACTOR,
    D3DRS_POSITIONDEGREE,
    D3DRS_NORMALDEGREE,
    D3DRS_MINTESSELLATIONLEVEL,
    D3DRS_MAXTESSELLATIONLEVEL,
    D3DRS_ADAPTIVETESS_X,
    D3DRS_ADAPTIVETESS_Y,
    D3DRS_ADAPTIVETESS_Z,
    D3DRS_ADAPTIVETESS_W,
    D3DRS_ENABLEADAPTIVETESSELLATION,
};

// Clears all sixteen floats first, so only the diagonal needs setting.
void Identity(D3DMATRIX& m)
{
    std::memset(&m, 0, sizeof m);
    m._11 = m._22 = m._33 = m._44 = 1.0f;
}

} // namespace

// Maps the sparse transform numbers onto the dense slots of DeviceState::transforms.
// D3DTS_TEXTURE0 + 2 gives kSlotTexture0 + 2, and 256 + 3 gives kSlotWorld + 3. Everything else,
// 271 included, gives -1, which must be checked before the result is used as an index.
int TransformSlot(D3DTRANSFORMSTATETYPE t)
{
    if (t == D3DTS_VIEW)
        return kSlotView;
    if (t == D3DTS_PROJECTION)
        return kSlotProjection;
    if (t >= D3DTS_TEXTURE0 && t <= D3DTS_TEXTURE7)
        return kSlotTexture0 + (t - D3DTS_TEXTURE0);
    if (DWORD(t) >= 256 && DWORD(t) < 256 + 15)
        return kSlotWorld + int(DWORD(t) - 256); // world matrices 0-14 (only 0 is used for drawing)
    return -1;
}

// The range test has to come first, because bitset::test throws for a position beyond its size.
bool IsRenderState(DWORD state) { return state < kRenderStates && KnownStates().render.test(state); }

// The stage state numbers have gaps, so only the first run, 1 to 11, can be tested as a range and
// the rest are named one by one. Numbers in the gaps, such as 12 or 25, are refused.
bool IsStageState(DWORD t)
{
    return (t >= D3DTSS_COLOROP && t <= D3DTSS_TEXCOORDINDEX) || t == D3DTSS_BUMPENVLSCALE ||
           t == D3DTSS_BUMPENVLOFFSET || t == D3DTSS_TEXTURETRANSFORMFLAGS || t == D3DTSS_COLORARG0 ||
           t == D3DTSS_ALPHAARG0 || t == D3DTSS_RESULTARG || t == D3DTSS_CONSTANT;
}

// Sampler states run without gaps from 1 to 13; 0 is not one of them.
bool IsSamplerState(DWORD t) { return t >= D3DSAMP_ADDRESSU && t <= D3DSAMP_DMAPOFFSET; }

// Overwrites every part of the state, whatever it held. The binding pointers are set to null
// without an unbind call, so a state that still holds references must be unbound first. width and
// height size the viewport and the scissor, and autoDepth decides whether the depth test starts
// enabled.
void SetDefaultStates(DeviceState& s, UINT width, UINT height, bool autoDepth)
{
    // Numbers that have no row in the table stay zero.
    std::memset(s.renderStates, 0, sizeof s.renderStates);
    for (const StateDefault& d : kRenderStateDefaults)
        s.renderStates[d.state] = d.value;
    // Must follow the loop, which has just written the table's D3DZB_FALSE.
    s.renderStates[D3DRS_ZENABLE] = autoDepth ? D3DZB_TRUE : D3DZB_FALSE;
    (void)F;

    // Only stage 0 starts active, multiplying the texture with the current colour; the first
    // disabled stage ends the chain. Each stage reads the coordinate set of its own number, so
    // stage 3 uses set 3.
    for (int i = 0; i < kTextureStages; ++i) {
        DWORD* t = s.stageStates[i];
        // Everything not named below, such as the bump mapping values and the stage constant,
        // starts at zero.
        std::memset(t, 0, sizeof(DWORD) * kStageStates);
        t[D3DTSS_COLOROP] = i == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        t[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        t[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        t[D3DTSS_ALPHAOP] = i == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        t[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        t[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        t[D3DTSS_TEXCOORDINDEX] = DWORD(i);
        t[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
        t[D3DTSS_COLORARG0] = D3DTA_CURRENT;
        t[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
        t[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    }
    for (int i = 0; i < kSamplers; ++i) {
        DWORD* t = s.samplerStates[i];
        // Leaves the border colour, the level of detail bias and the other states not listed here
        // at zero.
        std::memset(t, 0, sizeof(DWORD) * kSamplerStates);
        t[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
        t[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
        t[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        t[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
        t[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        t[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        t[D3DSAMP_MAXANISOTROPY] = 1;
    }
    // Covers every slot, so a transform the application never sets has no effect on what it
    // multiplies.
    for (D3DMATRIX& m : s.transforms)
        Identity(m);
    // Covers the whole target with the full depth range: 640 by 480 gives {0, 0, 640, 480, 0.0f,
    // 1.0f}.
    s.viewport = {0, 0, width, height, 0.0f, 1.0f};
    std::memset(&s.material, 0, sizeof s.material);
    // An empty list means that no light is defined or enabled; CopyMaskedStates grows it when a
    // mask reaches further.
    s.lights.clear();
    // Right and bottom are edges, not sizes, but equal the size here because the rectangle starts
    // at 0. The casts are needed, since a braced initialiser does not accept the narrowing from
    // UINT to LONG.
    s.scissor = {0, 0, LONG(width), LONG(height)};
    std::memset(s.textures, 0, sizeof s.textures);
    // Assigned rather than cleared by memset, so that any default the struct declares is kept.
    for (StreamBinding& b : s.streams)
        b = StreamBinding{};
    s.indices = nullptr;
    s.declaration = nullptr;
    s.fvf = 0;
    s.vertexShader = nullptr;
    s.pixelShader = nullptr;
    std::memset(s.vsConstants, 0, sizeof s.vsConstants);
    std::memset(s.psConstants, 0, sizeof s.psConstants);
}

// Marks everything except the lights: the lights and lightEnables masks are not touched here.
void MaskAll(StateMask& m)
{
    // Replaces the render state bits instead of adding to them, and takes just the known states,
    // so numbers without a table row are not copied.
    m.renderStates = KnownStates().render;
    // Sets the gaps in the numbering too; those slots lie inside the arrays and are copied along
    // with the real ones.
    for (auto& t : m.stageStates)
        t.set();
    for (auto& t : m.samplerStates)
        t.set();
    m.transforms.set();
    m.textures.set();
    m.streams.set();
    m.vsConstants.set();
    m.psConstants.set();
    m.viewport = m.material = m.scissor = m.indices = m.declaration = m.fvf = m.vertexShader = m.pixelShader = true;
}

// Adds to the mask, except for the two stage bits it clears. On a mask already filled by
// MaskVertexStates it would take those two away again, so a combined mask needs this call first.
// Bound textures are not marked.
void MaskPixelStates(StateMask& m)
{
    for (D3DRENDERSTATETYPE r : kPixelRenderStates)
        m.renderStates.set(r);
    for (auto& t : m.stageStates) {
        t.set();
        // Choosing and transforming texture coordinates is vertex work, so these two states are
        // left to MaskVertexStates.
        t.reset(D3DTSS_TEXCOORDINDEX);
        t.reset(D3DTSS_TEXTURETRANSFORMFLAGS);
    }
    for (auto& t : m.samplerStates)
        t.set();
    m.psConstants.set();
    m.pixelShader = true;
}

// Only sets bits and clears none. Transforms, streams, indices and the light masks are not marked
// here.
void MaskVertexStates(StateMask& m)
{
    for (D3DRENDERSTATETYPE r : kVertexRenderStates)
        m.renderStates.set(r);
    // Exactly the two stage states that MaskPixelStates leaves out, so the two masks share no
    // stage state and together cover them all.
    for (auto& t : m.stageStates) {
        t.set(D3DTSS_TEXCOORDINDEX);
        t.set(D3DTSS_TEXTURETRANSFORMFLAGS);
    }
    m.vsConstants.set();
    m.vertexShader = true;
    // The declaration and the FVF code are both ways to describe the vertex format, so they are
    // marked together; with just one of them a block would restore half of that description.
    m.declaration = true;
    m.fvf = true;
}

} // namespace d3d9
