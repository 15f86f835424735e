// The OpenGL entry points and the one EGL display, loaded at run time, and the device thread on which
// every OpenGL call runs.
#include <dlfcn.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "gpu_gl.h"

namespace {

GlApi g_gl;
GlApi g_windowGl;
const GlApi* g_current = &g_gl;
bool g_loadTried = false, g_loaded = false;
bool g_windowTried = false, g_windowLoaded = false;
void (*g_threadEnd)() = nullptr;  // the window contexts' end of the device thread

// The OpenGL functions of the table through `lookup` (a name to an entry point); true when all are there.
template <class Lookup>
bool LoadGlFunctions(GlApi& api, Lookup lookup)
{
    bool all = true;
#define ORVANE_GL_LOAD(type, name)                              \
    api.name = reinterpret_cast<type>(lookup("gl" #name)); \
    all = all && api.name != nullptr;
    ORVANE_GL_FUNCTIONS(ORVANE_GL_LOAD)
#undef ORVANE_GL_LOAD
    api.GetGraphicsResetStatus = reinterpret_cast<PFNGLGETGRAPHICSRESETSTATUSPROC>(lookup("glGetGraphicsResetStatus"));
    return all;
}

bool LoadEntryPoints(PFNEGLGETPROCADDRESSPROC lookup)
{
    bool all = LoadGlFunctions(g_gl, lookup);
#define ORVANE_EGL_LOAD(type, name) \
    g_gl.name = reinterpret_cast<type>(lookup("egl" #name)); \
    all = all && g_gl.name != nullptr;
    ORVANE_EGL_FUNCTIONS(ORVANE_EGL_LOAD)
#undef ORVANE_EGL_LOAD
    return all;
}

// libEGL stays loaded and its display initialised until exit: Mesa's allocations live in it.
bool LoadOnce()
{
    void* library = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!library) return false;
    auto lookup = reinterpret_cast<PFNEGLGETPROCADDRESSPROC>(dlsym(library, "eglGetProcAddress"));
    if (!lookup || !LoadEntryPoints(lookup)) return false;
    g_gl.display = g_gl.GetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (g_gl.display == EGL_NO_DISPLAY || !g_gl.Initialize(g_gl.display, &major, &minor)) return false;
    return g_gl.BindAPI(EGL_OPENGL_API) == EGL_TRUE;
}

// The device thread: runs one handed-over call at a time until the program ends.
struct DeviceThread {
    std::mutex mutex;
    std::condition_variable wake;
    const std::function<void()>* call = nullptr;
    bool stop = false;
    std::thread thread;
    std::atomic<std::thread::id> id{};
    std::mutex callers;  // one hand-off at a time

    void Main()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return call || stop; });
            if (!call) break;
            lock.unlock();
            (*call)();
            lock.lock();
            call = nullptr;
            wake.notify_all();
        }
        if (g_threadEnd) g_threadEnd();
    }
    ~DeviceThread()
    {
        if (!thread.joinable()) return;
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        wake.notify_all();
        thread.join();
    }
};

DeviceThread& TheDeviceThread()
{
    static DeviceThread t;
    return t;
}

}  // namespace

const GlApi* GlLoad()
{
    if (!g_loadTried) {
        g_loadTried = true;
        g_loaded = LoadOnce();
    }
    return g_loaded ? &g_gl : nullptr;
}

const GlApi* GlLoadWindowApi(const GlWindowOps& ops)
{
    if (!g_windowTried && GlLoad()) {
        g_windowTried = true;
        g_windowGl = g_gl;
        g_windowLoaded = LoadGlFunctions(g_windowGl, ops.getProcAddress);
        g_threadEnd = ops.threadEnd;
    }
    return g_windowLoaded ? &g_windowGl : nullptr;
}

void GlSelectApi(bool window) { g_current = window && g_windowLoaded ? &g_windowGl : &g_gl; }

const GlApi& Gl() { return *g_current; }

void GlRunOnDeviceThread(const std::function<void()>& call)
{
    DeviceThread& t = TheDeviceThread();
    if (std::this_thread::get_id() == t.id) {
        call();
        return;
    }
    std::lock_guard<std::mutex> one(t.callers);
    std::unique_lock<std::mutex> lock(t.mutex);
    if (!t.thread.joinable()) {
        t.thread = std::thread([&t] { t.Main(); });
        t.id = t.thread.get_id();
    }
    t.call = &call;
    t.wake.notify_all();
    t.wake.wait(lock, [&t] { return t.call == nullptr; });
}
