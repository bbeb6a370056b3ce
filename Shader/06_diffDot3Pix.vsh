vs_1_1
; Per-vertex diffuse lighting for the fixed-function texture stages.
; Vertex inputs: v0 position, v1 normal, v2 tangent, v3 texture coordinate.
; Constants: c0-c3 world (transposed), c8-c11 world x view x projection (transposed),
; c12 light direction (normalised, pointing from the light into the scene).
; Outputs: oD0 the diffuse intensity N.L (clamped to [0, 1] by the colour output), oT0 and oT1
; the texture coordinate, so stage 0 modulates the colour map by the lighting.
dcl_position v0
dcl_normal v1
dcl_tangent v2
dcl_texcoord v3

m4x4 oPos, v0, c8           ; clip-space position
m3x3 r0.xyz, v1, c0         ; world-space normal
mov r1, -c12                ; direction towards the light
dp3 oD0, r0, r1             ; N.L
mov oT0, v3
mov oT1, v3
