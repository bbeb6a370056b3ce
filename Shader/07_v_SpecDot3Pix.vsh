vs_1_1
; Per-pixel specular lighting: the vertex part.
; Vertex inputs: v0 position, v1 normal, v2 tangent, v3 texture coordinate.
; Constants: c0-c3 world (transposed), c8-c11 world x view x projection (transposed),
; c12 light direction (normalised, pointing from the light into the scene), c24 eye position,
; c33 (0.5, 0.5, 0.5, 0.5).
; Outputs: oD0 per-vertex diffuse N.L, oT0 and oT1 the texture coordinate, oT2 the half vector
; between the light and eye directions in tangent space, packed as 0.5 H + 0.5.
; oD1 the self-shadow factor, 4 N.L clamped to [0, 1]: 0 where the surface faces away from the
; light, 1 from about 15 degrees above its horizon on, so a bumped normal that faces the light
; lights nothing on the unlit side.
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

m4x4 r4, v0, c0               ; world-space position
add r5, c24, -r4              ; direction towards the eye E
dp3 r5.w, r5, r5
rsq r5.w, r5.w
mul r5.xyz, r5, r5.w
add r6.xyz, r3, r5            ; half vector H = normalise(L + E)
dp3 r6.w, r6, r6
rsq r6.w, r6.w
mul r6.xyz, r6, r6.w

dp3 r7.x, r6, r1              ; H in tangent space
dp3 r7.y, r6, r2
dp3 r7.z, r6, r0
mad oT2.xyz, r7, c33, c33     ; packed into [0, 1]

dp3 r8, r0, r3                ; per-vertex N.L
mov oD0, r8                   ; per-vertex diffuse (clamped to [0, 1])
add r8, r8, r8                ; 2 N.L
add oD1, r8, r8               ; self-shadow 4 N.L (the colour output clamps it)
mov oT0, v3
mov oT1, v3
