// The two screen effects, as the GPU device takes them: a header naming the technique, the pass, the
// texture parameter, its sampler (point sampling, no mip levels, clamped) and the float2 parameters with
// their defaults, then the fragment shader in GLSL 3.30. The vertices come pre-transformed; vUv[i] is
// texture coordinate set i as FillVertex wrote it.
#include "graphics/gpu_screen.h"

namespace {

// Level 3: sixteen point samples, columns u - 1 to u + 2 texels (sets 0 to 3 and 4 to 7, each again
// OV_TexDiffU further on), rows v - 1 to v + 2, weighted per axis by the cubic convolution kernel with
// a = -1 at f, the fraction of the texel position of (u, v); not clamped.
const char kLevel3Effect[] = R"(orvane-effect
technique OV_ShaderTest1
pass Pass0
texture OV_Texture
sampler Samp point point none clamp clamp
float2 OV_TexSize 0 0
float2 OV_TexDiffU 0 0
glsl
#version 330 core
in vec2 vUv[8];
uniform sampler2D Samp;
uniform vec2 OV_TexSize;
uniform vec2 OV_TexDiffU;
out vec4 fragColour;
vec4 Weights(float f) {
    float f2 = f * f, f3 = f2 * f;
    return vec4(-f + 2.0 * f2 - f3, 1.0 - 2.0 * f2 + f3, f + f2 - f3, -f2 + f3);
}
void main() {
    vec2 f = fract(vUv[5] * OV_TexSize);
    vec4 wu = Weights(f.x), wv = Weights(f.y);
    vec4 sum = vec4(0.0);
    for (int r = 0; r < 4; r++) {
        vec4 row = texture(Samp, vUv[r]) * wu.x + texture(Samp, vUv[4 + r]) * wu.y +
                   texture(Samp, vUv[r] + OV_TexDiffU) * wu.z + texture(Samp, vUv[4 + r] + OV_TexDiffU) * wu.w;
        sum += row * wv[r];
    }
    fragColour = sum;
}
)";

// Level 2: four point samples (u, v), (u + 1, v), (u, v + 1), (u + 1, v + 1) texels, blended by weights
// steepened by SharpN around the texel midpoint, clamped to 0..1.
const char kLevel2Effect[] = R"(orvane-effect
technique OV_ShaderTest1
pass Pass0
texture OV_Texture
sampler Samp point point none clamp clamp
float2 OV_TexSize 0 0
float2 SharpN 1.25 1.25
glsl
#version 330 core
in vec2 vUv[8];
uniform sampler2D Samp;
uniform vec2 OV_TexSize;
uniform vec2 SharpN;
out vec4 fragColour;
void main() {
    vec2 f = fract(vUv[0] * OV_TexSize) - 0.5;
    vec2 w = clamp(f * SharpN + 0.5, 0.0, 1.0);
    vec4 top = mix(texture(Samp, vUv[0]), texture(Samp, vUv[1]), w.x);
    vec4 bottom = mix(texture(Samp, vUv[2]), texture(Samp, vUv[3]), w.x);
    fragColour = clamp(mix(top, bottom, w.y), 0.0, 1.0);
}
)";

}  // namespace

const EffectBinary g_screenEffectBinaries[2] = {
    {reinterpret_cast<const uint8_t*>(kLevel3Effect), sizeof kLevel3Effect - 1},
    {reinterpret_cast<const uint8_t*>(kLevel2Effect), sizeof kLevel2Effect - 1},
};
