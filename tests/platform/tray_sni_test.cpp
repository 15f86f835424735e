// The notification-area icon's StatusNotifierItem on a session bus of the test's own: registration with
// the watcher, the properties a host reads, the update signals, the calls that become tray events, a
// restarted watcher, and removal. Without a bus only the state is kept.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/events.h"
#include "platform/tray_host.h"
#include "tests/support/headless.h"
#include "tests/support/sni_watcher.h"

namespace {

// The test's texts are compiled to Shift-JIS; the item speaks UTF-8.
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// The shell's exit status is 0 only when it finds the program on the path; its output is thrown
// away.
bool HaveDbusDaemon() { return std::system("command -v dbus-daemon >/dev/null 2>&1") == 0; }

bool WaitRegistered(SniWatcher& watcher)
{
    // Stops at the first registration, and gives up after 100 turns so that a missing one fails
    // the test instead of hanging it.
    for (int i = 0; i < 100 && watcher.registered.empty(); i++) watcher.Serve(20);
    return !watcher.registered.empty();
}

TrayPicture Picture(const std::string& tooltip)
{
    TrayPicture p;
    p.window = 5;
    p.id = 123;
    p.side = 16;
    // Bytes go in as B, G, R, A. The 256 pixels give blue each value from 0 to 255 once, so a
    // pixel read back in the wrong place shows.
    for (int i = 0; i < 16 * 16; i++) p.bgra.insert(p.bgra.end(), {uint8_t(i), 0x22, 0x33, 0x80});
    p.tooltipUtf8 = tooltip;
    return p;
}

std::vector<PlatformEvent> TrayEvents()
{
    std::vector<PlatformEvent> events, out;
    EventsPump(events);
    // Events of other types are pumped too and dropped here, so callers can count the tray's
    // alone.
    for (const PlatformEvent& e : events)
        if (e.type == EVENT_TRAY) out.push_back(e);
    return out;
}

TEST(TraySni, RegistersAnswersAndGoes)
{
    if (!HaveDbusDaemon()) GTEST_SKIP() << "dbus-daemon is not installed";
    HeadlessPlatform platform;
    SessionBus bus;
    ASSERT_TRUE(bus.Start());
    SniWatcher watcher;
    ASSERT_TRUE(watcher.Start(bus.address));
    const TrayHostOps* host = SdlTrayHost();
    // The item lives in this same process, so the watcher needs a way to run the item's side of
    // the bus while it waits for answers.
    watcher.serveItem = [] { SdlTrayHost()->serve(); };
    host->show(Picture(U8(u8"ヒント")), false);
    ASSERT_TRUE(WaitRegistered(watcher));
    const std::string name = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1";
    EXPECT_EQ(watcher.registered[0], name);
    EXPECT_EQ(watcher.StringProperty(name, "Status"), "Active");
    EXPECT_EQ(watcher.StringProperty(name, "Category"), "ApplicationStatus");
    EXPECT_EQ(watcher.ToolTipText(name), U8(u8"ヒント"));
    int w = 0, h = 0;
    std::vector<uint8_t> argb = watcher.IconPixmap(name, &w, &h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 16);
    // The size is checked before the byte comparisons below, which read up to byte 40.
    ASSERT_EQ(argb.size(), 16u * 16u * 4u);
    // The pixmap has alpha first, the reverse of the picture's byte order: pixel 9 went in as 09
    // 22 33 80 and comes out as 80 33 22 09.
    const uint8_t first[] = {0x80, 0x33, 0x22, 0x00}, tenth[] = {0x80, 0x33, 0x22, 0x09};
    EXPECT_EQ(0, std::memcmp(argb.data(), first, 4));
    EXPECT_EQ(0, std::memcmp(argb.data() + 9 * 4, tenth, 4));

    host->show(Picture(U8(u8"新しい")), true);
    // The signals reach itemSignals only while the watcher serves, so this comes before the
    // searches.
    watcher.Serve(100);
    EXPECT_NE(std::find(watcher.itemSignals.begin(), watcher.itemSignals.end(), "NewToolTip"), watcher.itemSignals.end());
    EXPECT_NE(std::find(watcher.itemSignals.begin(), watcher.itemSignals.end(), "NewIcon"), watcher.itemSignals.end());
    EXPECT_EQ(watcher.ToolTipText(name), U8(u8"新しい"));

    struct Row {
        const char* method;
        int button;
    } rows[] = {{"Activate", TRAY_MOUSE_LEFT_DOWN}, {"ContextMenu", TRAY_MOUSE_RIGHT_DOWN},
                {"SecondaryActivate", TRAY_MOUSE_OTHER}};
    for (const Row& row : rows) {
        ASSERT_TRUE(watcher.CallItem(name, row.method)) << row.method;
        std::vector<PlatformEvent> events = TrayEvents();
        // Exactly one event for each call; its window and key carry the picture's window 5 and id
        // 123.
        ASSERT_EQ(events.size(), 1u) << row.method;
        EXPECT_EQ(events[0].window, 5);
        EXPECT_EQ(events[0].key, 123);
        EXPECT_EQ(events[0].button, row.button) << row.method;
    }

    // A watcher that starts again gets a new registration.
    watcher.Stop();
    SniWatcher again;
    ASSERT_TRUE(again.Start(bus.address));
    // The new watcher starts without the callback, and the item must be served for it to register
    // again. The name stays the same.
    again.serveItem = watcher.serveItem;
    ASSERT_TRUE(WaitRegistered(again));
    EXPECT_EQ(again.registered[0], name);

    host->remove();
    again.Serve(50);
    EXPECT_FALSE(again.NameHasOwner(name));
}

TEST(TraySni, WithoutABusNothingIsShown)
{
    HeadlessPlatform platform;
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // D-Bus clients may also look for a bus socket in the runtime directory, so clearing the
    // address alone could still find the session's bus.
    setenv("XDG_RUNTIME_DIR", "/nonexistent-orvane-runtime", 1);
    const TrayHostOps* host = SdlTrayHost();
    host->show(Picture("x"), false);
    host->serve();
    host->remove();
    EXPECT_TRUE(TrayEvents().empty());
}

}  // namespace
