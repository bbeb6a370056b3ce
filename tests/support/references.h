// The reference count of a COM object, read without changing it: a getter that hands out a
// reference shows as one more after it than before it.
#pragma once

#include <unknwn.h>

inline ULONG References(IUnknown* object)
{
    object->AddRef();
    return object->Release();
}
