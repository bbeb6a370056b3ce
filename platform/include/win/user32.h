// user32 subset of the platform layer.
#pragma once

#include "types.h"
#include "error.h"
