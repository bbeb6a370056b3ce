// The HRESULT table behind the error-string functions.
#include <dxerr9.h>

#include "d3dx9/errors.h"

namespace d3dx {
namespace {

// Maps HRESULT values to their symbolic names and a one-sentence description. The two constexpr
// helpers build codes from the decimal numbers used in the table, so the whole table is a
// compile-time constant shared by all callers without locking. Both DXGetError functions look a
// code up through FindError and fall back to a fixed text, while ErrorTable exposes the same rows
// to other code. This helper keeps the low 16 bits and adds the Win32 facility and the failure
// bit: code 2 becomes 0x80070002.
constexpr HRESULT Win32(DWORD code) { return HRESULT((code & 0xFFFF) | (FACILITY_WIN32 << 16) | 0x80000000u); }
// Places a code under the Direct3D facility with the failure bit set: 2156 is 0x86C, giving
// 0x8876086C. The code is not masked, so it must fit in 16 bits, or it would alter the facility
// bits.
constexpr HRESULT D3d(DWORD code) { return HRESULT(0x88760000u | code); }

// Each row holds the code, its name and its description. Codes should stay unique, because the
// lookup stops at the first match and a later duplicate would never be found. Some general codes
// are themselves Win32 codes: E_ACCESSDENIED, E_HANDLE, E_OUTOFMEMORY and E_INVALIDARG equal
// Win32(5), Win32(6), Win32(14) and Win32(87), so those numbers have no row in the second group.
// D3DOK_NOAUTOGEN is written out in full because it is a success code, and D3d() would set the
// failure bit.
constexpr ErrorEntry kErrors[] = {
    {S_OK, "S_OK", "The operation succeeded."},
    {S_FALSE, "S_FALSE", "The operation succeeded with a negative or partial result."},
    {E_FAIL, "E_FAIL", "An unspecified failure occurred."},
    {E_INVALIDARG, "E_INVALIDARG", "An argument is not valid."},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY", "There is not enough memory to complete the operation."},
    {E_NOTIMPL, "E_NOTIMPL", "The function is not implemented."},
    {E_NOINTERFACE, "E_NOINTERFACE", "The object does not support the requested interface."},
    {E_POINTER, "E_POINTER", "A pointer is not valid."},
    {E_ABORT, "E_ABORT", "The operation was aborted."},
    {E_UNEXPECTED, "E_UNEXPECTED", "An unexpected failure occurred."},
    {E_ACCESSDENIED, "E_ACCESSDENIED", "Access is denied."},
    {E_HANDLE, "E_HANDLE", "The handle is not valid."},

    {Win32(1), "ERROR_INVALID_FUNCTION", "The function is not valid."},
    {Win32(2), "ERROR_FILE_NOT_FOUND", "The system cannot find the file specified."},
    {Win32(3), "ERROR_PATH_NOT_FOUND", "The system cannot find the path specified."},
    {Win32(4), "ERROR_TOO_MANY_OPEN_FILES", "Too many files are open."},
    {Win32(8), "ERROR_NOT_ENOUGH_MEMORY", "Not enough storage is available to process this command."},
    {Win32(11), "ERROR_BAD_FORMAT", "The file has an incorrect format."},
    {Win32(13), "ERROR_INVALID_DATA", "The data is not valid."},
    {Win32(21), "ERROR_NOT_READY", "The device is not ready."},
    {Win32(29), "ERROR_WRITE_FAULT", "The system cannot write to the specified device."},
    {Win32(30), "ERROR_READ_FAULT", "The system cannot read from the specified device."},
    {Win32(33), "ERROR_LOCK_VIOLATION", "Another process has locked the file."},
    {Win32(38), "ERROR_HANDLE_EOF", "Reached the end of the file."},
    {Win32(50), "ERROR_NOT_SUPPORTED", "The request is not supported."},
    {Win32(80), "ERROR_FILE_EXISTS", "The file exists."},
    {Win32(120), "ERROR_CALL_NOT_IMPLEMENTED", "This function is not supported on this system."},
    {Win32(122), "ERROR_INSUFFICIENT_BUFFER", "The data area passed to a system call is too small."},
    {Win32(123), "ERROR_INVALID_NAME", "The file name or directory name is incorrect."},
    {Win32(126), "ERROR_MOD_NOT_FOUND", "The specified module could not be found."},
    {Win32(127), "ERROR_PROC_NOT_FOUND", "The specified procedure could not be found."},
    {Win32(161), "ERROR_BAD_PATHNAME", "The specified path is not valid."},
    {Win32(183), "ERROR_ALREADY_EXISTS", "Cannot create a file when that file already exists."},
    {Win32(203), "ERROR_ENVVAR_NOT_FOUND", "The environment variable was not found."},
    {Win32(234), "ERROR_MORE_DATA", "More data is available."},
    {Win32(259), "ERROR_NO_MORE_ITEMS", "No more data is available."},
    {Win32(1009), "ERROR_BADDB", "The configuration registry database is corrupt."},
    {Win32(1010), "ERROR_BADKEY", "The configuration registry key is not valid."},
    {Win32(1011), "ERROR_CANTOPEN", "The configuration registry key could not be opened."},
    {Win32(1012), "ERROR_CANTREAD", "The configuration registry key could not be read."},
    {Win32(1013), "ERROR_CANTWRITE", "The configuration registry key could not be written."},
    {Win32(1018), "ERROR_KEY_DELETED", "The registry key has been marked for deletion."},
    {Win32(1113), "ERROR_NO_UNICODE_TRANSLATION", "A character has no mapping in the target code page."},
    {Win32(1400), "ERROR_INVALID_WINDOW_HANDLE", "The window handle is not valid."},
    {Win32(1401), "ERROR_INVALID_MENU_HANDLE", "The menu handle is not valid."},
    {Win32(1402), "ERROR_INVALID_CURSOR_HANDLE", "The cursor handle is not valid."},
    {Win32(1403), "ERROR_INVALID_ACCEL_HANDLE", "The accelerator table handle is not valid."},
    {Win32(1410), "ERROR_CLASS_ALREADY_EXISTS", "The window class already exists."},
    {Win32(1411), "ERROR_CLASS_DOES_NOT_EXIST", "The window class does not exist."},
    {Win32(1812), "ERROR_RESOURCE_DATA_NOT_FOUND", "The image file holds no resource section."},
    {Win32(1813), "ERROR_RESOURCE_TYPE_NOT_FOUND", "The resource type is not in the image file."},
    {Win32(1814), "ERROR_RESOURCE_NAME_NOT_FOUND", "The resource name is not in the image file."},

    {D3d(2072), "D3DERR_WRONGTEXTUREFORMAT", "The pixel format of the texture surface is not valid."},
    {D3d(2073), "D3DERR_UNSUPPORTEDCOLOROPERATION", "Unsupported colour blending operation."},
    {D3d(2074), "D3DERR_UNSUPPORTEDCOLORARG", "Unsupported colour blending argument."},
    {D3d(2075), "D3DERR_UNSUPPORTEDALPHAOPERATION", "Unsupported alpha blending operation."},
    {D3d(2076), "D3DERR_UNSUPPORTEDALPHAARG", "Unsupported alpha blending argument."},
    {D3d(2077), "D3DERR_TOOMANYOPERATIONS", "More texture-filtering operations than the device supports."},
    {D3d(2078), "D3DERR_CONFLICTINGTEXTUREFILTER", "The current texture filters cannot be used together."},
    {D3d(2079), "D3DERR_UNSUPPORTEDFACTORVALUE", "The device does not support the specified texture factor value."},
    {D3d(2081), "D3DERR_CONFLICTINGRENDERSTATE", "The currently set render states cannot be used together."},
    {D3d(2082), "D3DERR_UNSUPPORTEDTEXTUREFILTER", "The device does not support the specified texture filter."},
    {D3d(2086), "D3DERR_CONFLICTINGTEXTUREPALETTE", "The current textures cannot be used simultaneously."},
    {D3d(2087), "D3DERR_DRIVERINTERNALERROR", "Internal driver error."},
    {D3d(2150), "D3DERR_NOTFOUND", "The requested item was not found."},
    {D3d(2151), "D3DERR_MOREDATA", "There is more data available than the specified buffer size can hold."},
    {D3d(2152), "D3DERR_DEVICELOST", "The device has been lost but cannot be reset at this time."},
    {D3d(2153), "D3DERR_DEVICENOTRESET", "The device has been lost but can be reset at this time."},
    {D3d(2154), "D3DERR_NOTAVAILABLE", "This device does not support the queried technique."},
    {D3d(380), "D3DERR_OUTOFVIDEOMEMORY", "Not enough display memory to perform the operation."},
    {D3d(2155), "D3DERR_INVALIDDEVICE", "The requested device type is not valid."},
    {D3d(2156), "D3DERR_INVALIDCALL", "The call is invalid: a parameter may be invalid."},
    {D3d(2157), "D3DERR_DRIVERINVALIDCALL", "The driver refused the call."},
    {D3d(540), "D3DERR_WASSTILLDRAWING", "The device was still drawing from the surface."},
    {HRESULT(0x0876086F), "D3DOK_NOAUTOGEN", "Succeeded, but the format has no automatic mipmap generation."},

    {D3d(2900), "D3DXERR_CANNOTMODIFYINDEXBUFFER", "The index buffer cannot be modified."},
    {D3d(2901), "D3DXERR_INVALIDMESH", "The mesh is not valid."},
    {D3d(2902), "D3DXERR_CANNOTATTRSORT", "Attribute sort is not supported as an optimisation."},
    {D3d(2903), "D3DXERR_SKINNINGNOTSUPPORTED", "Skinning is not supported."},
    {D3d(2904), "D3DXERR_TOOMANYINFLUENCES", "Too many influences specified."},
    {D3d(2905), "D3DXERR_INVALIDDATA", "The data is not valid."},
    {D3d(2906), "D3DXERR_LOADEDMESHASNODATA", "The mesh has no data."},
    {D3d(2907), "D3DXERR_DUPLICATENAMEDFRAGMENT", "A fragment with that name already exists."},
    {D3d(2908), "D3DXERR_CANNOTREMOVELASTITEM", "The last item cannot be deleted."},
};

// Returns a pointer into the static table, valid for the life of the program, or null when the
// code is not listed. The comparison is on the whole HRESULT, so a bare Win32 number such as 2
// does not match the row for 0x80070002.
const ErrorEntry* FindError(HRESULT hr)
{
    // A linear scan, because the rows are grouped by origin and not sorted by value; D3d(380), for
    // instance, stands between 2154 and 2155. The loop variable must be a reference, since the
    // address returned has to be that of the table row and not of a local copy.
    for (const ErrorEntry& e : kErrors)
        if (e.code == hr)
            return &e;
    return nullptr;
}

} // namespace

// Gives code outside this unit access to the rows, which have internal linkage. The caller gets
// the table itself, not a copy, and must not free it.
const ErrorEntry* ErrorTable(size_t& count)
{
    // The count is derived from the array type, so it follows when rows are added or removed.
    count = sizeof kErrors / sizeof kErrors[0];
    return kErrors;
}

} // namespace d3dx

// The returned string is a literal: the caller must not free or change it, and it stays valid
// after later calls.
const char* WINAPI DXGetErrorString9A(HRESULT hr)
{
    const d3dx::ErrorEntry* e = d3dx::FindError(hr);
    // An unlisted code yields "Unknown" and not null, so the result can be printed without a
    // check. Success codes are looked up like others: S_OK gives "S_OK".
    return e ? e->name : "Unknown";
}

// Works like the name lookup but returns the descriptive sentence of the same row, so the two
// functions agree on which codes are known.
const char* WINAPI DXGetErrorDescription9A(HRESULT hr)
{
    const d3dx::ErrorEntry* e = d3dx::FindError(hr);
    // The fallback is the same word as for names, so a caller that prints both shows "Unknown"
    // twice for an unlisted code.
    return e ? e->description : "Unknown";
}
