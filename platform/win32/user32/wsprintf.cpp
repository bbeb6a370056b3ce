// wsprintfA: the platform's own formatter, bounded to 1024 characters including the terminator.
// Its 'l' size means 32 bits (LONG, DWORD), unlike the host's printf; floating-point conversions
// are not supported, and an unknown conversion character is copied as it stands.
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {
// Expands a printf-style format by rebuilding each conversion as a host format string, letting
// snprintf render it into a fixed buffer and appending the result to a growing string. wsprintfA
// only packs its arguments for wvsprintfA, which does the parsing. The limit counts the
// terminator, so at most 1023 characters reach the caller, whose buffer must have room for 1024
// because its size is never passed in.
constexpr size_t kLimit = 1024;
}

int wvsprintfA(LPSTR lpOut, LPCSTR lpFmt, va_list args)
{
    if (!lpOut)
        return -1;
    if (!lpFmt) {
        lpOut[0] = 0;
        return 0;
    }
    std::string out;
    const char* p = lpFmt;
    while (*p && out.size() < kLimit - 1) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        ++p;
        if (*p == '%') {
            out += *p++;
            continue;
        }
        std::string format = "%";
        // A leading zero is taken here as a flag, so the width loop below starts at the first
        // significant digit.
        while (*p == '-' || *p == '#' || *p == '0')
            format += *p++;
        int width = 0, precision = -1;
        // The loop stops once the value reaches 10000, which keeps the arithmetic far from
        // overflow however many digits follow.
        while (*p >= '0' && *p <= '9' && width < 10000)
            width = width * 10 + (*p++ - '0');
        if (*p == '.') {
            ++p;
            precision = 0;
            while (*p >= '0' && *p <= '9' && precision < 10000)
                precision = precision * 10 + (*p++ - '0');
        }
        // Width and precision are capped at 1024 so that a padded number, with its sign or prefix,
        // still fits the 1088-byte buffer.
        if (width > (int)kLimit)
            width = (int)kLimit;
        if (precision > (int)kLimit)
            precision = (int)kLimit;
        if (width)
            format += std::to_string(width);
        if (precision >= 0)
            format += "." + std::to_string(precision);
        // A single 'l' leaves the size at Int, because LONG is 32 bits here. Only 'll' and 'I64'
        // read a 64-bit argument.
        enum { Int, Short, Long64 } size = Int;
        if (*p == 'h') {
            size = Short;
            ++p;
        } else if (*p == 'l') {
            ++p;
            if (*p == 'l') {
                size = Long64;
                ++p;
            }
        } else if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
            size = Long64;
            p += 3;
        } else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') {
            p += 3;
        }
        char buffer[kLimit + 64];
        const char type = *p;
        // A format that ends inside a conversion stops here and adds nothing for the unfinished
        // part.
        if (!type)
            break;
        ++p;
        switch (type) {
        case 'd':
        case 'i':
            if (size == Long64)
                std::snprintf(buffer, sizeof buffer, (format + "lld").c_str(), va_arg(args, long long));
            else if (size == Short)
                std::snprintf(buffer, sizeof buffer, (format + "d").c_str(), (int)(short)va_arg(args, int));
            else
                std::snprintf(buffer, sizeof buffer, (format + "d").c_str(), va_arg(args, int));
            break;
        case 'u':
        case 'x':
        case 'X':
            if (size == Long64)
                std::snprintf(buffer, sizeof buffer, (format + "ll" + type).c_str(), va_arg(args, unsigned long long));
            else if (size == Short)
                std::snprintf(buffer, sizeof buffer, (format + type).c_str(),
                              (unsigned)(unsigned short)va_arg(args, unsigned));
            else
                std::snprintf(buffer, sizeof buffer, (format + type).c_str(), va_arg(args, unsigned));
            break;
        case 'c':
            std::snprintf(buffer, sizeof buffer, (format + "c").c_str(), (int)(unsigned char)va_arg(args, int));
            break;
        case 'C': {
            const WCHAR w[2] = {(WCHAR)va_arg(args, int), 0};
            char a[2] = {0, 0};
            WideCharToMultiByte(CP_ACP, 0, w, 1, a, 1, NULL, NULL);
            std::snprintf(buffer, sizeof buffer, (format + "c").c_str(), (int)(unsigned char)a[0]);
            break;
        }
        case 's': {
            const char* s = va_arg(args, const char*);
            std::snprintf(buffer, sizeof buffer, (format + "s").c_str(), s ? s : "(null)");
            break;
        }
        case 'S': {
            const WCHAR* w = va_arg(args, const WCHAR*);
            std::string a = "(null)";
            // A null wide string prints as "(null)", just as a null narrow one does.
            if (w) {
                const int n = lstrlenW(w);
                a.assign((size_t)n, 0);
                if (n)
                    WideCharToMultiByte(CP_ACP, 0, w, n, a.data(), n, NULL, NULL);
            }
            std::snprintf(buffer, sizeof buffer, (format + "s").c_str(), a.c_str());
            break;
        }
        case 'p':
            // Flags, width and size are ignored for pointers, which print as 16 uppercase hex
            // digits, so 0x1234 gives 0000000000001234.
            std::snprintf(buffer, sizeof buffer, "%016llX", (unsigned long long)(uintptr_t)va_arg(args, void*));
            break;
        default:
            // No argument is consumed for an unknown type, so the conversions after it still match
            // their arguments.
            buffer[0] = type;
            buffer[1] = 0;
            break;
        }
        out += buffer;
    }
    // The loop checks the length only between pieces, so the last one may overshoot and is cut
    // here to leave room for the terminator.
    if (out.size() > kLimit - 1)
        out.resize(kLimit - 1);
    std::memcpy(lpOut, out.c_str(), out.size() + 1);
    return (int)out.size();
}

int wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...)
{
    va_list args;
    va_start(args, lpFmt);
    const int n = wvsprintfA(lpOut, lpFmt, args);
    va_end(args);
    return n;
}
