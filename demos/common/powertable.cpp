// The specular power table of the programs that have one: the fill function (row v holds v to the
// power p) and the texture it fills.
#include "app.h"

#if DEMO_HAS_POWER_TABLE

#include <cmath>

void WINAPI FillPowerTable(D3DXVECTOR4* pOut, const D3DXVECTOR2* pTexCoord, const D3DXVECTOR2*, LPVOID pData)
{
    const float fPower = *(const float*)pData;
    const float fValue = powf(pTexCoord->y, fPower);
    *pOut = D3DXVECTOR4(fValue, fValue, fValue, pTexCoord->x);
}

HRESULT CreatePowerTable(IDirect3DDevice9* pDevice, UINT width, UINT height, IDirect3DTexture9** ppPowerTable)
{
    if (FAILED(D3DXCreateTexture(pDevice, width, height, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, ppPowerTable)))
        return E_FAIL;
    float fPower = 16.0f;
    if (FAILED(D3DXFillTexture(*ppPowerTable, FillPowerTable, &fPower)))
        return E_FAIL;
    return S_OK;
}

#endif
