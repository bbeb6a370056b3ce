// The specular power table of the programs that have one: row v holds v to the power p.
#include "app.h"

#if DEMO_HAS_POWER_TABLE

#include <cmath>

void WINAPI FillPowerTable(D3DXVECTOR4* pOut, const D3DXVECTOR2* pTexCoord, const D3DXVECTOR2*, LPVOID pData)
{
    const float fPower = *(const float*)pData;
    const float fValue = powf(pTexCoord->y, fPower);
    *pOut = D3DXVECTOR4(fValue, fValue, fValue, pTexCoord->x);
}

#endif
