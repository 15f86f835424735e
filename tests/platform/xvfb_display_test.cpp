// The tests' own X displays: side by side they never share a number, each accepts clients while it
// runs, and the scope puts DISPLAY back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/support/watchdog.h"
#include "tests/support/xvfb_display.h"

namespace {

bool SocketExists(const XvfbDisplay& d)
{
    return std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(d.number));
}

// The process is there and not a zombie (an orphan's end may wait for a reaper that never comes).
bool Running(int pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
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

// A test that ends without its destructors (Xlib's answer to an X error is exit) takes its server with
// it, and the server never held the test's output open: ctest reads that output to its end.
TEST(XvfbDisplayTest, TheServerEndsWithATestThatEndsAbruptly)
{
    int output[2];
    ASSERT_EQ(pipe(output), 0);
    const pid_t test = fork();
    ASSERT_GE(test, 0);
    if (test == 0) {
        close(output[0]);
        dup2(output[1], 1);
        dup2(output[1], 2);
        XvfbDisplay d;
        const bool started = StartXvfb(d, "320x240x24");
        if (started && write(1, &d.pid, sizeof d.pid) != sizeof d.pid) _exit(2);
        _exit(started ? 0 : 1);
    }
    close(output[1]);
    int server = -1;
    const bool told = read(output[0], &server, sizeof server) == sizeof server;
    char rest;
    FinishWithin("the end of the test's output", [&] {
        while (read(output[0], &rest, 1) > 0) {
        }
    });
    close(output[0]);
    int status = 0;
    ASSERT_EQ(waitpid(test, &status, 0), test);
    if (!told) GTEST_SKIP() << "no Xvfb on this machine";
    FinishWithin("the end of the server", [&] {
        while (Running(server)) usleep(10000);
    });
}

// A client that connects while another keeps connecting and leaving is let in every time: the server
// does not reset when its last client leaves (a reset refuses the clients that come meanwhile).
TEST(XvfbDisplayTest, ClientsComingAndGoingNeverShutOutAnother)
{
    ScopedXvfb x("320x240x24");
    if (!x.ok) GTEST_SKIP() << "no Xvfb on this machine";
    std::atomic<bool> stop{false};
    std::thread churn([&] {
        while (!stop)
            if (Display* d = XOpenDisplay(nullptr)) XCloseDisplay(d);
    });
    int refused = 0;
    constexpr int TRIES = 200;
    for (int i = 0; i < TRIES; i++) {
        Display* d = XOpenDisplay(nullptr);
        if (!d) {
            refused++;
            continue;
        }
        XSync(d, False);
        XCloseDisplay(d);
    }
    stop = true;
    churn.join();
    EXPECT_EQ(refused, 0) << "of " << TRIES << " connections";
}

}  // namespace
