// The header of a device-independent bitmap for the GDI tests.
#pragma once

#include <windows.h>

// A DIB of the given size and depth; a negative height is top-down.
inline BITMAPINFO DibInfo(LONG width, LONG height, WORD bits = 32, DWORD compression = BI_RGB)
{
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = width;
    bmi.bmiHeader.biHeight = height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = bits;
    bmi.bmiHeader.biCompression = compression;
    return bmi;
}
