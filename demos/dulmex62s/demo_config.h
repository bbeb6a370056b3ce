// Dulmex62s: Dulmex62 without compiled-shader files, with its own title and a blue background that
// turns magenta while the pixel shader 1.4 is in use. Built from Dulmex62's scene.
#pragma once

#define DEMO_HAS_PIXEL_SHADERS 1
#define DEMO_HAS_VERTEX_SHADER14 0
#define DEMO_HAS_POWER_TABLE 0
#define DEMO_HAS_EYE_CONSTANT 0
#define DEMO_SHADER_FORM DEMO_SHADERS_ASSEMBLE

inline constexpr char g_strWindowTitle[] = "Dulmex62s_Pixel Shader";
inline constexpr float g_fEyeStep = 0.1f;
// It presents immediately, without waiting for the vertical retrace.
inline constexpr UINT g_dwPresentInterval = D3DPRESENT_INTERVAL_IMMEDIATE;

inline constexpr const char* g_strVertexShaderNames[] = {"06_v_diffDot3Pix"};
// Plain, pixel shader 1.1, pixel shader 1.4.
inline constexpr const char* g_strPixelShaderNames[] = {"06_p_diff", "06_p_diffDot3", "06_p_diffDot314"};

inline constexpr D3DCOLOR g_dwClearColor = 0x000000FF;     // blue
inline constexpr D3DCOLOR g_dwClearColorPs14 = 0x00FF00FF; // magenta
inline constexpr char g_strHelpText[] = "B -     Toggle Diffuse Lighting\nW -     Zoom In\nS -     Zoom Out";
