vs_1_1
; Per-pixel diffuse bump lighting: the vertex part.
; Vertex inputs: v0 position, v1 normal, v2 tangent, v3 texture coordinate.
; Constants: c0-c3 world (transposed), c8-c11 world x view x projection (transposed),
; c12 light direction (normalised, pointing from the light into the scene), c33 (0.5, 0.5, 0.5, 0.5).
; Outputs: oD0 per-vertex diffuse N.L (for the plain pixel shader), oT0 and oT1 the texture
; coordinate (colour map, normal map), oT2 the light vector in tangent space packed as 0.5 L + 0.5.
; oD1 the self-shadow factor, 4 N.L clamped to [0, 1]: 0 where the surface faces away from the
; light, 1 from about 15 degrees above its horizon on, so a bumped normal that faces the light
; lights nothing on the unlit side.
; Tangent space: x along the tangent (+u), y along the binormal N x T (+v), z along the normal.
dcl_position v0
dcl_normal v1
dcl_tangent v2
dcl_texcoord v3

m4x4 oPos, v0, c8             ; clip-space position
m3x3 r0.xyz, v1, c0           ; world-space normal N
m3x3 r1.xyz, v2, c0           ; world-space tangent T
mul r2.xyz, r0.yzxw, r1.zxyw  ; binormal B = N x T
mad r2.xyz, -r0.zxyw, r1.yzxw, r2
mov r3, -c12                  ; direction towards the light L

dp3 r4.x, r3, r1              ; L in tangent space
dp3 r4.y, r3, r2
dp3 r4.z, r3, r0
mad oT2.xyz, r4, c33, c33     ; packed into [0, 1]

dp3 r5, r0, r3                ; per-vertex N.L
mov oD0, r5                   ; per-vertex diffuse (clamped to [0, 1])
add r5, r5, r5                ; 2 N.L
add oD1, r5, r5               ; self-shadow 4 N.L (the colour output clamps it)
mov oT0, v3
mov oT1, v3
