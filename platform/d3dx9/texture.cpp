// D3DX textures: creation, loading from BMP files, filling, normal maps.
#include <d3dx9.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "d3dx9/bmp.h"
#include "d3dx9/image.h"
#include "d3dx9/internal.h"
#include "d3dx9/texcore.h"

namespace {

// Creates textures that fit the device, fills them from BMP files or a callback, and computes
// normal maps. Creation goes through D3DXCheckTextureRequirements, which adjusts size, level count
// and format to the device caps. A file is decoded to a 32-bit ARGB image, then written level by
// level, through a system-memory copy where the texture cannot be locked. The texel work runs on
// LockedLevel, which unlocks on every way out. The assertion here matters because d3dx::fmt
// numbers and D3DFORMAT values are used interchangeably below.
static_assert(d3dx::fmt::A8R8G8B8 == D3DFMT_A8R8G8B8 && d3dx::fmt::X8R8G8B8 == D3DFMT_X8R8G8B8 &&
                  d3dx::fmt::R5G6B5 == D3DFMT_R5G6B5 && d3dx::fmt::X1R5G5B5 == D3DFMT_X1R5G5B5 &&
                  d3dx::fmt::A1R5G5B5 == D3DFMT_A1R5G5B5 && d3dx::fmt::A4R4G4B4 == D3DFMT_A4R4G4B4 &&
                  d3dx::fmt::X4R4G4B4 == D3DFMT_X4R4G4B4 && d3dx::fmt::R8G8B8 == D3DFMT_R8G8B8 &&
                  d3dx::fmt::A8 == D3DFMT_A8 && d3dx::fmt::L8 == D3DFMT_L8 && d3dx::fmt::A8L8 == D3DFMT_A8L8 &&
                  d3dx::fmt::V8U8 == D3DFMT_V8U8 && d3dx::fmt::Q8W8V8U8 == D3DFMT_Q8W8V8U8 &&
                  d3dx::fmt::P8 == D3DFMT_P8 && d3dx::fmt::A8B8G8R8 == D3DFMT_A8B8G8R8 &&
                  d3dx::fmt::X8B8G8R8 == D3DFMT_X8B8G8R8 && d3dx::fmt::R3G3B2 == D3DFMT_R3G3B2,
              "texel format numbers");

constexpr size_t kMaxImageFileSize = size_t(256) << 20;

// Values by which a caller leaves a width or height open. Level counts are not tested with this,
// because 0 and D3DX_FROM_FILE mean different things there.
bool IsDefault(UINT v) { return v == 0 || v == D3DX_DEFAULT || v == D3DX_DEFAULT_NONPOW2 || v == D3DX_FROM_FILE; }

// 5 gives 8, 8 stays 8 and 0 gives 1. The second condition stops at the top bit: one more shift
// would make p zero and the loop endless.
UINT RoundUpPow2(UINT v)
{
    UINT p = 1;
    while (p < v && p < 0x80000000u)
        p <<= 1;
    return p;
}

// The larger side decides: 256 x 64 needs 9 levels (256 down to 1), with the smaller side staying
// at 1 once it gets there. A size of 0 gives 1.
UINT FullChain(UINT w, UINT h)
{
    UINT levels = 1;
    for (UINT m = std::max(w, h); m > 1; m >>= 1)
        ++levels;
    return levels;
}

// Decides both the fallback format and whether a colour key needs another format. Formats not
// listed, DXT1 and P8 among them, count as having no alpha.
bool HasAlpha(D3DFORMAT f)
{
    switch (f) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_A2B10G10R10:
    case D3DFMT_A8B8G8R8:
    case D3DFMT_A2R10G10B10:
    case D3DFMT_A16B16G16R16:
    case D3DFMT_A8P8:
    case D3DFMT_A8L8:
    case D3DFMT_A4L4:
    case D3DFMT_A2W10V10U10:
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
    case D3DFMT_A16B16G16R16F:
    case D3DFMT_A32B32G32R32F:
        return true;
    default:
        return false;
    }
}

// The closest format to one the device refuses that keeps its channels: 32 bits, with alpha or not.
D3DFORMAT Fallback(D3DFORMAT f) { return HasAlpha(f) ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8; }

// The format itself when the device makes textures of it with this usage, else its fallback when the
// device makes those; otherwise the format itself, for the creation to refuse.
D3DFORMAT SupportedFormat(IDirect3DDevice9* device, D3DFORMAT format, DWORD usage)
{
    // GetDirect3D adds a reference, which the Release at the end gives back; there must be no
    // return in between.
    IDirect3D9* d3d = nullptr;
    if (FAILED(device->GetDirect3D(&d3d)))
        return format;
    D3DDEVICE_CREATION_PARAMETERS cp;
    D3DDISPLAYMODE mode;
    // Stays the answer when the adapter or display mode cannot be queried.
    D3DFORMAT result = format;
    if (SUCCEEDED(device->GetCreationParameters(&cp)) && SUCCEEDED(device->GetDisplayMode(0, &mode))) {
        // Just these two usage bits take part in the check; others in usage do not influence the
        // choice of format.
        const DWORD checked = usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC);
        const auto supported = [&](D3DFORMAT f) {
            return SUCCEEDED(
                d3d->CheckDeviceFormat(cp.AdapterOrdinal, cp.DeviceType, mode.Format, checked, D3DRTYPE_TEXTURE, f));
        };
        if (!supported(format) && supported(Fallback(format)))
            result = Fallback(format);
    }
    d3d->Release();
    return result;
}

// A locked level: its description and rows.
class LockedLevel {
public:
    // A constructor cannot return the HRESULT, so it is kept in hr_. Callers must look at Result()
    // before they use Desc() or Row(), since after a failure the rows have no memory behind them.
    LockedLevel(IDirect3DTexture9* t, UINT level, DWORD flags) : texture_(t), level_(level)
    {
        if (FAILED(hr_ = t->GetLevelDesc(level, &desc_)))
            return;
        hr_ = t->LockRect(level, &rect_, nullptr, flags);
        locked_ = SUCCEEDED(hr_);
    }
    // Unlocks only what was locked, so callers can return from the middle of a level or let an
    // exception pass.
    ~LockedLevel()
    {
        if (locked_)
            texture_->UnlockRect(level_);
    }
    HRESULT Result() const { return hr_; }
    const D3DSURFACE_DESC& Desc() const { return desc_; }
    // Rows are Pitch bytes apart, which can be more than width times texel size, so a level must
    // not be walked as one block.
    uint8_t* Row(UINT y) const { return static_cast<uint8_t*>(rect_.pBits) + ptrdiff_t(rect_.Pitch) * y; }

private:
    // Held without a reference of its own: the texture must outlive this object.
    IDirect3DTexture9* texture_;
    UINT level_;
    D3DSURFACE_DESC desc_{};
    D3DLOCKED_RECT rect_{};
    HRESULT hr_ = E_FAIL;
    bool locked_ = false;
};

// Writes an image into one level, converting to the level's format.
HRESULT WriteLevel(IDirect3DTexture9* t, UINT level, const d3dx::Image& image)
{
    LockedLevel l(t, level, 0);
    if (FAILED(l.Result()))
        return l.Result();
    const D3DFORMAT format = l.Desc().Format;
    const uint32_t bytes = d3dx::TexelBytes(format);
    // A texel size of 0 means a format that cannot be written. The sizes must agree because the
    // loops below run over the image's size while writing to the level's rows.
    if (!bytes || l.Desc().Width != image.width || l.Desc().Height != image.height)
        return D3DERR_INVALIDCALL;
    for (UINT y = 0; y < image.height; ++y) {
        uint8_t* row = l.Row(y);
        const uint32_t* src = image.argb.data() + size_t(y) * image.width;
        // The two formats of the texels themselves take them as they are.
        if (format == D3DFMT_A8R8G8B8) {
            // A 32-bit ARGB value lies in memory just as this format wants it, so whole rows are
            // copied. The copy goes row by row because of the pitch.
            std::memcpy(row, src, size_t(image.width) * 4);
            continue;
        }
        if (format == D3DFMT_X8R8G8B8) {
            for (UINT x = 0; x < image.width; ++x) {
                // The format has no alpha, so its unused byte is set to 255 whatever the image
                // holds.
                const uint32_t c = src[x] | 0xFF000000u;
                std::memcpy(row + size_t(x) * 4, &c, 4);
            }
            continue;
        }
        for (UINT x = 0; x < image.width; ++x) {
            const uint32_t c = src[x];
            // Unpacks ARGB into red, green, blue, alpha order: 0x80FF0000 becomes (1, 0, 0,
            // 0.502).
            const float rgba[4] = {((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f,
                                   (c >> 24) / 255.0f};
            d3dx::EncodeTexel(format, rgba, row + size_t(x) * bytes);
        }
    }
    return S_OK;
}

// Each level is box-filtered from the one above it; the top is written as it is when it fits.
HRESULT FillLevels(IDirect3DTexture9* t, const d3dx::Image& top)
{
    d3dx::Image level;
    // Points at the caller's image until a size differs, then at level. A 256 x 256 image in a 128
    // x 128 texture is reduced for level 0 already, and the 64 x 64 level is made from that
    // result.
    const d3dx::Image* above = &top;
    const DWORD count = t->GetLevelCount();
    for (DWORD i = 0; i < count; ++i) {
        D3DSURFACE_DESC desc;
        HRESULT hr = t->GetLevelDesc(i, &desc);
        if (FAILED(hr))
            return hr;
        if (above->width != desc.Width || above->height != desc.Height) {
            // above may point at level itself. The new image is complete before the assignment
            // replaces the old one, so the source is intact while it is read.
            level = d3dx::ResampleBox(*above, desc.Width, desc.Height);
            above = &level;
        }
        if (FAILED(hr = WriteLevel(t, i, *above)))
            return hr;
    }
    return S_OK;
}

// Loads through a system-memory copy when the texture itself cannot be locked (default pool).
HRESULT FillTexture(IDirect3DDevice9* device, IDirect3DTexture9* t, const d3dx::Image& top)
{
    D3DSURFACE_DESC desc;
    HRESULT hr = t->GetLevelDesc(0, &desc);
    if (FAILED(hr))
        return hr;
    // Managed and system-memory textures can be locked, and in the default pool dynamic ones can.
    // These are filled directly.
    if (desc.Pool != D3DPOOL_DEFAULT || (desc.Usage & D3DUSAGE_DYNAMIC))
        return FillLevels(t, top);
    IDirect3DTexture9* staging = nullptr;
    // UpdateTexture wants a system-memory source of the same format, so format, size and level
    // count are taken from the finished texture and not from the caller's request.
    hr = device->CreateTexture(desc.Width, desc.Height, t->GetLevelCount(), 0, desc.Format, D3DPOOL_SYSTEMMEM, &staging,
                               nullptr);
    if (FAILED(hr))
        return hr;
    // Releases the copy on failure and also when resampling runs out of memory and throws.
    const std::unique_ptr<IDirect3DTexture9, void (*)(IDirect3DTexture9*)> release(
        staging, [](IDirect3DTexture9* p) { p->Release(); });
    hr = FillLevels(staging, top);
    if (SUCCEEDED(hr))
        hr = device->UpdateTexture(staging, t);
    return hr;
}

// Recognises common image files by their first bytes, purely to give a clearer message; null means
// unknown. None of these kinds is decoded.
const char* SignatureName(const std::string& d)
{
    // The length is compared first, so a file shorter than the signature simply does not match.
    auto starts = [&](const char* s, size_t n) { return d.size() >= n && std::memcmp(d.data(), s, n) == 0; };
    if (starts("\x89PNG", 4))
        return "PNG";
    if (starts("\xFF\xD8\xFF", 3))
        return "JPEG";
    if (starts("DDS ", 4))
        return "DDS";
    if (starts("GIF8", 4))
        return "GIF";
    if (starts("#?RADIANCE", 10))
        return "HDR";
    if (d.size() >= 2 && d[0] == 'P' && d[1] >= '1' && d[1] <= '6')
        return "PPM";
    return nullptr;
}

// Reads and decodes an image file, with the debugger line on failure.
HRESULT LoadImage(const char* file, d3dx::BmpInfo& info, d3dx::Image* image)
{
    std::string data, why;
    const d3dx::ReadStatus status = d3dx::ReadWholeFile(file, kMaxImageFileSize, data, why);
    if (status != d3dx::ReadStatus::Ok) {
        d3dx::Trace(std::string(file ? file : "(null)") + ": cannot read the image file (" + why + ")");
        return D3DXERR_INVALIDDATA;
    }
    std::string fault;
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
    // The BMP test comes first; the signature is looked up just for files that fail it.
    if (!d3dx::LooksLikeBmp(bytes, data.size())) {
        const char* kind = SignatureName(data);
        fault =
            kind ? std::string(kind) + " files are not supported (only BMP)" : "not a supported image file (only BMP)";
    } else if (!d3dx::DecodeBmp(bytes, data.size(), info, image, fault)) {
        fault = "bad BMP file: " + fault;
    }
    // An empty fault is the sign of success. The prefix added to decoder errors keeps the text
    // non-empty for any failed decode.
    if (!fault.empty()) {
        d3dx::Trace(std::string(file) + ": " + fault);
        return D3DXERR_INVALIDDATA;
    }
    return S_OK;
}

// The information structure is optional, hence the null check. Format is that of the file, which
// can differ from textureFormat, the one a texture is made with. Depth and level count are fixed
// because a BMP holds a single flat image.
void FillInfo(const d3dx::BmpInfo& info, D3DXIMAGE_INFO* out)
{
    if (!out)
        return;
    out->Width = info.width;
    out->Height = info.height;
    out->Depth = 1;
    out->MipLevels = 1;
    out->Format = D3DFORMAT(info.fileFormat);
    out->ResourceType = D3DRTYPE_TEXTURE;
    out->ImageFileFormat = D3DXIFF_BMP;
}

} // namespace

// Each pointer is read as a request and written back as the answer; a null one counts as left open
// and is not reported. The order matters: size first, then the level count that depends on it,
// then the format. The pool is ignored.
HRESULT WINAPI D3DXCheckTextureRequirements(LPDIRECT3DDEVICE9 pDevice, UINT* pWidth, UINT* pHeight, UINT* pNumMipLevels,
                                            DWORD Usage, D3DFORMAT* pFormat, D3DPOOL)
{
    if (!pDevice)
        return d3dx::Refuse("D3DXCheckTextureRequirements", "pDevice is null");
    D3DCAPS9 caps;
    HRESULT hr = pDevice->GetDeviceCaps(&caps);
    if (FAILED(hr))
        return hr;
    UINT w = pWidth ? *pWidth : 0, h = pHeight ? *pHeight : 0;
    // With both sides open the texture becomes 256 x 256; with one open it copies the other, so a
    // width of 100 alone gives 100 x 100.
    if (IsDefault(w) && IsDefault(h))
        w = h = 256;
    else if (IsDefault(w))
        w = h;
    else if (IsDefault(h))
        h = w;
    UINT levels = pNumMipLevels ? *pNumMipLevels : 0;
    // A device with conditional support takes other sizes as long as there is a single level.
    // There 100 x 60 stays as it is when exactly 1 level is asked for, but becomes 128 x 64 with a
    // full chain. levels must still be the caller's value here.
    const bool pow2 = (caps.TextureCaps & D3DPTEXTURECAPS_POW2) &&
                      !((caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) && levels == 1);
    if (pow2)
        w = RoundUpPow2(w), h = RoundUpPow2(h);
    // Done after the rounding, so the larger side is already a power of two where that is needed:
    // 128 x 64 becomes 128 x 128.
    if (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY)
        w = h = std::max(w, h);
    // A limit of 0 is taken as not reported; applying it would make the side 0.
    if (caps.MaxTextureWidth)
        w = std::min<UINT>(w, caps.MaxTextureWidth);
    if (caps.MaxTextureHeight)
        h = std::min<UINT>(h, caps.MaxTextureHeight);
    // Has to use the final size: 128 x 64 allows 8 levels, and a request for more is cut to that.
    const UINT full = FullChain(w, h);
    if (!(caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP))
        levels = 1;
    else if (levels == 0 || levels == D3DX_DEFAULT || levels > full)
        levels = full;
    // Overrides the count worked out above, because the runtime generates the sublevels itself and
    // the application handles just the top one.
    if (Usage & D3DUSAGE_AUTOGENMIPMAP)
        levels = 0;
    if (pWidth)
        *pWidth = w;
    if (pHeight)
        *pHeight = h;
    if (pNumMipLevels)
        *pNumMipLevels = levels;
    // When the device takes neither the format nor its fallback, the format comes back unchanged
    // and the call still succeeds; the refusal then comes from CreateTexture.
    if (pFormat) {
        if (*pFormat == D3DFMT_UNKNOWN || *pFormat == D3DFORMAT(D3DX_DEFAULT))
            *pFormat = D3DFMT_A8R8G8B8;
        *pFormat = SupportedFormat(pDevice, *pFormat, Usage);
    }
    return S_OK;
}

HRESULT WINAPI D3DXCreateTexture(LPDIRECT3DDEVICE9 pDevice, UINT Width, UINT Height, UINT MipLevels, DWORD Usage,
                                 D3DFORMAT Format, D3DPOOL Pool, LPDIRECT3DTEXTURE9* ppTexture)
{
    if (!ppTexture)
        return d3dx::Refuse("D3DXCreateTexture", "ppTexture is null");
    *ppTexture = nullptr;
    if (!pDevice)
        return d3dx::Refuse("D3DXCreateTexture", "pDevice is null");
    // The parameters are local copies, adjusted in place and then passed to the device, so the
    // texture can be larger or of another format than asked for.
    HRESULT hr = D3DXCheckTextureRequirements(pDevice, &Width, &Height, &MipLevels, Usage, &Format, Pool);
    if (FAILED(hr))
        return hr;
    return pDevice->CreateTexture(Width, Height, MipLevels, Usage, Format, Pool, ppTexture, nullptr);
}

// Image size, full mip chain, the file's own format, managed pool and no colour key.
HRESULT WINAPI D3DXCreateTextureFromFileA(LPDIRECT3DDEVICE9 pDevice, LPCSTR pSrcFile, LPDIRECT3DTEXTURE9* ppTexture)
{
    return D3DXCreateTextureFromFileExA(pDevice, pSrcFile, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                        D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, ppTexture);
}

// Decodes the image, settles size and format, creates the texture and then fills its levels. The
// filter arguments and the palette are ignored. On failure *ppTexture is null.
HRESULT WINAPI D3DXCreateTextureFromFileExA(LPDIRECT3DDEVICE9 pDevice, LPCSTR pSrcFile, UINT Width, UINT Height,
                                            UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD, DWORD,
                                            D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY*,
                                            LPDIRECT3DTEXTURE9* ppTexture)
{
    if (!ppTexture)
        return d3dx::Refuse("D3DXCreateTextureFromFileExA", "ppTexture is null");
    *ppTexture = nullptr;
    if (!pDevice || !pSrcFile)
        return d3dx::Refuse("D3DXCreateTextureFromFileExA", "%s is null", pDevice ? "pSrcFile" : "pDevice");
    d3dx::BmpInfo info;
    d3dx::Image image;
    HRESULT hr = d3dx::OrOutOfMemory(std::string(pSrcFile) + ": cannot load the image",
                                     [&] { return LoadImage(pSrcFile, info, &image); });
    if (FAILED(hr))
        return hr;
    // Filled before the texture is made, so the caller has the file's data even if creation fails
    // later.
    FillInfo(info, pSrcInfo);

    // Open sizes must be replaced here, since the requirements check would turn them into 256 and
    // not the image's size. It can still round them, such as 100 up to 128, and the image is then
    // resampled.
    if (IsDefault(Width))
        Width = info.width;
    if (IsDefault(Height))
        Height = info.height;
    // A BMP has one level. The values 0 and D3DX_DEFAULT pass through and become a full chain in
    // the check below.
    if (MipLevels == D3DX_FROM_FILE)
        MipLevels = 1;
    // Kept in a variable because Format is overwritten next and the colour key needs to know who
    // chose it.
    const bool fromFile = Format == D3DFMT_UNKNOWN || Format == D3DFMT_FROM_FILE;
    if (fromFile)
        Format = D3DFORMAT(info.textureFormat);
    // A key of 0 switches this off. The comparison includes alpha: 0xFFFF00FF matches opaque
    // magenta but not a half-transparent one. Matches become transparent black before any level is
    // filtered, so the smaller levels include the transparency.
    if (ColorKey) {
        for (uint32_t& c : image.argb)
            if (c == ColorKey)
                c = 0;
        // Without alpha in the format the keyed texels would just turn black. A format the caller
        // chose is kept.
        if (fromFile && !HasAlpha(Format))
            Format = D3DFMT_A8R8G8B8;
    }
    hr = D3DXCheckTextureRequirements(pDevice, &Width, &Height, &MipLevels, Usage, &Format, Pool);
    if (SUCCEEDED(hr))
        hr = pDevice->CreateTexture(Width, Height, MipLevels, Usage, Format, Pool, ppTexture, nullptr);
    if (FAILED(hr)) {
        d3dx::Trace(std::string(pSrcFile) + ": cannot create the texture");
        return hr;
    }
    // Resampling allocates memory, so this part runs under OrOutOfMemory like the decoding;
    // creating the texture lies between the two.
    hr = d3dx::OrOutOfMemory(std::string(pSrcFile) + ": cannot make the mip levels", [&] {
        const HRESULT filled = FillTexture(pDevice, *ppTexture, image);
        if (FAILED(filled))
            d3dx::Trace(std::string(pSrcFile) + ": cannot write the texture's levels");
        return filled;
    });
    // The texture is already in the caller's pointer at this point and must be released and
    // cleared, or a failed call would hand out a partly filled one.
    if (FAILED(hr)) {
        (*ppTexture)->Release();
        *ppTexture = nullptr;
    }
    return hr;
}

HRESULT WINAPI D3DXGetImageInfoFromFileA(LPCSTR pSrcFile, D3DXIMAGE_INFO* pSrcInfo)
{
    if (!pSrcFile || !pSrcInfo)
        return d3dx::Refuse("D3DXGetImageInfoFromFileA", "%s is null", pSrcFile ? "pSrcInfo" : "pSrcFile");
    d3dx::BmpInfo info;
    // The null image asks for the header information alone.
    const HRESULT hr = d3dx::OrOutOfMemory(std::string(pSrcFile) + ": cannot load the image",
                                           [&] { return LoadImage(pSrcFile, info, nullptr); });
    if (SUCCEEDED(hr))
        FillInfo(info, pSrcInfo);
    return hr;
}

// Calls the function once per texel of each level, so the smaller levels are computed afresh and
// not filtered from the top. If a level fails, the ones before it keep their new contents.
HRESULT WINAPI D3DXFillTexture(LPDIRECT3DTEXTURE9 pTexture, LPD3DXFILL2D pFunction, LPVOID pData)
{
    if (!pTexture || !pFunction)
        return d3dx::Refuse("D3DXFillTexture", "%s is null", pTexture ? "pFunction" : "pTexture");
    const DWORD count = pTexture->GetLevelCount();
    for (DWORD level = 0; level < count; ++level) {
        LockedLevel l(pTexture, level, 0);
        if (FAILED(l.Result()))
            return l.Result();
        const D3DSURFACE_DESC& d = l.Desc();
        const uint32_t bytes = d3dx::TexelBytes(d.Format);
        if (!bytes)
            return d3dx::Refuse("D3DXFillTexture", "level %u: format %d is not one D3DX writes", level, int(d.Format));
        // The size of one texel in texture coordinates, the same for the whole level: 0.25 for a
        // width of 4.
        const D3DXVECTOR2 size(1.0f / d.Width, 1.0f / d.Height);
        for (UINT y = 0; y < d.Height; ++y) {
            uint8_t* row = l.Row(y);
            for (UINT x = 0; x < d.Width; ++x) {
                // Texel centres: a width of 4 gives 0.125, 0.375, 0.625 and 0.875.
                const D3DXVECTOR2 coord((x + 0.5f) / d.Width, (y + 0.5f) / d.Height);
                // Cleared for each texel, so components the function leaves alone are written as 0
                // and not as the previous texel's.
                D3DXVECTOR4 out(0, 0, 0, 0);
                pFunction(&out, &coord, &size, pData);
                // x, y, z and w lie one after another and serve as red, green, blue and alpha.
                d3dx::EncodeTexel(d.Format, &out.x, row + size_t(x) * bytes);
            }
        }
    }
    return S_OK;
}

namespace {

// Heights of one source level; D3DERR_INVALIDCALL (with fault, when given, saying why) for a level
// whose texels cannot be read.
HRESULT ReadHeights(IDirect3DTexture9* src, UINT level, const PALETTEENTRY* palette, DWORD channel,
                    std::vector<float>& heights, UINT& w, UINT& h, const char** fault)
{
    LockedLevel l(src, level, D3DLOCK_READONLY);
    if (FAILED(l.Result()))
        return l.Result();
    const D3DSURFACE_DESC& d = l.Desc();
    // Palette indices are no colours, so P8 is kept away from TexelBytes and DecodeTexel and
    // looked up in the caller's palette.
    const bool paletted = d.Format == D3DFMT_P8;
    const uint32_t bytes = paletted ? 1 : d3dx::TexelBytes(d.Format);
    if (!bytes || (paletted && !palette)) {
        // A non-zero texel size leaves the missing palette as the one possible cause. A failed
        // lock returns earlier without setting fault, which lets the caller tell the two apart.
        if (fault)
            *fault = bytes ? "a D3DFMT_P8 source without pSrcPalette" : "the source's format is not one D3DX reads";
        return D3DERR_INVALIDCALL;
    }
    static const struct {
        DWORD flag;
        d3dx::HeightChannel channel;
    } kChannels[] = {{D3DX_CHANNEL_RED, d3dx::HeightChannel::Red},
                     {D3DX_CHANNEL_GREEN, d3dx::HeightChannel::Green},
                     {D3DX_CHANNEL_BLUE, d3dx::HeightChannel::Blue},
                     {D3DX_CHANNEL_ALPHA, d3dx::HeightChannel::Alpha},
                     {D3DX_CHANNEL_LUMINANCE, d3dx::HeightChannel::Luminance}};
    w = d.Width, h = d.Height;
    heights.assign(size_t(w) * h, 0.0f);
    for (UINT y = 0; y < h; ++y) {
        const uint8_t* row = l.Row(y);
        for (UINT x = 0; x < w; ++x) {
            float rgba[4];
            if (paletted) {
                // The index is a full byte, so the palette must have 256 entries.
                const PALETTEENTRY& e = palette[row[x]];
                rgba[0] = e.peRed / 255.0f, rgba[1] = e.peGreen / 255.0f, rgba[2] = e.peBlue / 255.0f;
                // Direct3D palettes keep alpha in peFlags.
                rgba[3] = e.peFlags / 255.0f;
            } else {
                d3dx::DecodeTexel(d.Format, row + size_t(x) * bytes, rgba);
            }
            float sum = 0;
            int n = 0;
            for (const auto& c : kChannels)
                if (channel & c.flag)
                    sum += d3dx::HeightOf(rgba, c.channel), ++n;
            // Several channels are averaged: red 0.2 and green 0.6 give 0.4. n is at least 1
            // because ComputeNormalMap refuses a mask without a known channel.
            heights[size_t(y) * w + x] = sum / float(n);
        }
    }
    return S_OK;
}

// Reads the source's top level as heights, then goes through the target's levels. Each takes its
// heights from a source level of equal size or, failing that, from the top resampled, and the
// normals are encoded in the target's format.
HRESULT ComputeNormalMap(IDirect3DTexture9* pTexture, IDirect3DTexture9* pSrcTexture, const PALETTEENTRY* pSrcPalette,
                         DWORD Flags, DWORD Channel, FLOAT Amplitude)
{
    const DWORD channels =
        D3DX_CHANNEL_RED | D3DX_CHANNEL_GREEN | D3DX_CHANNEL_BLUE | D3DX_CHANNEL_ALPHA | D3DX_CHANNEL_LUMINANCE;
    const char* call = "D3DXComputeNormalMap";
    if (!pTexture || !pSrcTexture)
        return d3dx::Refuse(call, "%s is null", pTexture ? "pSrcTexture" : "pTexture");
    // Needs at least one known channel and no other bits; the division in ReadHeights depends on
    // the first part.
    if (!(Channel & channels) || (Channel & ~channels))
        return d3dx::Refuse(call, "Channel 0x%X", Channel);
    if (Flags & D3DX_NORMALMAP_COMPUTE_OCCLUSION)
        return E_NOTIMPL;
    d3dx::NormalMapOptions options;
    options.amplitude = Amplitude;
    options.mirrorU = (Flags & D3DX_NORMALMAP_MIRROR_U) != 0;
    options.mirrorV = (Flags & D3DX_NORMALMAP_MIRROR_V) != 0;
    options.invertSign = (Flags & D3DX_NORMALMAP_INVERTSIGN) != 0;

    // Kept for the whole call: it serves a target level of the same size directly and is the
    // source for resampling.
    std::vector<float> top;
    UINT topW = 0, topH = 0;
    const char* fault = nullptr;
    HRESULT hr = ReadHeights(pSrcTexture, 0, pSrcPalette, Channel, top, topW, topH, &fault);
    // Tested before hr so that an unreadable source is reported with its reason, while other
    // failures return their plain code.
    if (fault)
        return d3dx::Refuse(call, "%s", fault);
    if (FAILED(hr))
        return hr;
    const DWORD srcLevels = pSrcTexture->GetLevelCount();
    const DWORD count = pTexture->GetLevelCount();
    std::vector<float> heights, rgba;
    for (DWORD level = 0; level < count; ++level) {
        LockedLevel l(pTexture, level, 0);
        if (FAILED(l.Result()))
            return l.Result();
        const D3DSURFACE_DESC& d = l.Desc();
        const uint32_t bytes = d3dx::TexelBytes(d.Format);
        if (!bytes)
            return d3dx::Refuse(call, "level %u: format %d is not one D3DX writes", level, int(d.Format));
        bool found = false;
        // Looks for a source level of exactly this size. Level 0 is reused from memory; a level
        // that cannot be read counts as not found and is no error.
        for (DWORD s = 0; s < srcLevels && !found; ++s) {
            D3DSURFACE_DESC sd;
            if (FAILED(pSrcTexture->GetLevelDesc(s, &sd)) || sd.Width != d.Width || sd.Height != d.Height)
                continue;
            UINT w, h;
            if (s == 0)
                heights = top, found = true;
            else
                found = SUCCEEDED(ReadHeights(pSrcTexture, s, pSrcPalette, Channel, heights, w, h, nullptr));
        }
        // A 256 x 256 source with a single level serves a 128 x 128 target level this way.
        // Sampling always starts from the top, so errors do not add up from level to level.
        if (!found)
            heights = d3dx::ResamplePlane(top, topW, topH, d.Width, d.Height);
        // Four floats per texel; the vector is reused between levels.
        rgba.resize(size_t(d.Width) * d.Height * 4);
        // Slopes are taken per texel of this level, so the amplitude is not scaled to the level's
        // size.
        d3dx::NormalMapFromHeights(heights.data(), d.Width, d.Height, options, rgba.data());
        for (UINT y = 0; y < d.Height; ++y) {
            uint8_t* row = l.Row(y);
            for (UINT x = 0; x < d.Width; ++x)
                d3dx::EncodeTexel(d.Format, &rgba[(size_t(y) * d.Width + x) * 4], row + size_t(x) * bytes);
        }
    }
    return S_OK;
}

} // namespace

HRESULT WINAPI D3DXComputeNormalMap(LPDIRECT3DTEXTURE9 pTexture, LPDIRECT3DTEXTURE9 pSrcTexture,
                                    const PALETTEENTRY* pSrcPalette, DWORD Flags, DWORD Channel, FLOAT Amplitude)
{
    // The height and normal arrays can be large, so running out of memory is turned into a result
    // here and does not leave as an exception; locked levels are unlocked on the way.
    return d3dx::OrOutOfMemory("D3DXComputeNormalMap: cannot make the normal map", [&] {
        return ComputeNormalMap(pTexture, pSrcTexture, pSrcPalette, Flags, Channel, Amplitude);
    });
}
