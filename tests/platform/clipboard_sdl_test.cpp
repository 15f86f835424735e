// SDL's clipboard on an X display of the test's own (SDL's x11 driver), against xclip as the other
// program: a text the engine sets (CP932) is what xclip reads (UTF-8), and a text xclip holds comes to the
// engine in CP932, characters CP932 lacks as '?'. The Threaded cases make the same calls from another
// thread: each reaches the main thread, which serves it while it pumps, and comes back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/events.h"
#include "platform/platform.h"
#include "platform/system.h"
#include "tests/support/child_process.h"
#include "tests/support/game_folder.h"
#include "tests/support/xvfb_display.h"

namespace {

inline std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

constexpr int LIMIT_MS = 10000;

// The engine's side of each text (CP932, from the source's -fexec-charset) and the X clipboard's (UTF-8):
// ソ and 表 end in 0x5C, ポ in 0x7C, ～ is CP932's full-width tilde, '\' stays a backslash.
struct TextPair {
    const char* name;
    std::string cp932;
    std::string utf8;
};

const TextPair& Japanese()
{
    static const TextPair pair{"japanese", "ソフト表ポ～ ｶﾅ \\ abc", U8(u8"ソフト表ポ～ ｶﾅ \\ abc")};
    return pair;
}

bool HaveXclip() { return std::system("command -v xclip > /dev/null 2>&1") == 0; }

constexpr int STEP_MS = 5;

void PumpOnce()
{
    std::vector<PlatformEvent> events;
    EventsPump(events);
    usleep(STEP_MS * 1000);
}

// Pumps SDL's events (which serve the X selection requests and the main-thread calls) until the child
// has ended, or the limit: the child's exit status, -1 at the limit (the child is killed then).
int PumpUntilChildEnds(int pid)
{
    for (int waited = 0; waited < LIMIT_MS; waited += STEP_MS) {
        const int status = WaitChild(pid, STEP_MS);
        if (status != -1) return status;
        PumpOnce();
    }
    KillChild(pid);
    return -1;
}

class SdlClipboardX11 : public ::testing::Test {
protected:
    ScopedXvfb x{"320x240x24"};
    GameFolder folder;
    bool started = false;
    int holder = -1;  // an xclip that holds the clipboard

    void SetUp() override
    {
        // The display has no session bus: libdbus, which SDL's x11 driver asks for one, must not try to
        // launch one through X (that path of libdbus leaks a buffer at exit).
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        if (!x.ok) GTEST_SKIP() << "no Xvfb on this machine";
        if (!HaveXclip()) GTEST_SKIP() << "no xclip on this machine (tools/setup.sh installs it)";
        setenv("SDL_VIDEODRIVER", "x11", 1);
        ASSERT_EQ(PlatformInitWith(PLATFORM_SDL), 0) << "SDL's x11 driver starts on the test's display";
        started = true;
    }
    void TearDown() override
    {
        if (holder > 0) KillChild(holder);
        if (started) PlatformShutdown();
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    // What xclip reads from the clipboard (its UTF-8), while this thread pumps.
    std::string XclipRead()
    {
        const std::string out = folder.native + "xclip_out.txt";
        const int pid = StartChild({"/bin/sh", "-c", "exec xclip -selection clipboard -o > '" + out + "'"});
        EXPECT_GT(pid, 0);
        if (pid <= 0) return "";
        EXPECT_EQ(PumpUntilChildEnds(pid), 0) << "xclip read the clipboard";
        std::ifstream in(out, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Starts an xclip that holds the UTF-8 text on the clipboard until another program takes it.
    void XclipHold(const std::string& utf8)
    {
        const std::string file = folder.native + "xclip_in.txt";
        std::ofstream(file, std::ios::binary) << utf8;
        holder = StartChild({"/bin/sh", "-c", "exec xclip -selection clipboard -quiet -i '" + file + "' > /dev/null 2>&1"});
        ASSERT_GT(holder, 0);
    }

    // The engine's text once xclip has taken the clipboard: read until it is `want` or the limit (xclip
    // takes the clipboard a moment after it starts); the last text read ("" for none).
    static std::string EngineReadOnceHeld(const std::string& want)
    {
        std::string text;
        for (int waited = 0; waited < LIMIT_MS && text != want; waited += 10) {
            text.clear();
            if (SystemClipboardGetText(&text) != 1) text.clear();
            if (text != want) usleep(10000);
        }
        return text;
    }
};

TEST_F(SdlClipboardX11, TextTheEngineSetsIsReadByXclipInUtf8)
{
    const TextPair& t = Japanese();
    ASSERT_EQ(SystemClipboardSetText(t.cp932), 0);
    EXPECT_EQ(XclipRead(), t.utf8);
    // The engine reads its own text back unchanged.
    std::string back;
    ASSERT_EQ(SystemClipboardGetText(&back), 1);
    EXPECT_EQ(back, t.cp932);
}

TEST_F(SdlClipboardX11, TextXclipHoldsIsReadByTheEngineInCp932)
{
    const TextPair cases[] = {
        Japanese(),
        {"unmappable", "a?z ソ", U8(u8"a😀z ソ")},
        {"line ends", "一\r\n二\t三", U8(u8"一\r\n二\t三")},
    };
    for (const TextPair& t : cases) {
        SCOPED_TRACE(t.name);
        XclipHold(t.utf8);
        EXPECT_EQ(EngineReadOnceHeld(t.cp932), t.cp932);
        KillChild(holder);
        holder = -1;
    }
}

TEST_F(SdlClipboardX11, AnEmptyTextCountsAsNone)
{
    ASSERT_EQ(SystemClipboardSetText(""), 0);
    for (int i = 0; i < 10; i++) PumpOnce();
    std::string text = "unchanged";
    EXPECT_EQ(SystemClipboardGetText(&text), 0);
    EXPECT_EQ(text, "unchanged");
}

// The engine thread's calls: the worker waits for the main thread, which serves it in its pump.
class ThreadedSdlClipboardX11 : public SdlClipboardX11 {
protected:
    template <typename Call>
    static void OnWorkerWhilePumping(Call call)
    {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            call();
            done = true;
        });
        for (int waited = 0; !done && waited < LIMIT_MS; waited += STEP_MS) PumpOnce();
        EXPECT_TRUE(done) << "the worker's call came back";
        worker.join();
    }
};

TEST_F(ThreadedSdlClipboardX11, CallsFromAnotherThreadReachTheMainThread)
{
    const TextPair& t = Japanese();
    int set = -1;
    OnWorkerWhilePumping([&] { set = SystemClipboardSetText(t.cp932); });
    ASSERT_EQ(set, 0);
    EXPECT_EQ(XclipRead(), t.utf8);

    const std::string held = U8(u8"ポ表 from xclip");
    XclipHold(held);
    std::string got;
    OnWorkerWhilePumping([&] { got = EngineReadOnceHeld("ポ表 from xclip"); });
    EXPECT_EQ(got, "ポ表 from xclip");
}

}  // namespace
