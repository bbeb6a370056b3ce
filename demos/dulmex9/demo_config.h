// Dulmex9: per-pixel diffuse and specular lighting with two vertex shaders and the specular power
// table in the normal map's alpha.
#pragma once

#define DEMO_HAS_PIXEL_SHADERS 1
#define DEMO_HAS_VERTEX_SHADER14 1
#define DEMO_HAS_POWER_TABLE 1
#define DEMO_HAS_EYE_CONSTANT 1
#define DEMO_SHADER_FORM DEMO_SHADERS_ASSEMBLE_AND_WRITE

inline constexpr char g_strWindowTitle[] = "Dulmex9 ; Per-Pixel Diffuse & Specular Lighting";
inline constexpr float g_fEyeStep = 0.1f;
// It presents immediately, without waiting for the vertical retrace.
inline constexpr UINT g_dwPresentInterval = D3DPRESENT_INTERVAL_IMMEDIATE;

// Plain and pixel shader 1.1 paths, then the pixel shader 1.4 path.
inline constexpr const char* g_strVertexShaderNames[] = {"09_v_SpecDot3Pix", "09_v_SpecDot314"};
// Plain, pixel shader 1.1, pixel shader 1.4.
inline constexpr const char* g_strPixelShaderNames[] = {"06_p_diff", "09_p_SpecDot3", "09_p_SpecDot314"};

inline constexpr D3DCOLOR g_dwClearColor = 0x00101010;
inline constexpr char g_strHelpText[] = "B -     Toggle Per-Pixel Lighting\nW -     Zoom In\nS -     Zoom Out";
