// The OpenGL device behind gpu_device.h. Internal to platform/.
//
// Entry points load at run time (libEGL.so.1 by dlopen, the rest through eglGetProcAddress), so the
// program starts without OpenGL libraries and then gets no context. One EGL display on Mesa's
// surfaceless platform serves the devices of windows that are not OpenGL-capable; it is kept until
// exit. A device for an OpenGL-capable window takes the backend's context on that window instead
// (gpu_gl_window.h), with entry points of the backend's. Each device is an OpenGL 3.3 core context
// with a framebuffer object as its back buffer; every call runs on the device thread
// (GlRunOnDeviceThread), where the contexts are made current.
#pragma once
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glcorearb.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gpu_device.h"
#include "gpu_gl_window.h"

#define ORVANE_GL_FUNCTIONS(X)                                                                       \
    X(PFNGLGETSTRINGPROC, GetString) X(PFNGLGETINTEGERVPROC, GetIntegerv)                            \
    X(PFNGLGETERRORPROC, GetError) X(PFNGLGENTEXTURESPROC, GenTextures)                              \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures) X(PFNGLBINDTEXTUREPROC, BindTexture)                  \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D) X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                      \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri) X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers) X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)  \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer) X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D) \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus) X(PFNGLREADPIXELSPROC, ReadPixels)    \
    X(PFNGLPIXELSTOREIPROC, PixelStorei) X(PFNGLVIEWPORTPROC, Viewport)                              \
    X(PFNGLCLEARCOLORPROC, ClearColor) X(PFNGLCLEARPROC, Clear) X(PFNGLENABLEPROC, Enable)           \
    X(PFNGLDISABLEPROC, Disable) X(PFNGLBLENDFUNCPROC, BlendFunc)                                    \
    X(PFNGLBLENDEQUATIONPROC, BlendEquation) X(PFNGLCREATESHADERPROC, CreateShader)                  \
    X(PFNGLSHADERSOURCEPROC, ShaderSource) X(PFNGLCOMPILESHADERPROC, CompileShader)                  \
    X(PFNGLGETSHADERIVPROC, GetShaderiv) X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)              \
    X(PFNGLDELETESHADERPROC, DeleteShader) X(PFNGLCREATEPROGRAMPROC, CreateProgram)                  \
    X(PFNGLATTACHSHADERPROC, AttachShader) X(PFNGLLINKPROGRAMPROC, LinkProgram)                      \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv) X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)          \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram) X(PFNGLUSEPROGRAMPROC, UseProgram)                      \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation) X(PFNGLUNIFORM1IPROC, Uniform1i)              \
    X(PFNGLUNIFORM2FPROC, Uniform2f) X(PFNGLUNIFORM3IPROC, Uniform3i) X(PFNGLUNIFORM4FPROC, Uniform4f) \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation) X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)  \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray) X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)  \
    X(PFNGLGENBUFFERSPROC, GenBuffers) X(PFNGLBINDBUFFERPROC, BindBuffer)                            \
    X(PFNGLBUFFERDATAPROC, BufferData) X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                      \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                                             \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray) X(PFNGLDRAWARRAYSPROC, DrawArrays)  \
    X(PFNGLGENSAMPLERSPROC, GenSamplers) X(PFNGLDELETESAMPLERSPROC, DeleteSamplers)                  \
    X(PFNGLBINDSAMPLERPROC, BindSampler) X(PFNGLSAMPLERPARAMETERIPROC, SamplerParameteri)            \
    X(PFNGLFINISHPROC, Finish) X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)

#define ORVANE_EGL_FUNCTIONS(X)                                                                      \
    X(PFNEGLGETPLATFORMDISPLAYEXTPROC, GetPlatformDisplayEXT) X(PFNEGLINITIALIZEPROC, Initialize)    \
    X(PFNEGLBINDAPIPROC, BindAPI) X(PFNEGLCREATECONTEXTPROC, CreateContext)                          \
    X(PFNEGLDESTROYCONTEXTPROC, DestroyContext) X(PFNEGLMAKECURRENTPROC, MakeCurrent)                \
    X(PFNEGLQUERYSTRINGPROC, QueryString)

struct GlApi {
#define ORVANE_GL_MEMBER(type, name) type name = nullptr;
    ORVANE_GL_FUNCTIONS(ORVANE_GL_MEMBER)
    ORVANE_EGL_FUNCTIONS(ORVANE_GL_MEMBER)
#undef ORVANE_GL_MEMBER
    // Optional: GL_KHR_robustness's reset status (null without it).
    PFNGLGETGRAPHICSRESETSTATUSPROC GetGraphicsResetStatus = nullptr;
    EGLDisplay display = EGL_NO_DISPLAY;
};

// The loaded entry points and the display, made once (device thread); NULL when OpenGL cannot be had.
const GlApi* GlLoad();
// The OpenGL entry points of the backend's window contexts, loaded once through `ops` (its EGL members
// are GlLoad's); NULL when one is missing.
const GlApi* GlLoadWindowApi(const GlWindowOps& ops);
// The entry points of the current device's context (device thread only): GlLoad's, or the window
// contexts' while a device on an OpenGL-capable window is current.
const GlApi& Gl();
// Makes Gl() answer the window contexts' entry points (true) or GlLoad's (device thread only).
void GlSelectApi(bool window);

// Runs the call on the device thread and waits for it (at once when called there).
void GlRunOnDeviceThread(const std::function<void()>& call);

// --- objects (device thread only) ---

enum GlKind { GL_KIND_CONTEXT = 1, GL_KIND_DEVICE, GL_KIND_TEXTURE, GL_KIND_HOST_SURFACE, GL_KIND_LEVEL,
              GL_KIND_TARGET, GL_KIND_BACK_BUFFER, GL_KIND_LAYOUT, GL_KIND_EFFECT };

struct GlStage {
    uint32_t colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
};
struct GlSampler {
    uint32_t addressU, addressV, magFilter, minFilter, mipFilter;
};

struct GlEffect;

struct GlDevice {
    EGLContext context = EGL_NO_CONTEXT;  // on the surfaceless display, unless windowContext is set
    void* windowContext = nullptr;        // the backend's context drawing into the window itself
    const GlWindowOps* windowOps = nullptr;
    int window = 0;
    GpuPresentParams params;
    GLuint backTexture = 0, backFramebuffer = 0, scratchFramebuffer = 0;
    GLuint vertexArray = 0, vertexBuffer = 0, fixedProgram = 0;
    GLuint samplers[3] = {};
    GlStage stages[3];
    GlSampler samplerStates[3];
    GpuHandle textures[3] = {};
    uint32_t srcBlend = GPU_BLEND_ONE, destBlend = GPU_BLEND_ZERO, blendOp = GPU_BLENDOP_ADD;
    uint32_t alphaBlend = 0, textureFactor = 0xFFFFFFFFu;
    GpuHandle renderTarget = 0;  // 0: the back buffer
    GpuHandle effectInPass = 0;  // the effect whose pass is open
    bool inScene = false;
    bool robust = false;
    GpuRect lastSource{}, lastDestination{};  // the last present's rectangles (empty before one)
};

struct GlObject {
    GlKind kind = GL_KIND_CONTEXT;
    GpuHandle device = 0;   // the device it belongs to (a device: itself)
    int32_t width = 0, height = 0, levels = 1, level = 0;
    GLuint texture = 0;     // textures and targets; a level: its texture's
    GLuint framebuffer = 0; // targets
    GpuHandle parent = 0;   // a level: its texture
    std::vector<uint8_t> host;  // host surfaces: width * 4 bytes a row
    bool locked = false;
    std::unique_ptr<GlDevice> dev;
    std::unique_ptr<GlEffect> effect;
};

// A new object of a kind on a device.
inline GlObject GlNew(GlKind kind, GpuHandle device = 0)
{
    GlObject o;
    o.kind = kind;
    o.device = device;
    return o;
}
// A new handle for the object (never one used before).
GpuHandle GlAdd(GlObject object);
// The live object, or NULL; with a kind, NULL for any other kind.
GlObject* GlFind(GpuHandle handle);
GlObject* GlFind(GpuHandle handle, GlKind kind);
// The device of a live object, made current; NULL when either is gone.
GlDevice* GlUseDevice(GpuHandle device);
// The live device that draws into the window itself; 0 for none.
GpuHandle GlDeviceOfWindow(int window);
// Leaves no context current on the device thread (a thread holds one window-system binding's context
// at a time: EGL's or the backend's).
void GlReleaseCurrent();
// Releases the object; a device takes everything made on it along.
void GlRelease(GpuHandle handle);

// A surface to draw into or read from: the framebuffer, its size. 0 when the handle is none of those.
int GlSurfaceTarget(GpuHandle surface, GLuint* framebuffer, int32_t* width, int32_t* height);

// --- drawing (device thread, device current) ---

// The fixed-function program, vertex array and samplers of a new device, and Direct3D 9's default states.
int GlSetupDrawing(GlDevice& device);
void GlSetRenderState(GlDevice& device, int32_t state, uint32_t value);
void GlSetSamplerState(GlDevice& device, int32_t stage, int32_t state, uint32_t value);
int GlDrawStrip(GpuHandle deviceHandle, GlDevice& device, int32_t primitives, const void* vertices, int32_t stride);
// Compiles and links a program from the shared vertex shader and a fragment shader; 0 on failure.
GLuint GlBuildProgram(const char* fragmentSource);
// Sets a sampler object from Direct3D-style states.
void GlApplySampler(GLuint sampler, const GlSampler& states);

// --- effects ---

struct GlEffectParam {
    std::string name;
    float value[2] = {0, 0};
    GLint location = -1;
};
struct GlEffect {
    std::string technique, pass, textureName, samplerName;
    GlSampler samplerStates{GPU_ADDRESS_CLAMP, GPU_ADDRESS_CLAMP, GPU_FILTER_POINT, GPU_FILTER_POINT, GPU_FILTER_NONE};
    std::vector<GlEffectParam> params;
    GLuint program = 0, sampler = 0;
    GLint samplerLocation = -1;
    GpuHandle texture = 0;
    bool techniqueSet = false, begun = false;
};
// Reads an effect of the program's own format (a header, then GLSL) and builds it; NULL on failure.
std::unique_ptr<GlEffect> GlMakeEffect(const uint8_t* data, size_t size);
// Binds the effect's program, texture, sampler and values for a draw.
void GlUseEffect(GlEffect& effect);
