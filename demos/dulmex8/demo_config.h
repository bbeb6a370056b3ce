// Dulmex8: specular lighting through a separate 256 x 256 power look-up texture.
#pragma once

#define DEMO_HAS_PIXEL_SHADERS 1
#define DEMO_HAS_VERTEX_SHADER14 0
#define DEMO_HAS_POWER_TABLE 1
#define DEMO_HAS_EYE_CONSTANT 1
#define DEMO_SHADER_FORM DEMO_SHADERS_ASSEMBLE_AND_WRITE

inline constexpr char g_strWindowTitle[] = "Dulmex8";
inline constexpr float g_fEyeStep = 0.1f;
// It presents immediately, without waiting for the vertical retrace.
inline constexpr UINT g_dwPresentInterval = D3DPRESENT_INTERVAL_IMMEDIATE;

inline constexpr const char* g_strVertexShaderNames[] = {"08_v_TableSpecDot3"};
// Plain, pixel shader 1.1, pixel shader 1.4.
inline constexpr const char* g_strPixelShaderNames[] = {"06_p_diff", "08_p_TableSpec", "08_p_TableSpecps14"};

inline constexpr D3DCOLOR g_dwClearColor = 0x00101010;
inline constexpr char g_strHelpText[] = "B -     Toggle Diffuse Lighting\nW -     Zoom In\nS -     Zoom Out";
