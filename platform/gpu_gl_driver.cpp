// The OpenGL driver of the present module: each call runs on the device thread. Textures hold RGBA8
// moved as B, G, R, A bytes (the engine's order); a device's back buffer is a framebuffer object of the
// present parameters' size, row 0 on top, kept across presents. On an OpenGL-capable window a present
// blits the source rectangle onto the window's destination rectangle (rows flipped) and swaps; it reads
// the rectangle back into the window's backing image only for a present the capture writes. Elsewhere
// (headless), and while something is drawn over the window's picture (menus, child areas), a present
// reads the rectangle back into the backing image, which the backend shows.
#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>

#include "backend.h"
#include "gpu_gl.h"
#include "present.h"
#include "window.h"

namespace {

// Guards the queue of states that GpuQueueDeviceStates fills and DeviceState empties. Both use it
// on their caller's thread, not on the device thread.
std::mutex g_statesMutex;
std::deque<int> g_queuedStates;
std::string g_rendererName;
// The name is written on the device thread and read by GpuRendererName on its caller's thread.
std::mutex g_rendererMutex;
// Atomic because presents are counted on the presenting thread and devices on the device thread,
// while the getters may be called from elsewhere.
std::atomic<long> g_devicePresents{0};
std::atomic<long> g_devicesMade{0};

// Runs f on the device thread and hands back its result. The lambdas passed here capture by
// reference, so GlRunOnDeviceThread has to finish f before it returns. The result type must be
// default-constructible and not void, which is why release calls GlRunOnDeviceThread directly. All
// returns in one lambda must agree on a type, hence the GpuHandle(0) and int(...) casts.
template <class F>
auto OnDevice(F f) -> decltype(f())
{
    decltype(f()) result{};
    GlRunOnDeviceThread([&] { result = f(); });
    return result;
}

// Clears level `level` of a texture to 0 through the device's scratch framebuffer.
void ClearTextureLevel(GlDevice& d, GLuint texture, int32_t level)
{
    const GlApi& gl = Gl();
    gl.BindFramebuffer(GL_FRAMEBUFFER, d.scratchFramebuffer);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, level);
    gl.ClearColor(0, 0, 0, 0);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    // Detaches the level again so the scratch framebuffer holds no reference to a texture that may
    // be deleted. The scratch framebuffer stays bound; drawing code binds its own.
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
}

// A texture of `levels` levels holding 0; 0 on failure.
GLuint MakeTexture(GlDevice& d, int32_t width, int32_t height, int32_t levels)
{
    const GlApi& gl = Gl();
    GLuint texture = 0;
    gl.GenTextures(1, &texture);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    // Each level halves both sides but stops at 1: level 7 of a 256 by 64 texture is 2 by 1, since
    // 64 >> 7 is 0. The null data pointer reserves storage with undefined contents.
    for (int32_t k = 0; k < levels; k++)
        gl.TexImage2D(GL_TEXTURE_2D, k, GL_RGBA8, std::max(1, width >> k), std::max(1, height >> k), 0, GL_BGRA,
                      GL_UNSIGNED_BYTE, nullptr);
    // Without the level count OpenGL takes the texture as incomplete and samples black.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
    // Covers the storage calls above, for example when memory runs out. The half-made texture is
    // deleted before any level is cleared.
    if (gl.GetError() != GL_NO_ERROR) {
        gl.DeleteTextures(1, &texture);
        return 0;
    }
    // Gives the undefined storage a known value. It needs the device's scratch framebuffer to
    // exist already.
    for (int32_t k = 0; k < levels; k++) ClearTextureLevel(d, texture, k);
    return texture;
}

// A framebuffer drawing into the texture's level 0; 0 when incomplete.
GLuint MakeFramebuffer(GLuint texture)
{
    const GlApi& gl = Gl();
    GLuint framebuffer = 0;
    gl.GenFramebuffers(1, &framebuffer);
    // On success the new framebuffer stays bound. It refers to the texture without owning it, so
    // the caller still has to free both.
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return framebuffer;
    gl.DeleteFramebuffers(1, &framebuffer);
    return 0;
}

// Makes an OpenGL 3.3 core context that is not tied to a window, asking first for one that reports
// graphics resets. `robust` tells DeviceState whether asking for the reset status makes sense. No
// context is passed to share with, so textures and programs belong to this context alone.
EGLContext MakeContext(bool* robust)
{
    const GlApi& gl = Gl();
    const EGLint robustAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                    EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                    EGL_CONTEXT_OPENGL_RESET_NOTIFICATION_STRATEGY, EGL_LOSE_CONTEXT_ON_RESET,
                                    EGL_NONE};
    EGLContext c = gl.CreateContext(gl.display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, robustAttribs);
    *robust = c != EGL_NO_CONTEXT;
    if (c != EGL_NO_CONTEXT) return c;
    // Same version and profile without the reset strategy, for systems that refuse the first
    // request. EGL_NO_CONTEXT from here makes CreateDevice fail.
    const EGLint attribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                              EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    return gl.CreateContext(gl.display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attribs);
}

// The backend's context on the window when the window is OpenGL-capable and one can be made, left not
// current; else nothing changes.
void MakeWindowContext(GlDevice& d, int window)
{
    const GlWindowOps* ops = Backend().glWindow;
    if (!ops || !WindowIsGlCapable(window)) return;
    // The device thread gives up its current context before the backend makes another, and the
    // makeCurrent call below again leaves none current, so the next GlUseDevice starts from a
    // thread without a context.
    GlReleaseCurrent();
    void* context = ops->createContext(window, &d.robust);
    if (!context) return;
    ops->makeCurrent(0, nullptr);
    // Without the window's OpenGL functions the context is useless, so it is deleted and the
    // device's fields stay unset; CreateDevice then falls back to MakeContext, which also rewrites
    // `robust`.
    if (!GlLoadWindowApi(*ops)) {
        ops->deleteContext(context);
        return;
    }
    // Both fields are set together, after every step has succeeded. BlitToWindow relies on this
    // when it uses windowOps because windowContext is set.
    d.windowContext = context;
    d.windowOps = ops;
}

// Builds a device in a fixed order: context, table entry, scratch framebuffer, back buffer,
// drawing state. The result is 0 if any step fails. Runs on the device thread.
GpuHandle CreateDevice(GpuHandle context, int window, const GpuPresentParams& params)
{
    if (!GlFind(context, GL_KIND_CONTEXT)) return 0;
    auto dev = std::make_unique<GlDevice>();
    MakeWindowContext(*dev, window);
    if (!dev->windowContext) dev->context = MakeContext(&dev->robust);
    if (!dev->windowContext && dev->context == EGL_NO_CONTEXT) return 0;
    GlObject o = GlNew(GL_KIND_DEVICE);
    dev->window = window;
    dev->params = params;
    // A size of 0 or less becomes 1, so the back buffer texture can always be given a valid size.
    dev->params.backBufferWidth = std::max(1, params.backBufferWidth);
    dev->params.backBufferHeight = std::max(1, params.backBufferHeight);
    // The reference stays valid through the moves below: they pass on ownership of the heap object
    // without moving the object itself.
    GlDevice& d = *dev;
    o.dev = std::move(dev);
    GpuHandle h = GlAdd(std::move(o));
    // GlUseDevice works on a handle, so the device had to enter the table first. From here on a
    // failure is undone by releasing that handle.
    if (!GlUseDevice(h)) {
        GlRelease(h);
        return 0;
    }
    const GlApi& gl = Gl();
    {
        std::lock_guard<std::mutex> lock(g_rendererMutex);
        // The first device to get this far sets the name; later ones find it filled and leave it.
        if (g_rendererName.empty()) g_rendererName = reinterpret_cast<const char*>(gl.GetString(GL_RENDERER));
    }
    // Has to precede MakeTexture, which clears new levels through this framebuffer.
    gl.GenFramebuffers(1, &d.scratchFramebuffer);
    d.backTexture = MakeTexture(d, d.params.backBufferWidth, d.params.backBufferHeight, 1);
    d.backFramebuffer = d.backTexture ? MakeFramebuffer(d.backTexture) : 0;
    if (!d.backFramebuffer || GlSetupDrawing(d) != 0) {
        GlRelease(h);
        return 0;
    }
    g_devicesMade++;
    return h;
}

// Accepts just the A8R8G8B8 format and sizes up to the context's own limit, which is why the
// device must be current before the check. Returns 0 on refusal.
GpuHandle CreateTexture(GpuHandle device, int32_t width, int32_t height, int32_t levels, int32_t format)
{
    GlDevice* d = GlUseDevice(device);
    GLint max = 0;
    if (d) Gl().GetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
    if (!d || format != GPU_FORMAT_A8R8G8B8 || width <= 0 || height <= 0 || width > max || height > max) return 0;
    // A level count of 0 or less asks for the full chain down to 1 by 1. For 256 by 64 the loop
    // stops at 9, because 256 >> 8 is still 1 and 256 >> 9 is 0.
    if (levels <= 0)
        for (levels = 1; (width >> levels) > 0 || (height >> levels) > 0;) levels++;
    GlObject o = GlNew(GL_KIND_TEXTURE, device);
    o.width = width;
    o.height = height;
    o.levels = levels;
    o.texture = MakeTexture(*d, width, height, levels);
    return o.texture ? GlAdd(std::move(o)) : 0;
}

// Goes through CreateTexture for its checks and clearing, then moves the texture into a target
// object that also has a framebuffer. The intermediate texture handle is released either way.
GpuHandle CreateRenderTarget(GpuHandle device, int32_t width, int32_t height, int32_t format)
{
    GpuHandle texture = CreateTexture(device, width, height, 1, format);
    GlObject* t = GlFind(texture);
    if (!t) return 0;
    GlObject o = GlNew(GL_KIND_TARGET, device);
    o.width = width;
    o.height = height;
    o.texture = t->texture;
    o.framebuffer = MakeFramebuffer(t->texture);
    t->texture = 0;  // the target owns the texture now
    GlRelease(texture);
    if (o.framebuffer) return GlAdd(std::move(o));
    // The target never entered the table, so its texture has to be deleted by hand.
    Gl().DeleteTextures(1, &o.texture);
    return 0;
}

// The pixels live in ordinary memory and reach a texture through UpdateSurface. No OpenGL call is
// made, so the device need only exist, not be current.
GpuHandle CreateSurface(GpuHandle device, int32_t width, int32_t height, int32_t format, int32_t pool)
{
    if (!GlFind(device, GL_KIND_DEVICE) || format != GPU_FORMAT_A8R8G8B8 || pool != GPU_POOL_SYSTEM_MEMORY ||
        width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return 0;
    GlObject o = GlNew(GL_KIND_HOST_SURFACE, device);
    o.width = width;
    o.height = height;
    // The conversion to size_t comes before multiplying: 16384 * 16384 * 4 bytes is 1 GiB, and
    // larger products would not fit a 32-bit int.
    o.host.assign(size_t(width) * size_t(height) * 4, 0);
    return GlAdd(std::move(o));
}

// Makes a handle that shares the texture's OpenGL name and holds no pixels itself. The size
// follows the same halving as MakeTexture.
GpuHandle TextureLevel(GpuHandle texture, int32_t level)
{
    GlObject* t = GlFind(texture, GL_KIND_TEXTURE);
    if (!t || level < 0 || level >= t->levels) return 0;
    GlObject o = GlNew(GL_KIND_LEVEL);
    o.device = t->device;
    // Lets UpdateSurface check that the texture behind the level still exists before using the
    // shared name.
    o.parent = texture;
    o.level = level;
    o.texture = t->texture;
    o.width = std::max(1, t->width >> level);
    o.height = std::max(1, t->height >> level);
    return GlAdd(std::move(o));
}

// The handle carries a size but no OpenGL names; SetRenderTarget recognises it by its kind. Each
// call adds a new handle. Index 0 is the one accepted.
GpuHandle BackBuffer(GpuHandle device, int32_t index)
{
    GlObject* d = GlFind(device, GL_KIND_DEVICE);
    if (!d || index != 0) return 0;
    GlObject o = GlNew(GL_KIND_BACK_BUFFER, device);
    o.width = d->dev->params.backBufferWidth;
    o.height = d->dev->params.backBufferHeight;
    return GlAdd(std::move(o));
}

// Copies a host surface into a texture level, top left to top left, cut to the smaller of the two
// sizes. Both must belong to this device, and a locked source is refused because the caller may
// still be writing to it.
int UpdateSurface(GpuHandle device, GpuHandle source, GpuHandle destination)
{
    GlObject* s = GlFind(source, GL_KIND_HOST_SURFACE);
    GlObject* l = GlFind(destination, GL_KIND_LEVEL);
    if (!s || !l || s->locked || s->device != device || l->device != device || !GlFind(l->parent) || !GlUseDevice(device))
        return -1;
    const GlApi& gl = Gl();
    gl.BindTexture(GL_TEXTURE_2D, l->texture);
    // Rows in memory are as wide as the surface, even when fewer pixels are copied. From a
    // 100-wide surface to a 64-wide level, OpenGL reads 64 pixels and skips 36 per row. The length
    // goes back to 0 afterwards so that other uploads see tightly packed rows.
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, s->width);
    gl.TexSubImage2D(GL_TEXTURE_2D, l->level, 0, 0, std::min(s->width, l->width), std::min(s->height, l->height),
                     GL_BGRA, GL_UNSIGNED_BYTE, s->host.data());
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return gl.GetError() == GL_NO_ERROR ? 0 : -1;
}

// Records the target without binding it; Clear and GlDrawStrip resolve it each time they run.
// Level 0 of a texture is not accepted here, just the back buffer and surfaces from
// CreateRenderTarget.
int SetRenderTarget(GpuHandle device, int32_t index, GpuHandle surface)
{
    GlDevice* d = GlUseDevice(device);
    GlObject* o = GlFind(surface);
    if (!d || index != 0 || !o || o->device != device) return -1;
    // 0 stands for the back buffer, so the back buffer handle itself need not be kept.
    if (o->kind == GL_KIND_BACK_BUFFER) d->renderTarget = 0;
    else if (o->kind == GL_KIND_TARGET) d->renderTarget = surface;
    else return -1;
    return 0;
}

// Reads part of a surface into the caller's memory as B, G, R, A bytes, top row first. No flip is
// needed because row 0 of the framebuffer is the top row.
int ReadSurface(GpuHandle surface, const GpuRect& r, uint8_t* pixels, int32_t pitch)
{
    GLuint framebuffer = 0;
    int32_t width = 0, height = 0;
    GlObject* o = GlFind(surface);
    if (!o || !pixels || GlSurfaceTarget(surface, &framebuffer, &width, &height) != 0 || !GlUseDevice(o->device))
        return -1;
    int32_t w = r.right - r.left, h = r.bottom - r.top;
    // The rectangle must be non-empty and lie wholly inside the surface; it is refused, not
    // clipped. The pitch must be a multiple of 4 because OpenGL takes the row length in pixels.
    if (r.left < 0 || r.top < 0 || w <= 0 || h <= 0 || r.right > width || r.bottom > height || pitch < w * 4 || pitch % 4)
        return -1;
    const GlApi& gl = Gl();
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // For 100 pixels at a pitch of 512 the row length is 128, so 28 pixels of the caller's memory
    // are left untouched after each row. ReadBackBuffer counts on the length being 0 again
    // afterwards.
    gl.PixelStorei(GL_PACK_ROW_LENGTH, pitch / 4);
    gl.ReadPixels(r.left, r.top, w, h, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    gl.PixelStorei(GL_PACK_ROW_LENGTH, 0);
    return gl.GetError() == GL_NO_ERROR ? 0 : -1;
}

// Fills the whole current target, and works outside a scene as well. The sizes are fetched because
// GlSurfaceTarget supplies them, not because the clear needs them.
int Clear(GpuHandle device, uint32_t colour)
{
    GlDevice* d = GlUseDevice(device);
    if (!d) return -1;
    GLuint framebuffer = d->backFramebuffer;
    int32_t w = 0, h = 0;
    if (d->renderTarget && GlSurfaceTarget(d->renderTarget, &framebuffer, &w, &h) != 0) return -1;
    const GlApi& gl = Gl();
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // The colour is packed with alpha in the top byte: 0xFF204060 gives red 0.125, green 0.251,
    // blue 0.376 and alpha 1.
    gl.ClearColor(float((colour >> 16) & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                  float(colour & 0xFF) / 255.0f, float(colour >> 24) / 255.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    return 0;
}

// Values are stored as given and sent to the shader by UseStages at the next draw with the fixed
// program.
int SetStageState(GpuHandle device, int32_t stage, int32_t state, uint32_t value)
{
    GlDevice* d = GlUseDevice(device);
    if (!d || stage < 0 || stage > 7) return -1;
    if (stage > 2) return 0;  // stages past 2 are never reached
    GlStage& s = d->stages[stage];
    // The order must match the GPU_STAGE_ constants from COLOR_OP to ALPHA_ARG2, since the state's
    // distance from the first one is the index. The range check below keeps that index within the
    // six entries.
    uint32_t* fields[] = {&s.colorOp, &s.colorArg1, &s.colorArg2, &s.alphaOp, &s.alphaArg1, &s.alphaArg2};
    if (state < GPU_STAGE_COLOR_OP || state > GPU_STAGE_ALPHA_ARG2) return -1;
    *fields[state - GPU_STAGE_COLOR_OP] = value;
    return 0;
}

// Handle 0 unbinds the stage. A texture must belong to the same device. Stages 3 to 7 have no
// slot: clearing one succeeds, while putting a texture there is refused.
int SetTexture(GpuHandle device, int32_t stage, GpuHandle texture)
{
    GlDevice* d = GlUseDevice(device);
    if (!d || stage < 0 || stage > 7) return -1;
    if (texture) {
        GlObject* t = GlFind(texture, GL_KIND_TEXTURE);
        if (!t || t->device != device) return -1;
    }
    if (stage <= 2) d->textures[stage] = texture;
    return texture && stage > 2 ? -1 : 0;
}

// The back buffer's source rectangle clipped to the back buffer; false when nothing is left.
bool PresentSource(const GlDevice& d, const GpuRect* source, GpuRect* r)
{
    const GpuRect whole{0, 0, d.params.backBufferWidth, d.params.backBufferHeight};
    *r = source ? *source : whole;
    // On a 640-wide back buffer a source from -10 to 700 becomes 0 to 640. A rectangle wholly
    // outside ends with right not above left and is reported as empty.
    r->left = std::max(r->left, 0);
    r->top = std::max(r->top, 0);
    r->right = std::min(r->right, whole.right);
    r->bottom = std::min(r->bottom, whole.bottom);
    return r->right > r->left && r->bottom > r->top;
}

// The rows are packed without gaps, which relies on the pack row length being 0. The rectangle
// must already have been clipped by PresentSource, as the sizes are converted to size_t unchecked.
std::vector<uint8_t> ReadBackBuffer(const GlDevice& d, const GpuRect& r)
{
    std::vector<uint8_t> pixels(size_t(r.right - r.left) * size_t(r.bottom - r.top) * 4);
    const GlApi& gl = Gl();
    gl.BindFramebuffer(GL_FRAMEBUFFER, d.backFramebuffer);
    gl.ReadPixels(r.left, r.top, r.right - r.left, r.bottom - r.top, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// The window's default framebuffer: black, the source rectangle on the destination one, shown. Its rows
// count from the bottom, the back buffer's from the top; the client area is the framebuffer's lowest
// `clientHeight` rows (a menu bar lies above it).
void BlitToWindow(const GlDevice& d, const GpuRect& r, const GpuRect& dest, int clientHeight)
{
    const GlApi& gl = Gl();
    // Binds the window for reading and drawing, and clears all of it, because a swap can leave the
    // buffer undefined and the picture may cover just part of the window.
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.ClearColor(0, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    // Changes the reading side alone; the window stays the drawing side for the blit.
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, d.backFramebuffer);
    // Giving the destination's top as the larger y turns the rows over. With a client height of
    // 600 and a destination from 0 to 480, the picture runs from y 600 down to 120, leaving the
    // lowest 120 rows black.
    gl.BlitFramebuffer(r.left, r.top, r.right, r.bottom, dest.left, clientHeight - dest.top, dest.right,
                       clientHeight - dest.bottom, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl.BindFramebuffer(GL_FRAMEBUFFER, d.backFramebuffer);
    d.windowOps->swap(d.window);
}

// Read-back pixels of the source rectangle onto the destination rectangle of the window's backing image.
void BlitIntoBacking(int window, const std::vector<uint8_t>& pixels, const GpuRect& source, const GpuRect& dest)
{
    // The pixels hold the source rectangle and nothing else, so the blit reads them from 0, 0 and
    // takes just the size from `source`.
    const int w = source.right - source.left, h = source.bottom - source.top;
    WindowBlit(window, BlitSource{pixels.data(), w, h, w * 4}, 0, 0, w, h, dest.left, dest.top,
               dest.right - dest.left, dest.bottom - dest.top, PRESENT_NEAREST);
}

// What Present needs to know about the device, copied out so that no device pointer leaves the
// device thread. Window 0 means there is nothing to present to, including when the device could
// not be used.
struct PresentWindow {
    int window = 0;
    bool own = false;  // the device shows the picture in the window itself
};

// Shows the back buffer in the device's window. Two trips go to the device thread, one to learn
// the window and one to read or blit; the questions to the backend and the final window calls
// happen on the caller's thread between and after them. Returns -1 when the device, the client
// size or a non-empty source is lacking.
int Present(GpuHandle device, const GpuRect* source, const GpuRect* destination)
{
    const PresentWindow target = OnDevice([&] {
        GlDevice* d = GlUseDevice(device);
        return d ? PresentWindow{d->window, d->windowContext != nullptr} : PresentWindow{};
    });
    // The client size straight from the backend, which answers it on any thread.
    const BackendOps& backend = Backend();
    GpuRect dest{0, 0, 0, 0};
    if (!target.window || backend.windowGetClientSize(target.window, &dest.right, &dest.bottom) != 0) return -1;
    // Taken before the caller's rectangle replaces `dest`: BlitToWindow needs the full client
    // height to count rows from the bottom.
    const int clientHeight = dest.bottom;
    if (destination) dest = *destination;
    // A device with a window context still goes through the backing image while the backend
    // composes something over the picture.
    const bool own = target.own && !backend.windowComposed(target.window);
    // Read-back is needed when the backing image is what gets shown, or when this present is to be
    // captured. Otherwise the slow copy from the graphics device is skipped.
    const bool readBack = !own || backend.windowCaptureNext(target.window);
    GpuRect read{};
    std::vector<uint8_t> pixels;
    const bool shown = OnDevice([&] {
        // Looked up again, since the device may have been released since the first trip.
        GlDevice* d = GlUseDevice(device);
        if (!d || !PresentSource(*d, source, &read)) return false;
        if (readBack) pixels = ReadBackBuffer(*d, read);
        if (own) BlitToWindow(*d, read, dest, clientHeight);
        // Kept for GlReadBackLastPresent, which repeats this copy later for a present that skipped
        // the read-back.
        d->lastSource = read;
        d->lastDestination = dest;
        return true;
    });
    if (!shown) return -1;
    if (readBack) BlitIntoBacking(target.window, pixels, read, dest);
    g_devicePresents++;
    // A present made by the device is reported to the backend along with whether the backing image
    // is up to date; otherwise WindowPresent shows the backing image.
    if (own) backend.windowPresentedByDevice(target.window, readBack);
    else WindowPresent(target.window);
    return 0;
}

// Queued states come first, one per call and whatever the device handle is; with none left, the
// device itself is asked.
int DeviceState(GpuHandle device)
{
    {
        // The enclosing block ends the lock before the trip to the device thread, so the mutex is
        // not held while waiting there.
        std::lock_guard<std::mutex> lock(g_statesMutex);
        if (!g_queuedStates.empty()) {
            int s = g_queuedStates.front();
            g_queuedStates.pop_front();
            return s;
        }
    }
    return OnDevice([&] {
        GlDevice* d = GlUseDevice(device);
        if (!d) return int(GPU_DEVICE_LOST);
        // A reset can be detected only on a context made with the reset strategy, and the query
        // function may be absent; without either the device counts as fine.
        if (d->robust && Gl().GetGraphicsResetStatus && Gl().GetGraphicsResetStatus() != GL_NO_ERROR)
            return int(GPU_DEVICE_NOT_RESET);
        return int(GPU_DEVICE_OK);
    });
}

// Also makes the effect's device current, so the steps run through EffectStep may use OpenGL. Null
// when the effect is gone or its device cannot be used.
GlEffect* EffectOf(GpuHandle effect)
{
    GlObject* o = GlFind(effect, GL_KIND_EFFECT);
    return o && GlUseDevice(o->device) ? o->effect.get() : nullptr;
}

// An effect call that needs only the effect: 0, or -1 when it is gone or `step` refuses.
template <class F>
int EffectStep(GpuHandle effect, F step)
{
    return OnDevice([&] {
        GlEffect* e = EffectOf(effect);
        // The short circuit keeps `step` from running without an effect. GlFind supplies the
        // object around it, for steps that need its device.
        return e && step(*e, *GlFind(effect)) ? 0 : -1;
    });
}

// The driver's function table. Most entries carry their arguments to the device thread and check
// handles there, because the object table and the contexts are used on that thread. The lambdas
// that are entries capture nothing, which lets them become plain function pointers. Designated
// initialisers must keep the order in which GpuDriver declares its members.
const GpuDriver kGl = {
    .createContext = [] {
        return OnDevice([] { return GlLoad() ? GlAdd(GlNew(GL_KIND_CONTEXT)) : GpuHandle(0); });
    },
    .getDisplayMode = [](GpuHandle context, int32_t adapter, GpuDisplayMode* mode) {
        if (!OnDevice([&] { return GlFind(context, GL_KIND_CONTEXT) != nullptr; })) return -1;
        DisplayMode m;
        // When the given adapter has no answer, adapter -1 is asked before giving up. This runs on
        // the caller's thread.
        if (DisplayGetDesktopMode(adapter, &m) != 0 && DisplayGetDesktopMode(-1, &m) != 0) return -1;
        *mode = {m.width, m.height, m.refreshRate, GPU_FORMAT_A8R8G8B8};
        return 0;
    },
    .createDevice = [](GpuHandle context, int32_t, int window, uint32_t, const GpuPresentParams& params) {
        GpuHandle device = OnDevice([&] { return CreateDevice(context, window, params); });
        // The answer is copied into a bool on the device thread, then the window is claimed from
        // the caller's thread. A device without a window context leaves the window unclaimed.
        const bool own = device && OnDevice([&] {
            GlDevice* d = GlUseDevice(device);
            return d && d->windowContext;
        });
        if (own) Backend().windowClaimForDevice(window);
        return device;
    },
    .deviceState = DeviceState,
    .getCaps = [](GpuHandle device, GpuCaps* caps) {
        return OnDevice([&] {
            if (!GlUseDevice(device)) return -1;
            GLint max = 0;
            Gl().GetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
            *caps = {max, max, 0xFFFF0300u};  // OpenGL 3.3 core runs what shader model 3.0 does
            return 0;
        });
    },
    .createTexture = [](GpuHandle device, int32_t w, int32_t h, int32_t levels, uint32_t, int32_t format, int32_t) {
        return OnDevice([&] { return CreateTexture(device, w, h, levels, format); });
    },
    .createSurface = [](GpuHandle device, int32_t w, int32_t h, int32_t format, int32_t pool) {
        return OnDevice([&] { return CreateSurface(device, w, h, format, pool); });
    },
    .textureLevel = [](GpuHandle texture, int32_t level) { return OnDevice([&] { return TextureLevel(texture, level); }); },
    .backBuffer = [](GpuHandle device, int32_t index) { return OnDevice([&] { return BackBuffer(device, index); }); },
    .lockSurface = [](GpuHandle surface, GpuLockedRect* locked) {
        return OnDevice([&] {
            GlObject* s = GlFind(surface, GL_KIND_HOST_SURFACE);
            // A surface can be locked once at a time.
            if (!s || s->locked || !locked) return -1;
            // The caller writes through the pointer on its own thread after this returns; until
            // unlockSurface, the flag makes UpdateSurface refuse the surface. The pitch is the
            // width times 4, with no padding.
            s->locked = true;
            *locked = {s->host.data(), s->width * 4};
            return 0;
        });
    },
    .unlockSurface = [](GpuHandle surface) {
        return OnDevice([&] {
            GlObject* s = GlFind(surface, GL_KIND_HOST_SURFACE);
            if (!s || !s->locked) return -1;
            // Nothing is uploaded here; the pixels reach a texture when updateSurface is called.
            s->locked = false;
            return 0;
        });
    },
    .updateSurface = [](GpuHandle device, GpuHandle source, GpuHandle destination) {
        return OnDevice([&] { return UpdateSurface(device, source, destination); });
    },
    .createRenderTarget = [](GpuHandle device, int32_t w, int32_t h, int32_t format) {
        return OnDevice([&] { return CreateRenderTarget(device, w, h, format); });
    },
    .setRenderTarget = [](GpuHandle device, int32_t index, GpuHandle surface) {
        return OnDevice([&] { return SetRenderTarget(device, index, surface); });
    },
    .readSurface = [](GpuHandle surface, const GpuRect& area, uint8_t* pixels, int32_t pitch) {
        return OnDevice([&] { return ReadSurface(surface, area, pixels, pitch); });
    },
    .beginScene = [](GpuHandle device) {
        return OnDevice([&] {
            GlDevice* d = GlUseDevice(device);
            // Scenes do not nest, and GlDrawStrip refuses to draw outside one.
            if (!d || d->inScene) return -1;
            d->inScene = true;
            return 0;
        });
    },
    .endScene = [](GpuHandle device) {
        return OnDevice([&] {
            GlDevice* d = GlUseDevice(device);
            if (!d || !d->inScene) return -1;
            d->inScene = false;
            // Waits until the graphics device has completed the scene's commands, so the call can
            // block for as long as they take.
            Gl().Finish();
            return 0;
        });
    },
    .clear = [](GpuHandle device, uint32_t colour, float, uint32_t) { return OnDevice([&] { return Clear(device, colour); }); },
    .setRenderState = [](GpuHandle device, int32_t state, uint32_t value) {
        return OnDevice([&] {
            GlDevice* d = GlUseDevice(device);
            if (!d) return -1;
            // States that GlSetRenderState ignores are still reported as success.
            GlSetRenderState(*d, state, value);
            return 0;
        });
    },
    .setSamplerState = [](GpuHandle device, int32_t stage, int32_t state, uint32_t value) {
        return OnDevice([&] {
            GlDevice* d = GlUseDevice(device);
            // GlSetSamplerState indexes its arrays without a check, so the range is enforced here.
            // Unlike SetStageState, stages past 2 are refused.
            if (!d || stage < 0 || stage > 2) return -1;
            GlSetSamplerState(*d, stage, state, value);
            return 0;
        });
    },
    .setTextureStageState = [](GpuHandle device, int32_t stage, int32_t state, uint32_t value) {
        return OnDevice([&] { return SetStageState(device, stage, state, value); });
    },
    .setTexture = [](GpuHandle device, int32_t stage, GpuHandle texture) {
        return OnDevice([&] { return SetTexture(device, stage, texture); });
    },
    .setPixelShader = [](GpuHandle device, GpuHandle shader) {
        // Only handle 0, no shader, is accepted; custom shading goes through the effect entries.
        return OnDevice([&] { return GlUseDevice(device) && shader == 0 ? 0 : -1; });
    },
    .setVertexFormat = [](GpuHandle device, uint32_t) { return OnDevice([&] { return GlUseDevice(device) ? 0 : -1; }); },
    .createVertexLayout = [](GpuHandle device, const GpuVertexElement* elements) {
        return OnDevice([&] {
            // The elements are checked for null but not stored: the vertex format is fixed by the
            // pointers set in GlSetupDrawing. The layout is a handle that setVertexLayout can
            // validate.
            if (!GlFind(device, GL_KIND_DEVICE) || !elements) return GpuHandle(0);
            GlObject o = GlNew(GL_KIND_LAYOUT, device);
            return GlAdd(std::move(o));
        });
    },
    .setVertexLayout = [](GpuHandle device, GpuHandle layout) {
        return OnDevice([&] {
            GlObject* l = GlFind(layout, GL_KIND_LAYOUT);
            return l && l->device == device ? 0 : -1;
        });
    },
    .drawTriangleStrip = [](GpuHandle device, int32_t primitives, const void* vertices, int32_t stride) {
        return OnDevice([&] {
            GlDevice* d = GlUseDevice(device);
            // The handle goes along with the device because GlDrawStrip compares it with the
            // device recorded in the effect.
            return d ? GlDrawStrip(device, *d, primitives, vertices, stride) : -1;
        });
    },
    .present = Present,
    .createEffect = [](GpuHandle device, const uint8_t* binary, size_t size, uint32_t) {
        return OnDevice([&] {
            if (!GlUseDevice(device)) return GpuHandle(0);
            GlObject o = GlNew(GL_KIND_EFFECT, device);
            o.effect = GlMakeEffect(binary, size);
            return o.effect ? GlAdd(std::move(o)) : GpuHandle(0);
        });
    },
    .effectSetTechnique = [](GpuHandle effect, const char* name) {
        // The assignment runs only when the name matches, so a wrong name fails without undoing an
        // earlier choice.
        return EffectStep(effect, [&](GlEffect& e, GlObject&) { return name && e.technique == name && (e.techniqueSet = true); });
    },
    .effectBegin = [](GpuHandle effect) {
        // Needs a technique and refuses a second begin. The calls go in the order technique,
        // begin, begin pass, draws, end pass, end; the flag is set inside the condition, after the
        // checks have passed.
        return EffectStep(effect, [](GlEffect& e, GlObject&) { return e.techniqueSet && !e.begun && (e.begun = true); });
    },
    .effectBeginPass = [](GpuHandle effect, int32_t pass) {
        return EffectStep(effect, [&](GlEffect& e, GlObject& o) {
            GlDevice* d = GlUseDevice(o.device);
            // An effect has one pass, number 0, and it must have been begun.
            if (!e.begun || pass != 0 || !d) return false;
            // From now on GlDrawStrip uses this effect in place of the fixed stages.
            d->effectInPass = effect;
            return true;
        });
    },
    .effectEndPass = [](GpuHandle effect) {
        return EffectStep(effect, [&](GlEffect&, GlObject& o) {
            GlDevice* d = GlUseDevice(o.device);
            // An effect can close only its own pass, not one that another effect has opened since.
            if (!d || d->effectInPass != effect) return false;
            d->effectInPass = 0;
            return true;
        });
    },
    .effectEnd = [](GpuHandle effect) {
        // The fixed program and the stages' samplers are in force again at the next draw.
        return EffectStep(effect, [](GlEffect& e, GlObject&) { return e.begun && !(e.begun = false); });
    },
    .effectSetTexture = [](GpuHandle effect, const char* name, GpuHandle texture) {
        return EffectStep(effect, [&](GlEffect& e, GlObject& o) {
            GlObject* t = GlFind(texture, GL_KIND_TEXTURE);
            // Handle 0 is accepted and clears the texture; any other must be a texture of the
            // effect's own device. The name must be the effect's one texture parameter.
            if (!name || e.textureName != name || (texture && (!t || t->device != o.device))) return false;
            e.texture = texture;
            return true;
        });
    },
    .effectSetFloat2 = [](GpuHandle effect, const char* name, float x, float y) {
        return EffectStep(effect, [&](GlEffect& e, GlObject&) {
            // Sets the first two components of the first parameter with this name; an unknown or
            // null name gives -1.
            for (GlEffectParam& p : e.params) {
                if (name && p.name == name) {
                    p.value[0] = x;
                    p.value[1] = y;
                    return true;
                }
            }
            return false;
        });
    },
    .release = [](GpuHandle object) { GlRunOnDeviceThread([&] { GlRelease(object); }); },
};

}  // namespace

const GpuDriver* GpuGlDriver() { return &kGl; }

// Brings the window's backing image up to date after presents that went straight to the window.
// The pixels come from the back buffer as it stands now, which a present leaves intact.
void GlReadBackLastPresent(int window)
{
    GpuRect source{}, dest{};
    std::vector<uint8_t> pixels;
    GlRunOnDeviceThread([&] {
        GlDevice* d = GlUseDevice(GlDeviceOfWindow(window));
        // An empty source rectangle means there is no present to repeat; `pixels` then stays empty
        // and the backing image is not touched.
        if (!d || d->lastSource.right <= d->lastSource.left) return;
        source = d->lastSource;
        dest = d->lastDestination;
        pixels = ReadBackBuffer(*d, source);
    });
    if (!pixels.empty()) BlitIntoBacking(window, pixels, source, dest);
}

// Empty until a first device has been made current. CreateDevice writes the name only while it is
// empty, so a non-empty result keeps its contents.
const char* GpuRendererName()
{
    std::lock_guard<std::mutex> lock(g_rendererMutex);
    return g_rendererName.c_str();
}

long GpuDevicePresents() { return g_devicePresents; }
long GpuDevicesMade() { return g_devicesMade; }

// Appends states for DeviceState to return in the same order: after queuing two, the first two
// calls return them and the third asks the device.
void GpuQueueDeviceStates(const int* states, int count)
{
    std::lock_guard<std::mutex> lock(g_statesMutex);
    for (int i = 0; i < count; i++) g_queuedStates.push_back(states[i]);
}
