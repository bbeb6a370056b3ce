/*
 * Keeps elements of one fixed size back to back, so a slot's address is its index times that size.
 * In by-pointer mode a slot holds the pointer's own bytes, which lets growing and removing work
 * the same way in both modes; writing, reading and comparing a slot depend on the mode.
 */
#include "util/growarray.h"

#include <cstdlib>
#include <cstring>

namespace {
constexpr DWORD kFirstCapacity = 16;
}

CGrowArray::CGrowArray(GrowArrayMode mode, DWORD dwSize)
    : storeMode(mode), pData(NULL), dwElementSize(mode == GrowArrayByPointer ? (DWORD)sizeof(void*) : dwSize),
      dwCount(0), dwCapacity(0)
{
}

CGrowArray::~CGrowArray()
{
    if (pData != NULL)
        std::free(pData);
}

HRESULT CGrowArray::Add(const void* pItem)
{
    if (dwElementSize == 0)
        return E_FAIL;
    if (storeMode == GrowArrayByValue && pItem == NULL)
        return E_INVALIDARG;

    if (pData == NULL || dwCount + 1 > dwCapacity) {
        // Doubling a capacity above 0x7FFFFFFF would wrap the DWORD.
        if (dwCapacity > 0xFFFFFFFFu / 2)
            return E_OUTOFMEMORY;
        const DWORD dwNewCapacity = dwCapacity == 0 ? kFirstCapacity : dwCapacity * 2;
        // Sizes are counted in size_t, so no product of capacity and element size wraps.
        void* pNewData = std::malloc((size_t)dwNewCapacity * dwElementSize);
        if (pNewData == NULL)
            return E_OUTOFMEMORY;
        if (pData != NULL) {
            std::memcpy(pNewData, pData, (size_t)dwCount * dwElementSize);
            std::free(pData);
        }
        pData = pNewData;
        dwCapacity = dwNewCapacity;
    }

    BYTE* pSlot = (BYTE*)pData + (size_t)dwCount * dwElementSize;
    if (storeMode == GrowArrayByPointer)
        std::memcpy(pSlot, &pItem, sizeof(void*));
    else
        std::memcpy(pSlot, pItem, dwElementSize);
    dwCount++;
    return S_OK;
}

void CGrowArray::RemoveAt(DWORD index)
{
    if (index >= dwCount)
        return;
    dwCount--;
    BYTE* pSlot = (BYTE*)pData + (size_t)index * dwElementSize;
    // The count is already lowered: removing index 1 of 5 moves 3 elements, and removing the last
    // moves none. The ranges can overlap, hence memmove.
    std::memmove(pSlot, pSlot + dwElementSize, (size_t)(dwCount - index) * dwElementSize);
}

void* CGrowArray::GetAt(DWORD index)
{
    // Also covers the array before its first Add, when pData is still null.
    if (index >= dwCount)
        return NULL;
    BYTE* pSlot = (BYTE*)pData + (size_t)index * dwElementSize;
    if (storeMode == GrowArrayByPointer) {
        // A stored null comes back as NULL, just like an index out of range.
        void* pItem;
        std::memcpy(&pItem, pSlot, sizeof(void*));
        return pItem;
    }
    return pSlot;
}

bool CGrowArray::Contains(const void* pItem)
{
    for (DWORD i = 0; i < dwCount; i++) {
        const BYTE* pSlot = (const BYTE*)pData + (size_t)i * dwElementSize;
        if (storeMode == GrowArrayByPointer) {
            void* pStored;
            std::memcpy(&pStored, pSlot, sizeof(void*));
            if (pStored == pItem)
                return true;
        } else if (pItem != NULL && std::memcmp(pSlot, pItem, dwElementSize) == 0) {
            return true;
        }
    }
    return false;
}
