// The framework's presentation interval: present immediately, without waiting for the vertical
// retrace. Kept alone in its file and defined weak, so that a program's own definition replaces it
// at link time also when the framework is linked whole.
#include "application.h"

__attribute__((weak)) extern const UINT g_dwPresentInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
