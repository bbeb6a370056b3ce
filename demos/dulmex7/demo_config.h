// Dulmex7: per-pixel specular lighting. Its device-resource steps and its drawing are Dulmex62's,
// with its own shaders, background and the eye constant.
#pragma once

#define DEMO_HAS_PIXEL_SHADERS 1
#define DEMO_HAS_VERTEX_SHADER14 0
#define DEMO_HAS_POWER_TABLE 0
#define DEMO_HAS_EYE_CONSTANT 1
#define DEMO_SHADER_FORM DEMO_SHADERS_ASSEMBLE_AND_WRITE

inline constexpr char g_strWindowTitle[] = "Dulmex7";
inline constexpr float g_fEyeStep = 0.1f;
// It presents immediately, without waiting for the vertical retrace.
inline constexpr UINT g_dwPresentInterval = D3DPRESENT_INTERVAL_IMMEDIATE;

inline constexpr const char* g_strVertexShaderNames[] = {"07_v_SpecDot3Pix"};
// Plain, pixel shader 1.1, pixel shader 1.4.
inline constexpr const char* g_strPixelShaderNames[] = {"06_p_diff", "07_p_SpecDot3", "07_p_SpecDot314"};

inline constexpr D3DCOLOR g_dwClearColor = 0x00101010;
inline constexpr D3DCOLOR g_dwClearColorPs14 = 0x00101010;
inline constexpr char g_strHelpText[] = "B -     Toggle Diffuse Lighting\nW -     Zoom In\nS -     Zoom Out";
