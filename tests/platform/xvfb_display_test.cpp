// The tests' own X displays: side by side they never share a number, each accepts clients while it
// runs, and the scope puts DISPLAY back.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "tests/support/xvfb_display.h"

namespace {

bool SocketExists(const XvfbDisplay& d)
{
    return std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(d.number));
}

TEST(XvfbDisplayTest, TwoDisplaysSideBySideHaveTheirOwnNumbers)
{
    XvfbDisplay a, b;
    if (!StartXvfb(a, "320x240x24")) GTEST_SKIP() << "no Xvfb on this machine";
    ASSERT_TRUE(StartXvfb(b, "320x240x24"));
    EXPECT_NE(a.number, b.number);
    EXPECT_TRUE(SocketExists(a));
    EXPECT_TRUE(SocketExists(b));
    const XvfbDisplay stopped = a;
    StopXvfb(a);
    EXPECT_EQ(XvfbName(a), "");
    // The server was reaped. (Its socket is no witness: a test beside this one may start a server
    // that takes the freed number at once.)
    errno = 0;
    EXPECT_EQ(waitpid(stopped.pid, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    StopXvfb(b);
}

TEST(XvfbDisplayTest, TheScopeSetsDisplayAndPutsItBack)
{
    setenv("DISPLAY", ":4242", 1);
    {
        ScopedXvfb x("320x240x24");
        if (!x.ok) GTEST_SKIP() << "no Xvfb on this machine";
        EXPECT_EQ(std::string(std::getenv("DISPLAY")), XvfbName(x.display));
    }
    EXPECT_STREQ(std::getenv("DISPLAY"), ":4242");
    unsetenv("DISPLAY");
}

}  // namespace
