/*
 * Follows a D3DXCreateBuffer buffer from its zeroed contents through its reference counts to the
 * final release, then tries an empty, a null and an oversized request.
 */
#include <d3dx9.h>

#include <gtest/gtest.h>

namespace {

TEST(Buffer, SizeContentsAndReferences)
{
    ID3DXBuffer* b = nullptr;
    ASSERT_EQ(D3DXCreateBuffer(16, &b), S_OK);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetBufferSize(), 16u);
    const unsigned char* p = static_cast<const unsigned char*>(b->GetBufferPointer());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(p[i], 0);
    EXPECT_EQ(b->AddRef(), 2u);
    void* q = nullptr;
    ASSERT_EQ(b->QueryInterface(IID_IUnknown, &q), S_OK);
    EXPECT_EQ(q, static_cast<void*>(b));
    // QueryInterface had raised the count to 3. The refused query that follows adds no reference
    // and clears q, so two more releases reach zero.
    EXPECT_EQ(b->Release(), 2u);
    EXPECT_EQ(b->QueryInterface(IID_IDirect3DDevice9, &q), E_NOINTERFACE);
    EXPECT_EQ(q, nullptr);
    EXPECT_EQ(b->Release(), 1u);
    EXPECT_EQ(b->Release(), 0u);

    ASSERT_EQ(D3DXCreateBuffer(0, &b), S_OK); // empty, but a valid object
    EXPECT_EQ(b->GetBufferSize(), 0u);
    EXPECT_NE(b->GetBufferPointer(), nullptr);
    b->Release();
    EXPECT_EQ(D3DXCreateBuffer(4, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXCreateBuffer(0xFFFFFFFFu, &b), E_OUTOFMEMORY); // 4 GiB is refused, not a crash
}

} // namespace
