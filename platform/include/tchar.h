// Generic-text names for the multibyte (ANSI) character set that the programs are built for.
#pragma once

#include <cstdio>
#include <cstring>

#include "mbstring.h"
#include "win/types.h"

#define _tcscpy strcpy
#define _tcsncpy strncpy
#define _tcscat strcat
#define _tcslen strlen
#define _tcscmp strcmp
#define _tcsncmp strncmp
#define _tcschr(s, c) ((char*)_mbschr((const unsigned char*)(s), (c)))
#define _tcsrchr(s, c) ((char*)_mbsrchr((const unsigned char*)(s), (c)))
#define _tcsstr strstr
#define _stprintf sprintf
#define _sntprintf snprintf
#define _vstprintf vsprintf
#define _vsntprintf vsnprintf
#define _tfopen fopen
#define _ttoi atoi
#define _tstof atof
#define _tcstod strtod
#define _tcstol strtol
#define _tcstoul strtoul
#define _istspace isspace
#define _istdigit isdigit
