// Dulmex62: per-pixel diffuse bump lighting with pixel shaders 1.1 and 1.4. The Debug configuration
// assembles the shader sources and writes the compiled-shader files; the Release configuration
// reads those files instead.
#pragma once

#define DEMO_HAS_PIXEL_SHADERS 1
#define DEMO_HAS_VERTEX_SHADER14 0
#define DEMO_HAS_POWER_TABLE 0
#define DEMO_HAS_EYE_CONSTANT 0
#ifdef _DEBUG
#define DEMO_SHADER_FORM DEMO_SHADERS_ASSEMBLE_AND_WRITE
#else
#define DEMO_SHADER_FORM DEMO_SHADERS_READ
#endif

inline constexpr char g_strWindowTitle[] = "Dulmex61_Vertex Shader";
inline constexpr float g_fEyeStep = 0.1f;
// It presents immediately, without waiting for the vertical retrace.
inline constexpr UINT g_dwPresentInterval = D3DPRESENT_INTERVAL_IMMEDIATE;

inline constexpr const char* g_strVertexShaderNames[] = {"06_v_diffDot3Pix"};
// Plain, pixel shader 1.1, pixel shader 1.4.
inline constexpr const char* g_strPixelShaderNames[] = {"06_p_diff", "06_p_diffDot3", "06_p_diffDot314"};

// Black whichever pixel shader is in use.
inline constexpr D3DCOLOR g_dwClearColor = 0x00000000;
inline constexpr D3DCOLOR g_dwClearColorPs14 = 0x00000000;
inline constexpr char g_strHelpText[] = "B -     Toggle Diffuse Lighting\nW -     Zoom In\nS -     Zoom Out";
