// A growable array of fixed-size element copies or of the callers' pointers, in one contiguous
// buffer that doubles when full and never shrinks.
#pragma once

#include <windows.h>

enum GrowArrayMode {
    GrowArrayByValue = 0,   // each element is a copy of dwElementSize bytes held in the buffer
    GrowArrayByPointer = 1, // each element is a caller's pointer, never read through or freed
};

class CGrowArray {
public:
    GrowArrayMode storeMode;
    void* pData;         // null until the first successful Add; owned by the array
    DWORD dwElementSize; // the size of a pointer in by-pointer mode
    DWORD dwCount;
    DWORD dwCapacity; // 0, or 16 times a power of two

    CGrowArray(GrowArrayMode mode, DWORD dwSize);
    ~CGrowArray();
    // The buffer is owned: an array is neither copied nor assigned.
    CGrowArray(const CGrowArray&) = delete;
    CGrowArray& operator=(const CGrowArray&) = delete;

    // By value, pItem is the address of the element to copy; by pointer, the pointer to store.
    // E_FAIL for an element size of 0, E_INVALIDARG for no element to copy, E_OUTOFMEMORY (array
    // unchanged) when the buffer cannot grow.
    HRESULT Add(const void* pItem);
    // Keeps the order of the rest. An index at or beyond dwCount does nothing.
    void RemoveAt(DWORD index);
    // By value, the element's address in the buffer (valid until the buffer grows or an element at
    // or before it is removed); by pointer, the stored pointer. NULL for an index at or beyond dwCount.
    void* GetAt(DWORD index);
    // By value, a byte comparison with dwElementSize bytes at pItem; by pointer, pointer equality.
    bool Contains(const void* pItem);
};
