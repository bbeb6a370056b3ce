// Dulmex61: one vertex shader lighting per vertex, no pixel shader: the texture stages keep their
// default settings. It assembles its shader itself, moves the eye five times faster and presents
// at the vertical retrace.
#pragma once

#define DEMO_HAS_PIXEL_SHADERS 0
#define DEMO_HAS_VERTEX_SHADER14 0
#define DEMO_HAS_POWER_TABLE 0
#define DEMO_HAS_EYE_CONSTANT 0
#define DEMO_SHADER_FORM DEMO_SHADERS_OWN

inline constexpr char g_strWindowTitle[] = "Dulmex61_Vertex Shader";
inline constexpr float g_fEyeStep = 0.5f;
// It waits for the vertical retrace when it presents.
inline constexpr UINT g_dwPresentInterval = D3DPRESENT_INTERVAL_DEFAULT;

inline constexpr char g_strVertexShaderSource[] = "Shader/06_diffDot3Pix.vsh";
inline constexpr char g_strVertexShaderBinary[] = "Shader/06_diffDot3Pix.bin";

inline constexpr D3DCOLOR g_dwClearColor = 0xFF000080; // opaque dark blue
inline constexpr char g_strHelpText[] = "B -     Toggle Diffuse Lighting\nW -     Zoom In\nS -     Zoom Out";
