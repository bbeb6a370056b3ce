/*
 * Checks the mapping from HRESULT to name and description from two sides. A fixed list of codes
 * goes through the lookup functions first, then the table behind d3dx::ErrorTable is walked entry
 * by entry. The walk ends by looking each code up again, which ties the table to the public
 * functions.
 */
#include <d3dx9.h>
#include <dxerr9.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "d3dx9/errors.h"

namespace {

TEST(ErrorStrings, KnownCodes)
{
    struct Case {
        HRESULT hr;
        const char* name;
    } cases[] = {
        {S_OK, "S_OK"},
        {S_FALSE, "S_FALSE"},
        {E_FAIL, "E_FAIL"},
        {E_INVALIDARG, "E_INVALIDARG"},
        {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
        {E_NOTIMPL, "E_NOTIMPL"},
        {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL"},
        {D3DERR_DEVICELOST, "D3DERR_DEVICELOST"},
        {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET"},
        {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE"},
        {D3DOK_NOAUTOGEN, "D3DOK_NOAUTOGEN"},
        {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY"},
        {D3DXERR_INVALIDDATA, "D3DXERR_INVALIDDATA"},
        {D3DXERR_LOADEDMESHASNODATA, "D3DXERR_LOADEDMESHASNODATA"},
        {HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), "ERROR_FILE_NOT_FOUND"},
        {HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), "ERROR_PATH_NOT_FOUND"},
        {HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND), "ERROR_MOD_NOT_FOUND"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(DXGetErrorString9A(c.hr), c.name);
        // "Unknown" is the fallback text, so this proves that the code has a description of its
        // own.
        EXPECT_STRNE(DXGetErrorDescription9A(c.hr), "Unknown") << c.name;
    }
    EXPECT_STREQ(DXGetErrorString9(HRESULT(0x82000003)), "Unknown"); // an application's own code
    EXPECT_STREQ(DXGetErrorDescription9(HRESULT(0x82000003)), "Unknown");
}

TEST(ErrorStrings, TableIsConsistent)
{
    size_t count;
    const d3dx::ErrorEntry* table = d3dx::ErrorTable(count);
    std::set<HRESULT> codes;
    std::set<std::string> names;
    for (size_t i = 0; i < count; ++i) {
        const d3dx::ErrorEntry& e = table[i];
        // insert() gives false in second for a value already present, so a code or a name listed
        // twice fails here.
        EXPECT_TRUE(codes.insert(e.code).second) << e.name;
        EXPECT_TRUE(names.insert(e.name).second) << e.name;
        const std::string name = e.name, text = e.description;
        EXPECT_FALSE(text.empty()) << name;
        // The line "Error: %s error description: %s\n" with both fits 128 characters.
        EXPECT_LE(29 + name.size() + text.size(), 127u) << name;
        // rfind with position 0 can match only at the start, which makes it a prefix test. Names
        // such as S_OK, E_FAIL or D3DOK_NOAUTOGEN pass neither prefix and get no facility check.
        if (name.rfind("D3DERR_", 0) == 0 || name.rfind("D3DXERR_", 0) == 0) {
            EXPECT_EQ(HRESULT_FACILITY(e.code), 0x876) << name;
        }
        if (name.rfind("ERROR_", 0) == 0) {
            EXPECT_EQ(HRESULT_FACILITY(e.code), FACILITY_WIN32) << name;
        }
        EXPECT_STREQ(DXGetErrorString9A(e.code), e.name);
    }
}

} // namespace
