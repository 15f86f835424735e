/*
 * Keeps numbered icon pictures and the state of a single tray entry, and passes changes on to the
 * SDL tray host when that backend runs. IconCreate stores pixels under an id, TrayShow copies them
 * into a picture of its own, and TrayRemove takes the entry away. The shared state is guarded by
 * one mutex, which is released before the host is called. The same state feeds the record that
 * HeadlessTray returns.
 */
#include "tray.h"

#include <cstring>
#include <map>
#include <mutex>

#include "common/sjis_lead.h"
#include "headless/control.h"
#include "headless/run_report.h"
#include "platform.h"
#include "program_icon.h"
#include "text.h"
#include "tray_host.h"

namespace {

struct TrayState {
    std::mutex mutex;
    std::map<int, std::vector<uint8_t>> icons;  // by id: width, height (4 bytes each), then the pixels
    std::map<int, int> iconSides;
    // Starts at 1 because IconCreate returns 0 for failure.
    int nextIcon = 1;
    // One-shot switches: the next matching call fails and turns its switch off again.
    bool failNextBuffer = false, failNextIcon = false;
    HeadlessTrayInfo info;
};

TrayState& State()
{
    static TrayState state;
    return state;
}

// Null on any backend but SDL, and the callers then skip the host.
const TrayHostOps* Host() { return PlatformGetBackend() == PLATFORM_SDL ? SdlTrayHost() : nullptr; }

// The tooltip as it is shown: at most TRAY_TOOLTIP_BYTES - 1 bytes, never ending inside a character.
std::string ShownTooltip(const char* tooltip)
{
    const char* text = tooltip ? tooltip : "";
    // The limit counts CP932 bytes, so the cut comes before the conversion; the UTF-8 result may
    // be longer.
    return TextCp932ToUtf8(std::string(text, SjisFitLength(text, TRAY_TOOLTIP_BYTES - 1)).c_str());
}

}  // namespace

bool IconBufferAllocate(std::vector<uint8_t>& buffer, int width, int height)
{
    TrayState& s = State();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // Tested before the size, so a call with a bad size uses up the switch too.
        if (s.failNextBuffer) {
            s.failNextBuffer = false;
            return false;
        }
    }
    // A refused size leaves the buffer as it was. An accepted one gives zeroed pixels of 4 bytes:
    // 16 x 16 makes 1024 bytes.
    if (width <= 0 || height <= 0 || width > 256 || height > 256) return false;
    buffer.assign(size_t(width) * size_t(height) * 4, 0);
    return true;
}

int IconCreate(const uint8_t* bgra, int width, int height)
{
    TrayState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.failNextIcon) {
        s.failNextIcon = false;
        return 0;
    }
    if (!bgra || width != TRAY_ICON_SIDE || height != TRAY_ICON_SIDE) return 0;
    // Ids only count up and are not handed out again after IconDestroy, so an old id cannot name a
    // newer icon.
    int id = s.nextIcon++;
    // The entry holds just the pixels; the side is kept apart in iconSides.
    s.icons[id].assign(bgra, bgra + size_t(width) * size_t(height) * 4);
    s.iconSides[id] = width;
    return id;
}

// An unknown id is ignored. A picture already shown is a copy and does not change.
void IconDestroy(int icon)
{
    TrayState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.icons.erase(icon);
    s.iconSides.erase(icon);
}

void TrayShow(int window, int id, int icon, const char* tooltip)
{
    TrayState& s = State();
    TrayPicture picture;
    bool update = false;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        auto it = s.icons.find(icon);
        picture.window = window;
        picture.id = id;
        picture.tooltipUtf8 = ShownTooltip(tooltip);
        if (it != s.icons.end()) {
            picture.bgra = it->second;
            picture.side = TRAY_ICON_SIDE;
        } else {
            // An id that is not in the store, such as 0, shows the program's own icon.
            const uint8_t* p = ProgramIconPixels(PROGRAM_ICON_LARGE);
            picture.bgra.assign(p, p + PROGRAM_ICON_LARGE * PROGRAM_ICON_LARGE * 4);
            picture.side = PROGRAM_ICON_LARGE;
        }
        // Must be read before shown is set: the first call is an add, and later ones are updates
        // until TrayRemove clears the flag.
        update = s.info.shown;
        s.info.shown = true;
        s.info.window = window;
        s.info.id = id;
        s.info.tooltip = picture.tooltipUtf8;
        s.info.program = it == s.icons.end();
        s.info.pixels = s.info.program ? std::vector<uint8_t>{} : picture.bgra;
        (update ? s.info.updates : s.info.adds)++;
    }
    HeadlessNoteWindowOp(std::string("tray ") + (update ? "modify" : "add") + " icon " +
                         (picture.side == TRAY_ICON_SIDE ? "layer" : "program") + " tip \"" +
                         picture.tooltipUtf8 + "\"");
    // The lock is released by now, so a host that calls back into this code does not block on it.
    if (const TrayHostOps* host = Host()) host->show(picture, update);
}

void TrayRemove()
{
    TrayState& s = State();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // Removing an entry that is not shown is neither counted nor passed to the host.
        if (!s.info.shown) return;
        s.info.shown = false;
        s.info.removes++;
    }
    HeadlessNoteWindowOp("tray remove");
    if (const TrayHostOps* host = Host()) host->remove();
}

void TrayServe()
{
    if (const TrayHostOps* host = Host()) host->serve();
}

HeadlessTrayInfo HeadlessTray()
{
    TrayState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    HeadlessTrayInfo info = s.info;
    // Counted at the time of the call and set only in the returned copy.
    info.liveIcons = int(s.icons.size());
    return info;
}

void HeadlessFailNextIconBuffer()
{
    TrayState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.failNextBuffer = true;
}

void HeadlessFailNextIconCreate()
{
    TrayState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.failNextIcon = true;
}
