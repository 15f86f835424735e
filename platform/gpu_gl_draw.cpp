// Drawing on the OpenGL device: the shared vertex shader, the program that plays the three texture
// stages, blend and sampler states, and the pre-transformed triangle strip.
//
// Direct3D 9 puts pixel centres at integer coordinates, OpenGL at half-integers: a vertex at x goes to
// 2(x + 0.5)/width - 1 (y alike, no flip: row 0 of the framebuffer is the picture's top row), so every
// pixel is shaded with the coordinates Direct3D gives it.
#include <cstdio>

#include "gpu_gl.h"

namespace {

// Every program that GlBuildProgram links uses this vertex shader, so a fragment source takes its
// inputs as vColour and vUv. The attribute locations must match the pointers set in
// GlSetupDrawing. With a 640-pixel-wide target, x = 0 becomes 2 * 0.5 / 640 - 1 = -0.9984, the
// centre of the first pixel. Depth is fixed at 0 and w at 1, so z and rhw have no effect and
// colours and coordinates are interpolated linearly across the screen.
const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec4 aColour;
layout(location = 2) in vec2 aUv0;
layout(location = 3) in vec2 aUv1;
layout(location = 4) in vec2 aUv2;
layout(location = 5) in vec2 aUv3;
layout(location = 6) in vec2 aUv4;
layout(location = 7) in vec2 aUv5;
layout(location = 8) in vec2 aUv6;
layout(location = 9) in vec2 aUv7;
uniform vec2 uTargetSize;
out vec4 vColour;
out vec2 vUv[8];
void main() {
    gl_Position = vec4(2.0 * (aPosition.xy + 0.5) / uTargetSize - 1.0, 0.0, 1.0);
    vColour = aColour;
    vUv[0] = aUv0; vUv[1] = aUv1; vUv[2] = aUv2; vUv[3] = aUv3;
    vUv[4] = aUv4; vUv[5] = aUv5; vUv[6] = aUv6; vUv[7] = aUv7;
}
)";

// Stage s reads coordinate set s; arguments 0 diffuse, 1 current, 2 texture, 3 factor; operations
// 1 disable, 2 and 3 select, 4 modulate, 16 blend by the current alpha.
const char* const kStagesShader = R"(#version 330 core
in vec4 vColour;
in vec2 vUv[8];
uniform sampler2D uTex0;
uniform sampler2D uTex1;
uniform sampler2D uTex2;
uniform ivec3 uHasTex;
uniform ivec3 uColour[3];
uniform ivec3 uAlpha[3];
uniform vec4 uFactor;
out vec4 fragColour;
vec4 Arg(int a, vec4 current, vec4 tex) {
    if (a == 0) return vColour;
    if (a == 2) return tex;
    if (a == 3) return uFactor;
    return current;
}
vec4 Combine(int op, vec4 a, vec4 b, vec4 current) {
    if (op == 3) return b;
    if (op == 4) return a * b;
    if (op == 16) return a * current.a + b * (1.0 - current.a);
    return a;
}
vec4 Stage(int s, vec4 current, vec4 tex) {
    ivec3 c = uColour[s], a = uAlpha[s];
    vec3 rgb = Combine(c.x, Arg(c.y, current, tex), Arg(c.z, current, tex), current).rgb;
    float alpha = a.x == 1 ? current.a : Combine(a.x, Arg(a.y, current, tex), Arg(a.z, current, tex), current).a;
    return clamp(vec4(rgb, alpha), 0.0, 1.0);
}
void main() {
    vec4 current = vColour;
    vec4 none = vec4(0.0, 0.0, 0.0, 1.0);
    if (uColour[0].x != 1) {
        current = Stage(0, current, uHasTex.x != 0 ? texture(uTex0, vUv[0]) : none);
        if (uColour[1].x != 1) {
            current = Stage(1, current, uHasTex.y != 0 ? texture(uTex1, vUv[1]) : none);
            if (uColour[2].x != 1) current = Stage(2, current, uHasTex.z != 0 ? texture(uTex2, vUv[2]) : none);
        }
    }
    fragColour = current;
}
)";

// Gives a shader the caller must delete, or 0 after printing the log and deleting the failed
// shader. The right context must be current.
GLuint Compile(GLenum kind, const char* source)
{
    const GlApi& gl = Gl();
    GLuint shader = gl.CreateShader(kind);
    gl.ShaderSource(shader, 1, &source, nullptr);
    gl.CompileShader(shader);
    GLint ok = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    char log[1024] = {};
    gl.GetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
    std::fprintf(stderr, "orvane: OpenGL shader: %s\n", log);
    gl.DeleteShader(shader);
    return 0;
}

// A value without a case of its own ends as GL_ONE, so an unknown factor still gives a valid blend
// state.
GLenum BlendFactor(uint32_t f)
{
    switch (f) {
    case GPU_BLEND_ZERO: return GL_ZERO;
    case GPU_BLEND_SRC_COLOR: return GL_SRC_COLOR;
    case GPU_BLEND_INV_SRC_COLOR: return GL_ONE_MINUS_SRC_COLOR;
    case GPU_BLEND_SRC_ALPHA: return GL_SRC_ALPHA;
    case GPU_BLEND_INV_SRC_ALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case GPU_BLEND_DEST_ALPHA: return GL_DST_ALPHA;
    case GPU_BLEND_INV_DEST_ALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case GPU_BLEND_DEST_COLOR: return GL_DST_COLOR;
    case GPU_BLEND_INV_DEST_COLOR: return GL_ONE_MINUS_DST_COLOR;
    default: return GL_ONE;
    }
}

// Addition is the fallback for any operation not listed.
GLenum BlendEquation(uint32_t op)
{
    switch (op) {
    case GPU_BLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case GPU_BLENDOP_REV_SUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case GPU_BLENDOP_MIN: return GL_MIN;
    case GPU_BLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

// Sends the whole blend state from the device's fields, so callers may change one field and call
// this without tracking what else is set. The same pair of factors serves colour and alpha. The
// device's context must be current.
void ApplyBlend(const GlDevice& d)
{
    const GlApi& gl = Gl();
    if (d.alphaBlend) gl.Enable(GL_BLEND);
    else gl.Disable(GL_BLEND);
    gl.BlendFunc(BlendFactor(d.srcBlend), BlendFactor(d.destBlend));
    gl.BlendEquation(BlendEquation(d.blendOp));
}

// Everything except point and none counts as linear. The result holds no mip choice;
// GlApplySampler adds that for minification.
GLint Filter(uint32_t filter) { return filter == GPU_FILTER_POINT || filter == GPU_FILTER_NONE ? GL_NEAREST : GL_LINEAR; }

GLint Wrap(uint32_t address) { return address == GPU_ADDRESS_CLAMP ? GL_CLAMP_TO_EDGE : GL_REPEAT; }

// The fixed-function program's uniforms from the device's stage states.
void UseStages(const GlDevice& d)
{
    const GlApi& gl = Gl();
    GLuint p = d.fixedProgram;
    // The Uniform calls below write to the program in use, so this has to come before them.
    gl.UseProgram(p);
    const char* colourNames[3] = {"uColour[0]", "uColour[1]", "uColour[2]"};
    const char* alphaNames[3] = {"uAlpha[0]", "uAlpha[1]", "uAlpha[2]"};
    const char* texNames[3] = {"uTex0", "uTex1", "uTex2"};
    for (int s = 0; s < 3; s++) {
        const GlStage& st = d.stages[s];
        gl.Uniform3i(gl.GetUniformLocation(p, colourNames[s]), GLint(st.colorOp), GLint(st.colorArg1), GLint(st.colorArg2));
        gl.Uniform3i(gl.GetUniformLocation(p, alphaNames[s]), GLint(st.alphaOp), GLint(st.alphaArg1), GLint(st.alphaArg2));
        // Stage s uses texture unit s; the sampler uniform, the texture and the sampler object
        // must all name the same unit.
        gl.Uniform1i(gl.GetUniformLocation(p, texNames[s]), s);
        gl.ActiveTexture(GL_TEXTURE0 + s);
        GlObject* t = GlFind(d.textures[s], GL_KIND_TEXTURE);
        gl.BindTexture(GL_TEXTURE_2D, t ? t->texture : 0);
        // A sampler object overrides the texture's own filter and wrap settings on its unit, so
        // one texture can be read differently by two stages.
        gl.BindSampler(GLuint(s), d.samplers[s]);
    }
    // For a stage without a texture the shader substitutes opaque black instead of sampling.
    gl.Uniform3i(gl.GetUniformLocation(p, "uHasTex"), d.textures[0] != 0, d.textures[1] != 0, d.textures[2] != 0);
    // The factor is packed as alpha, red, green, blue from the top byte down: 0x80FF0000 becomes
    // red 1, green 0, blue 0 and alpha 128 / 255 = 0.502.
    uint32_t f = d.textureFactor;
    gl.Uniform4f(gl.GetUniformLocation(p, "uFactor"), float((f >> 16) & 0xFF) / 255.0f, float((f >> 8) & 0xFF) / 255.0f,
                 float(f & 0xFF) / 255.0f, float(f >> 24) / 255.0f);
}

}  // namespace

// Joins the shared vertex shader with the given fragment source. The caller owns the returned
// program; 0 means a compile or link step failed, its log was printed and everything made here was
// deleted.
GLuint GlBuildProgram(const char* fragmentSource)
{
    const GlApi& gl = Gl();
    GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, fragmentSource) : 0;
    if (!fs) {
        if (vs) gl.DeleteShader(vs);
        return 0;
    }
    GLuint program = gl.CreateProgram();
    gl.AttachShader(program, vs);
    gl.AttachShader(program, fs);
    gl.LinkProgram(program);
    // Deleting an attached shader just marks it: OpenGL keeps it until the program is deleted, so
    // this is correct before the link result is known and leaves no shader to free later.
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    GLint ok = 0;
    gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok) return program;
    char log[1024] = {};
    gl.GetProgramInfoLog(program, sizeof log - 1, nullptr, log);
    std::fprintf(stderr, "orvane: OpenGL program: %s\n", log);
    gl.DeleteProgram(program);
    return 0;
}

void GlApplySampler(GLuint sampler, const GlSampler& s)
{
    const GlApi& gl = Gl();
    gl.SamplerParameteri(sampler, GL_TEXTURE_WRAP_S, Wrap(s.addressU));
    gl.SamplerParameteri(sampler, GL_TEXTURE_WRAP_T, Wrap(s.addressV));
    gl.SamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, Filter(s.magFilter));
    GLint min = Filter(s.minFilter);
    // OpenGL packs the minification and mip filters into one value. Linear minification with point
    // mips gives GL_LINEAR_MIPMAP_NEAREST; with no mip filter the plain value stays and the base
    // level alone is sampled. Magnification has no mip variants, so it is set separately above.
    if (s.mipFilter == GPU_FILTER_POINT) min = min == GL_NEAREST ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_NEAREST;
    else if (s.mipFilter != GPU_FILTER_NONE) min = min == GL_NEAREST ? GL_NEAREST_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_LINEAR;
    gl.SamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, min);
}

// Prepares the objects and state that GlDrawStrip relies on, with the device's context current. On
// -1 nothing is cleaned up here; CreateDevice releases the whole device.
int GlSetupDrawing(GlDevice& d)
{
    const GlApi& gl = Gl();
    d.fixedProgram = GlBuildProgram(kStagesShader);
    if (!d.fixedProgram) return -1;
    gl.GenVertexArrays(1, &d.vertexArray);
    gl.GenBuffers(1, &d.vertexBuffer);
    // The vertex array records the pointers set below, and each pointer records the buffer bound
    // at that moment, so both must be bound first.
    gl.BindVertexArray(d.vertexArray);
    gl.BindBuffer(GL_ARRAY_BUFFER, d.vertexBuffer);
    // ScreenVertex: x, y, z, rhw; the colour as B, G, R, A bytes; eight coordinate pairs.
    gl.VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 84, reinterpret_cast<void*>(0));
    // GL_BGRA in place of a component count swaps the bytes on fetch, so the shader receives red
    // first. OpenGL accepts it for bytes only when they are normalised.
    gl.VertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 84, reinterpret_cast<void*>(16));
    // Attributes 0 and 1 have their pointers already and are just enabled here. Coordinate pairs
    // start at byte 20: attribute 2 at 20, attribute 9 at 20 + 8 * 7 = 76, and 76 + 8 = 84 is the
    // stride.
    for (GLuint i = 0; i < 10; i++) {
        if (i >= 2) gl.VertexAttribPointer(i, 2, GL_FLOAT, GL_FALSE, 84, reinterpret_cast<void*>(uintptr_t(20 + 8 * (i - 2))));
        gl.EnableVertexAttribArray(i);
    }
    gl.GenSamplers(3, d.samplers);
    for (int s = 0; s < 3; s++) {
        // Direct3D 9's defaults: stage 0 modulates texture and diffuse colour, takes the texture's alpha;
        // the later stages are off; point sampling, no mip levels, wrapped coordinates.
        d.stages[s] = s == 0 ? GlStage{GPU_OP_MODULATE, GPU_ARG_TEXTURE, GPU_ARG_CURRENT, GPU_OP_SELECT_ARG1,
                                       GPU_ARG_TEXTURE, GPU_ARG_CURRENT}
                             : GlStage{GPU_OP_DISABLE, GPU_ARG_TEXTURE, GPU_ARG_CURRENT, GPU_OP_DISABLE,
                                       GPU_ARG_TEXTURE, GPU_ARG_CURRENT};
        d.samplerStates[s] = {GPU_ADDRESS_WRAP, GPU_ADDRESS_WRAP, GPU_FILTER_POINT, GPU_FILTER_POINT, GPU_FILTER_NONE};
        GlApplySampler(d.samplers[s], d.samplerStates[s]);
    }
    // Without a depth test, drawing order alone decides what is on top, which suits a vertex
    // shader that gives every vertex depth 0. Without culling, strips of either winding are drawn.
    gl.Disable(GL_DITHER);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_CULL_FACE);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    ApplyBlend(d);
    return 0;
}

// Stores the value and resends the blend state. The texture factor needs no OpenGL call of its
// own, since UseStages reads it at the next draw with the fixed program.
void GlSetRenderState(GlDevice& d, int32_t state, uint32_t value)
{
    switch (state) {
    case GPU_RS_ALPHA_BLEND: d.alphaBlend = value; break;
    case GPU_RS_SRC_BLEND: d.srcBlend = value; break;
    case GPU_RS_DEST_BLEND: d.destBlend = value; break;
    case GPU_RS_BLEND_OP: d.blendOp = value; break;
    case GPU_RS_TEXTURE_FACTOR: d.textureFactor = value; break;
    default: return;  // culling, depth and lighting stay off: pre-transformed strips need none of them
    }
    ApplyBlend(d);
}

// The stage indexes the arrays unchecked; the driver entry has already limited it to 0 to 2. The
// sampler object is updated at once, not at the next draw.
void GlSetSamplerState(GlDevice& d, int32_t stage, int32_t state, uint32_t value)
{
    GlSampler& s = d.samplerStates[stage];
    switch (state) {
    case GPU_SAMP_ADDRESS_U: s.addressU = value; break;
    case GPU_SAMP_ADDRESS_V: s.addressV = value; break;
    case GPU_SAMP_MAG_FILTER: s.magFilter = value; break;
    case GPU_SAMP_MIN_FILTER: s.minFilter = value; break;
    case GPU_SAMP_MIP_FILTER: s.mipFilter = value; break;
    default: return;
    }
    GlApplySampler(d.samplers[stage], s);
}

// Draws into the current target with the open effect pass or the fixed stages. The caller has made
// the device current. A strip of n triangles has n + 2 vertices, so 2 primitives read 4 * 84 = 336
// bytes from the array.
int GlDrawStrip(GpuHandle deviceHandle, GlDevice& d, int32_t primitives, const void* vertices, int32_t stride)
{
    const GlApi& gl = Gl();
    if (!d.inScene || primitives <= 0 || stride != 84 || !vertices) return -1;
    // The back buffer is the default; a render target replaces the framebuffer and both sizes
    // together.
    GLuint framebuffer = d.backFramebuffer;
    int32_t width = d.params.backBufferWidth, height = d.params.backBufferHeight;
    if (d.renderTarget && GlSurfaceTarget(d.renderTarget, &framebuffer, &width, &height) != 0) return -1;
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.Viewport(0, 0, width, height);
    // effectInPass is set by effectBeginPass and zeroed by effectEndPass. It is a handle, looked
    // up afresh for each draw.
    GlObject* effect = GlFind(d.effectInPass, GL_KIND_EFFECT);
    if (effect && effect->device == deviceHandle) GlUseEffect(*effect->effect);
    else UseStages(d);
    GLuint program = effect ? effect->effect->program : d.fixedProgram;
    // Must be the same size as the viewport, or vertices miss the pixel centres. It is sent per
    // draw because the target and the program can both change between draws.
    gl.Uniform2f(gl.GetUniformLocation(program, "uTargetSize"), float(width), float(height));
    gl.BindVertexArray(d.vertexArray);
    gl.BindBuffer(GL_ARRAY_BUFFER, d.vertexBuffer);
    // Replaces the buffer's whole store, so a draw still using the previous vertices is not
    // disturbed. OpenGL copies the data before returning, and the caller may reuse its array.
    gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(primitives + 2) * 84, vertices, GL_STREAM_DRAW);
    gl.DrawArrays(GL_TRIANGLE_STRIP, 0, primitives + 2);
    return gl.GetError() == GL_NO_ERROR ? 0 : -1;
}
