/*
 * Implements a graphics driver in memory, so tests can see what was asked of it and make chosen
 * calls fail. Driver entries write a line to g_fake.calls; most then answer through Result, or
 * through Make when they create an object, and both consult the scripted failures. Surfaces and
 * textures are entries in a handle map with their own pixel bytes, which lock, update and read
 * work on. Draws copy the bound texture and effect values of their moment. A FakeGpuScope must
 * exist while the driver is used: it clears this shared state and installs the table, and its end
 * uninstalls it.
 */
#include "tests/support/fake_gpu.h"

#include <algorithm>
#include <cstring>

namespace {

FakeGpu g_fake;

// The line is the name and the arguments parted by spaces, such as "clear 255"; Count and Called
// match its beginning, so changing this format changes what they find.
void Log(const std::string& name, std::initializer_list<int64_t> args = {})
{
    std::string line = name;
    for (int64_t a : args) line += " " + std::to_string(a);
    g_fake.calls.push_back(line);
}

// Whether the call is scripted to fail now (counting the failure down).
bool Failing(const std::string& name)
{
    auto it = g_fake.failures.find(name);
    // A positive count n fails the next n calls, 0 or no entry fails none, and a negative count is
    // never used up, so it fails every call.
    if (it == g_fake.failures.end() || it->second == 0) return false;
    if (it->second > 0) it->second--;
    return true;
}

// Logs the call and answers 0, or -1 when scripted to fail.
int Result(const std::string& name, std::initializer_list<int64_t> args = {})
{
    // Logging comes before the failure check, so failed calls appear in the log too.
    Log(name, args);
    return Failing(name) ? -1 : 0;
}

FakeGpuObject Object(const char* kind, int32_t width = 0, int32_t height = 0, int32_t format = 0, int32_t pool = 0)
{
    FakeGpuObject o;
    o.kind = kind;
    o.width = width;
    o.height = height;
    o.format = format;
    o.pool = pool;
    return o;
}

GpuHandle Make(const std::string& name, FakeGpuObject object, std::initializer_list<int64_t> args = {})
{
    Log(name, args);
    // A failed creation returns handle 0 and leaves no object behind, so Live does not count it.
    if (Failing(name)) return 0;
    // Objects without a size get no pixels. The others start zeroed at 4 bytes a pixel, whatever
    // their format.
    if (object.width > 0 && object.height > 0)
        object.pixels.assign(size_t(object.width) * size_t(object.height) * 4, 0);
    // Handles are not reused within a scope, so one that was released is no longer found.
    GpuHandle h = g_fake.next++;
    g_fake.objects[h] = std::move(object);
    return h;
}

FakeGpuObject* Find(GpuHandle h)
{
    auto it = g_fake.objects.find(h);
    return it == g_fake.objects.end() ? nullptr : &it->second;
}

// The pixels a surface stands for: its own, or for a level surface its texture's.
FakeGpuObject* Storage(GpuHandle h)
{
    FakeGpuObject* o = Find(h);
    // The parent is looked up at each use, so a level surface has no storage once its texture is
    // released. The level number plays no part: all levels share the texture's pixels.
    if (o && o->kind == "level") return Find(o->parent);
    return o;
}

void CopySurface(const FakeGpuObject& from, FakeGpuObject& to)
{
    // Only the shared top-left part is copied: 8 x 8 into 4 x 16 moves 4 columns of 8 rows and
    // leaves the rest. Rows go one by one because the widths, and so the row lengths, may differ.
    int32_t rows = std::min(from.height, to.height);
    size_t bytes = size_t(std::min(from.width, to.width)) * 4;
    for (int32_t y = 0; y < rows; y++)
        std::memcpy(to.pixels.data() + size_t(y) * size_t(to.width) * 4,
                    from.pixels.data() + size_t(y) * size_t(from.width) * 4, bytes);
}

// The texture last set on stage 0, which draws record. It lies outside g_fake, so FakeGpuScope has
// to reset it separately.
GpuHandle g_boundTexture = 0;
// Float pairs by parameter name, shared by all effects; draws take a copy.
std::map<std::string, std::vector<float>> g_effectValues;

const GpuDriver kFake = {
    .createContext = [] { return Make("createContext", Object("context")); },
    .getDisplayMode =
        [](GpuHandle, int32_t adapter, GpuDisplayMode* mode) {
            *mode = {1920, 1080, 60, GPU_FORMAT_A8R8G8B8};
            return Result("getDisplayMode", {adapter});
        },
    .createDevice =
        [](GpuHandle, int32_t adapter, int window, uint32_t flags, const GpuPresentParams& params) {
            // Kept even when the creation is scripted to fail, so a retry adds a second entry.
            g_fake.deviceParams.push_back(params);
            return Make("createDevice", Object("device"), {adapter, window, flags});
        },
    .deviceState =
        [](GpuHandle) {
            int state = GPU_DEVICE_OK;
            // Each call takes one scripted state. With two queued, the third call answers
            // GPU_DEVICE_OK again.
            if (!g_fake.deviceStates.empty()) {
                state = g_fake.deviceStates.front();
                g_fake.deviceStates.pop_front();
            }
            Log("deviceState", {state});
            return state;
        },
    .getCaps =
        [](GpuHandle, GpuCaps* caps) {
            *caps = g_fake.caps;
            return Result("getCaps");
        },
    .createTexture =
        [](GpuHandle, int32_t w, int32_t h, int32_t levels, uint32_t usage, int32_t format, int32_t pool) {
            FakeGpuObject o = Object("texture", w, h, format, pool);
            o.levels = levels;
            return Make("createTexture", o, {w, h, levels, usage, format, pool});
        },
    .createSurface =
        [](GpuHandle, int32_t w, int32_t h, int32_t format, int32_t pool) {
            return Make("createSurface", Object("surface", w, h, format, pool), {w, h, format, pool});
        },
    .textureLevel =
        [](GpuHandle texture, int32_t level) {
            // The level keeps size 0, so Make gives it no pixels and Storage leads to the
            // texture's.
            FakeGpuObject o = Object("level");
            o.parent = texture;
            return Make("textureLevel", o, {level});
        },
    .backBuffer = [](GpuHandle, int32_t index) { return Make("backBuffer", Object("backbuffer"), {index}); },
    .lockSurface =
        [](GpuHandle surface, GpuLockedRect* locked) {
            if (Result("lockSurface") != 0) return -1;
            FakeGpuObject* o = Storage(surface);
            // Objects without pixels, such as the back buffer, cannot be locked.
            if (!o || o->pixels.empty()) return -1;
            o->locked = true;
            // The caller writes straight into the object's own bytes, so unlocking has nothing to
            // copy. The pointer is good only while the object lives.
            locked->bits = o->pixels.data();
            locked->pitch = o->width * 4;
            return 0;
        },
    .unlockSurface =
        [](GpuHandle surface) {
            // The flag is cleared even when the unlock is scripted to fail.
            if (FakeGpuObject* o = Storage(surface)) o->locked = false;
            return Result("unlockSurface");
        },
    .updateSurface =
        [](GpuHandle, GpuHandle source, GpuHandle destination) {
            if (Result("updateSurface") != 0) return -1;
            FakeGpuObject* from = Storage(source);
            FakeGpuObject* to = Storage(destination);
            if (!from || !to) return -1;
            CopySurface(*from, *to);
            return 0;
        },
    .createRenderTarget =
        [](GpuHandle, int32_t w, int32_t h, int32_t format) {
            return Make("createRenderTarget", Object("target", w, h, format), {w, h, format});
        },
    .setRenderTarget = [](GpuHandle, int32_t index, GpuHandle surface) {
        return Result("setRenderTarget", {index, int64_t(surface)});
    },
    .readSurface =
        [](GpuHandle surface, const GpuRect& r, uint8_t* pixels, int32_t pitch) {
            if (Result("readSurface", {r.left, r.top, r.right, r.bottom, pitch}) != 0) return -1;
            FakeGpuObject* o = Storage(surface);
            // The rectangle must lie inside the surface; right and bottom are one past the last
            // pixel.
            if (!o || r.left < 0 || r.top < 0 || r.right > o->width || r.bottom > o->height) return -1;
            // For columns 2 to 4 of a surface 8 wide, row y is read from byte (y * 8 + 2) * 4 for
            // 12 bytes. Output rows are `pitch` bytes apart, and any padding between them is left
            // alone.
            for (int32_t y = r.top; y < r.bottom; y++)
                std::memcpy(pixels + size_t(y - r.top) * size_t(pitch),
                            o->pixels.data() + (size_t(y) * size_t(o->width) + size_t(r.left)) * 4,
                            size_t(r.right - r.left) * 4);
            return 0;
        },
    .beginScene = [](GpuHandle) { return Result("beginScene"); },
    .endScene = [](GpuHandle) { return Result("endScene"); },
    .clear = [](GpuHandle, uint32_t colour, float, uint32_t) { return Result("clear", {colour}); },
    .setRenderState = [](GpuHandle, int32_t s, uint32_t v) { return Result("setRenderState", {s, v}); },
    .setSamplerState =
        [](GpuHandle, int32_t stage, int32_t s, uint32_t v) { return Result("setSamplerState", {stage, s, v}); },
    .setTextureStageState =
        [](GpuHandle, int32_t stage, int32_t s, uint32_t v) { return Result("setTextureStageState", {stage, s, v}); },
    .setTexture =
        [](GpuHandle, int32_t stage, GpuHandle texture) {
            // Remembered before the result is decided, so a scripted failure still changes the
            // binding.
            if (stage == 0) g_boundTexture = texture;
            return Result("setTexture", {stage});
        },
    .setPixelShader = [](GpuHandle, GpuHandle shader) { return Result("setPixelShader", {shader}); },
    .setVertexFormat = [](GpuHandle, uint32_t format) { return Result("setVertexFormat", {format}); },
    .createVertexLayout =
        [](GpuHandle, const GpuVertexElement* elements) {
            // The list must end with an element whose stream is 0xFF; that element is not counted.
            int n = 0;
            while (elements[n].stream != 0xFF) n++;
            return Make("createVertexLayout", Object("layout"), {n});
        },
    .setVertexLayout = [](GpuHandle, GpuHandle) { return Result("setVertexLayout"); },
    .drawTriangleStrip =
        [](GpuHandle, int32_t primitives, const void* vertices, int32_t stride) {
            // A failed draw is logged but not added to `draws`.
            if (Result("drawTriangleStrip", {primitives, stride}) != 0) return -1;
            FakeGpuDraw d;
            d.primitives = primitives;
            d.stride = stride;
            const auto* v = static_cast<const ScreenVertex*>(vertices);
            // A strip of n triangles has n + 2 vertices, so 2 triangles read 4. They are read as
            // adjacent ScreenVertex values; the stride is only recorded.
            d.vertices.assign(v, v + primitives + 2);
            d.texture = g_boundTexture;
            // A copy, so values set later do not alter draws already recorded.
            d.effectValues = g_effectValues;
            g_fake.draws.push_back(std::move(d));
            return 0;
        },
    .present =
        [](GpuHandle, const GpuRect* source, const GpuRect* destination) {
            // Presents are counted even when scripted to fail.
            g_fake.presents++;
            g_fake.lastPresentWhole = !source && !destination;
            // A null rectangle leaves the one from an earlier present in place, so
            // lastPresentWhole has to be read along with these two.
            if (source) g_fake.lastPresentSource = *source;
            if (destination) g_fake.lastPresentDest = *destination;
            return Result("present");
        },
    .createEffect =
        [](GpuHandle, const uint8_t*, size_t size, uint32_t flags) {
            return Make("createEffect", Object("effect"), {int64_t(size), flags});
        },
    .effectSetTechnique = [](GpuHandle, const char* name) { return Result(std::string("effectSetTechnique ") + name); },
    .effectBegin = [](GpuHandle) { return Result("effectBegin"); },
    .effectBeginPass = [](GpuHandle, int32_t pass) { return Result("effectBeginPass", {pass}); },
    .effectEndPass = [](GpuHandle) { return Result("effectEndPass"); },
    .effectEnd = [](GpuHandle) { return Result("effectEnd"); },
    .effectSetTexture =
        [](GpuHandle, const char* name, GpuHandle) { return Result(std::string("effectSetTexture ") + name); },
    .effectSetFloat2 =
        [](GpuHandle, const char* name, float x, float y) {
            g_effectValues[name] = {x, y};
            return Result(std::string("effectSetFloat2 ") + name);
        },
    .release =
        [](GpuHandle object) {
            auto it = g_fake.objects.find(object);
            // The kind is read for the log before the entry is erased. An unknown handle,
            // including one released twice, logs "release unknown" and changes nothing.
            Log("release " + (it == g_fake.objects.end() ? std::string("unknown") : it->second.kind));
            if (it != g_fake.objects.end()) g_fake.objects.erase(it);
        },
};

}  // namespace

// An empty kind counts all objects not yet released.
int FakeGpu::Live(const std::string& kind) const
{
    int n = 0;
    for (const auto& [h, o] : objects)
        if (kind.empty() || o.kind == kind) n++;
    return n;
}

bool FakeGpu::Called(const std::string& prefix) const { return Count(prefix) > 0; }

int FakeGpu::Count(const std::string& prefix) const
{
    // A prefix match: "setTexture" also counts "setTextureStageState" lines, and "clear 1" counts
    // "clear 10".
    return int(std::count_if(calls.begin(), calls.end(),
                             [&](const std::string& c) { return c.compare(0, prefix.size(), prefix) == 0; }));
}

// Null for an unknown handle. A level surface gives its own empty vector, so ask with the
// texture's handle instead.
const std::vector<uint8_t>* FakeGpu::Pixels(GpuHandle handle) const
{
    auto it = objects.find(handle);
    return it == objects.end() ? nullptr : &it->second.pixels;
}

FakeGpu& TheFakeGpu() { return g_fake; }

FakeGpuScope::FakeGpuScope() : gpu(g_fake)
{
    // Assigning over g_fake keeps the object itself, so `gpu` and references from TheFakeGpu see
    // the fresh state.
    g_fake = FakeGpu{};
    g_boundTexture = 0;
    g_effectValues.clear();
    GpuInstallDriver(&kFake);
}

// The recorded state stays readable until the next scope begins. Scopes must not nest: an inner
// one clears the outer one's records and leaves no driver installed when it ends.
FakeGpuScope::~FakeGpuScope() { GpuInstallDriver(nullptr); }
