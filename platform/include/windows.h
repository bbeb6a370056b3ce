// The Win32 subset of the platform layer.
#pragma once

#include "win/types.h"
#include "win/error.h"
#include "win/kernel32.h"
#include "win/user32.h"
#include "win/gdi32.h"
#include "win/advapi32.h"
