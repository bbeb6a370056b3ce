// What the test program expects of the application class it links (one per test program), as the
// programs' descriptions give it.
#pragma once

#include <vector>

#include <d3d9.h>

// Holds one program's expected values as plain data: the DEMO_TEST_ macro set for the build
// selects a single kExpect below, and a build with none of them stops at the #error. The
// initialisers are positional, so a field added, removed or moved here must change in every
// branch.
struct ProgramExpect {
    const char* title;
    std::vector<const char*> vertexShaders; // base names, in loading order
    std::vector<const char*> pixelShaders;  // plain, 1.1, 1.4
    // Empty where the program writes no compiled shaders, as for Dulmex62s and the Release
    // configuration of Dulmex62.
    std::vector<const char*> compiledFiles; // the files in Shader/ that the program writes
    bool shadersInPrepare;                  // made again at every reset
    // The render test also derives the evaluation's culling from this: only D3DCULL_CCW turns it
    // on there.
    DWORD cullMode;
    // Background without and with the 1.4 pixel shaders; the render test masks both with 0xFFFFFF,
    // so the top byte does not count there.
    D3DCOLOR clear, clearPs14;
    float eyeStep;
    bool eyeConstant;
    const char* help;
};

inline const char kHelpPerPixel[] = "B -     Toggle Per-Pixel Lighting\nW -     Zoom In\nS -     Zoom Out";
inline const char kHelpDiffuse[] = "B -     Toggle Diffuse Lighting\nW -     Zoom In\nS -     Zoom Out";

// clang-format off
#if defined(DEMO_TEST_DULMEX9)
inline const ProgramExpect kExpect = {
    "Dulmex9 ; Per-Pixel Diffuse & Specular Lighting",
    {"09_v_SpecDot3Pix", "09_v_SpecDot314"},
    {"06_p_diff", "09_p_SpecDot3", "09_p_SpecDot314"},
    {"09_v_SpecDot3Pix", "09_v_SpecDot314", "06_p_diff", "09_p_SpecDot3", "09_p_SpecDot314"},
    false, D3DCULL_CCW, 0x00101010, 0x00101010, 0.1f, true, kHelpPerPixel};
#elif defined(DEMO_TEST_DULMEX8)
inline const ProgramExpect kExpect = {
    "Dulmex8",
    {"08_v_TableSpecDot3"},
    {"06_p_diff", "08_p_TableSpec", "08_p_TableSpecps14"},
    {"08_v_TableSpecDot3", "06_p_diff", "08_p_TableSpec", "08_p_TableSpecps14"},
    false, D3DCULL_NONE, 0x00101010, 0x00101010, 0.1f, true, kHelpDiffuse};
#elif defined(DEMO_TEST_DULMEX7)
inline const ProgramExpect kExpect = {
    "Dulmex7",
    {"07_v_SpecDot3Pix"},
    {"06_p_diff", "07_p_SpecDot3", "07_p_SpecDot314"},
    {"07_v_SpecDot3Pix", "06_p_diff", "07_p_SpecDot3", "07_p_SpecDot314"},
    true, D3DCULL_NONE, 0x00101010, 0x00101010, 0.1f, true, kHelpDiffuse};
#elif defined(DEMO_TEST_DULMEX62) || defined(DEMO_TEST_DULMEX62_RELEASE)
// Both configurations share every value except compiledFiles, hence the nested conditional.
inline const ProgramExpect kExpect = {
    "Dulmex61_Vertex Shader",
    {"06_v_diffDot3Pix"},
    {"06_p_diff", "06_p_diffDot3", "06_p_diffDot314"},
#if defined(DEMO_TEST_DULMEX62)
    {"06_v_diffDot3Pix", "06_p_diff", "06_p_diffDot3", "06_p_diffDot314"},
#else
    {},
#endif
    true, D3DCULL_NONE, 0x00000000, 0x00000000, 0.1f, false, kHelpDiffuse};
#elif defined(DEMO_TEST_DULMEX62S)
// The two clear colours differ only here, blue 0x0000FF against magenta 0xFF00FF, so the
// background shows which pixel-shader version is selected.
inline const ProgramExpect kExpect = {
    "Dulmex62s_Pixel Shader",
    {"06_v_diffDot3Pix"},
    {"06_p_diff", "06_p_diffDot3", "06_p_diffDot314"},
    {},
    true, D3DCULL_NONE, 0x000000FF, 0x00FF00FF, 0.1f, false, kHelpDiffuse};
#elif defined(DEMO_TEST_DULMEX61)
// No pixel shaders, so that list is empty and both clear colours are equal.
inline const ProgramExpect kExpect = {
    "Dulmex61_Vertex Shader",
    {"06_diffDot3Pix"},
    {},
    {"06_diffDot3Pix"},
    true, D3DCULL_NONE, 0xFF000080, 0xFF000080, 0.5f, false, kHelpDiffuse};
#else
#error "the test program names no program"
#endif
// clang-format on
