// The framework's presentation interval: present immediately, without waiting for the vertical
// retrace. Kept alone in its file so that a program's own definition replaces it at link time.
#include "application.h"

const UINT g_dwPresentInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
