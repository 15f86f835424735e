// The OpenGL device's objects: a table of handles that are never used twice, the current context, and
// releases (a device takes everything made on it along, so its handles are dead afterwards).
#include "gpu_gl.h"

namespace {

std::map<GpuHandle, GlObject> g_objects;
// Counts up from 1 and is never reset, so 0 can stand for "no handle" and a released handle finds
// nothing later.
GpuHandle g_nextHandle = 1;
GpuHandle g_currentDevice = 0;

// OpenGL names belong to a context, so the owning device must be current here; GlRelease sees to
// that with GlUseDevice.
void DeleteGlNames(GlObject& o)
{
    const GlApi& gl = Gl();
    if (o.kind == GL_KIND_TEXTURE || o.kind == GL_KIND_TARGET) gl.DeleteTextures(1, &o.texture);
    if (o.framebuffer) gl.DeleteFramebuffers(1, &o.framebuffer);
    if (o.effect) {
        gl.DeleteProgram(o.effect->program);
        gl.DeleteSamplers(1, &o.effect->sampler);
    }
}

void DeleteDevice(GlDevice& d)
{
    const GlApi& gl = Gl();
    gl.DeleteTextures(1, &d.backTexture);
    gl.DeleteFramebuffers(1, &d.backFramebuffer);
    gl.DeleteFramebuffers(1, &d.scratchFramebuffer);
    gl.DeleteVertexArrays(1, &d.vertexArray);
    gl.DeleteBuffers(1, &d.vertexBuffer);
    gl.DeleteProgram(d.fixedProgram);
    gl.DeleteSamplers(3, d.samplers);
    // The names above had to go while the context was current; it is let go here, before it is
    // destroyed.
    GlReleaseCurrent();
    if (d.windowContext) d.windowOps->deleteContext(d.windowContext);
    else gl.DestroyContext(gl.display, d.context);
}

bool MakeCurrent(const GlDevice& d)
{
    if (d.windowContext) return d.windowOps->makeCurrent(d.window, d.windowContext) == 0;
    const GlApi& gl = Gl();
    return gl.MakeCurrent(gl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, d.context) == EGL_TRUE;
}

}  // namespace

GpuHandle GlAdd(GlObject object)
{
    GpuHandle h = g_nextHandle++;
    // A device is its own owner, so GlRelease can make any object's `device` current without a
    // special case for devices.
    if (object.kind == GL_KIND_DEVICE) object.device = h;
    g_objects.emplace(h, std::move(object));
    return h;
}

GlObject* GlFind(GpuHandle handle)
{
    auto it = g_objects.find(handle);
    return it == g_objects.end() ? nullptr : &it->second;
}

GlObject* GlFind(GpuHandle handle, GlKind kind)
{
    GlObject* o = GlFind(handle);
    return o && o->kind == kind ? o : nullptr;
}

// A device that is already current costs only the lookup. If the switch fails, g_currentDevice
// stays 0, so the next call tries again instead of trusting a context that is not current.
GlDevice* GlUseDevice(GpuHandle device)
{
    GlObject* o = GlFind(device, GL_KIND_DEVICE);
    if (!o) return nullptr;
    if (g_currentDevice != device) {
        GlReleaseCurrent();
        if (!MakeCurrent(*o->dev)) return nullptr;
        GlSelectApi(o->dev->windowContext != nullptr);
        g_currentDevice = device;
    }
    return o->dev.get();
}

GpuHandle GlDeviceOfWindow(int window)
{
    for (auto& [handle, o] : g_objects)
        if (o.kind == GL_KIND_DEVICE && o.dev->windowContext && o.dev->window == window) return handle;
    return 0;
}

void GlReleaseCurrent()
{
    GlObject* o = GlFind(g_currentDevice, GL_KIND_DEVICE);
    g_currentDevice = 0;
    // The window context is let go through its own backend, which is why the device must still be
    // in the table when this runs.
    if (o && o->dev->windowContext) o->dev->windowOps->makeCurrent(0, nullptr);
    GlSelectApi(false);
    const GlApi& gl = Gl();
    // The pointer is null until GlLoad has filled the table.
    if (gl.MakeCurrent) gl.MakeCurrent(gl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

void GlRelease(GpuHandle handle)
{
    GlObject* o = GlFind(handle);
    if (!o) return;
    if (o->kind == GL_KIND_CONTEXT) {
        g_objects.erase(handle);
        return;
    }
    GpuHandle device = o->device;
    if (device && !GlUseDevice(device)) return;
    if (o->kind != GL_KIND_DEVICE) {
        DeleteGlNames(*o);
        g_objects.erase(handle);
        return;
    }
    // Takes along what was made on the device, skipping the device itself, whose `device` is also
    // this handle. With device 1 owning 2 and 3, and 5 owned by device 4, releasing 1 drops 2 and
    // 3 and keeps 5. Erasing map entries leaves `o` valid.
    for (auto it = g_objects.begin(); it != g_objects.end();) {
        if (it->first != handle && it->second.device == handle) {
            DeleteGlNames(it->second);
            it = g_objects.erase(it);
        } else {
            ++it;
        }
    }
    // Comes before the erase because GlReleaseCurrent looks the device up by its handle.
    DeleteDevice(*o->dev);
    g_objects.erase(handle);
}

// Returns -1 with the outputs untouched for a handle that is neither a target nor a back buffer. A
// back buffer draws into its device's framebuffer.
int GlSurfaceTarget(GpuHandle surface, GLuint* framebuffer, int32_t* width, int32_t* height)
{
    GlObject* o = GlFind(surface);
    if (!o) return -1;
    if (o->kind == GL_KIND_TARGET) {
        *framebuffer = o->framebuffer;
    } else if (o->kind == GL_KIND_BACK_BUFFER) {
        GlObject* d = GlFind(o->device, GL_KIND_DEVICE);
        if (!d) return -1;
        *framebuffer = d->dev->backFramebuffer;
    } else {
        return -1;
    }
    *width = o->width;
    *height = o->height;
    return 0;
}
