// Multibyte string functions of the run-time library for the ANSI code page. The code page is
// single-byte (Windows-1252), so no byte is a lead byte.
#pragma once

#include <cstddef>

unsigned char* _mbschr(const unsigned char* str, unsigned int c);
unsigned char* _mbsrchr(const unsigned char* str, unsigned int c);
unsigned char* _mbscpy(unsigned char* dest, const unsigned char* src);
// Copies at most count characters; pads with zeros like strncpy and does not terminate when
// src is at least count characters long.
unsigned char* _mbsncpy(unsigned char* dest, const unsigned char* src, size_t count);
unsigned char* _mbsnbcpy(unsigned char* dest, const unsigned char* src, size_t count);
unsigned char* _mbscat(unsigned char* dest, const unsigned char* src);
unsigned char* _mbsinc(const unsigned char* current);
size_t _mbslen(const unsigned char* str);
int _mbscmp(const unsigned char* a, const unsigned char* b);
int _mbsicmp(const unsigned char* a, const unsigned char* b);
int _ismbblead(unsigned int c);
