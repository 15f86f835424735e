// Programs started and watched through handles: exit status and signal, a wait that runs out, an end that
// wakes a wait, the added environment, arguments that stay one argument each, and what cannot start.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/process.h"
#include "tests/support/game_folder.h"

namespace fs = std::filesystem;

namespace {

// Starts a program, waits up to 30 seconds and releases the handle. A wait that runs out also
// answers 0, so a program still going shows in status.running and not as a failure here. If the
// start fails, the status comes back as it was constructed.
ProcessStatus RunToEnd(const std::vector<std::string>& argv, const std::vector<std::string>& env = {})
{
    ProcessStatus status;
    int handle = ProcessStart(argv, env);
    EXPECT_GE(handle, 0);
    if (handle < 0) return status;
    EXPECT_EQ(ProcessWait(handle, 30000, &status), 0);
    ProcessRelease(handle);
    return status;
}

// A file that cannot be opened reads as an empty string, so a child that wrote nothing shows up in
// the caller's comparison.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ProcessStartTest, ExitStatusAndSignal)
{
    ProcessStatus exited = RunToEnd({"/bin/sh", "-c", "exit 7"});
    EXPECT_FALSE(exited.running);
    EXPECT_FALSE(exited.signalled);
    EXPECT_EQ(exited.exitStatus, 7);
    // The shell sends the signal to itself, $$ being its own process id, so it ends by the signal
    // and not with an exit status.
    ProcessStatus killed = RunToEnd({"/bin/sh", "-c", "kill -SEGV $$"});
    EXPECT_FALSE(killed.running);
    EXPECT_TRUE(killed.signalled);
    EXPECT_EQ(killed.signal, SIGSEGV);
}

TEST(ProcessStartTest, WaitRunsOutAndAnEndWakesIt)
{
    // Its output goes elsewhere, so the test's own output ends with the test.
    int handle = ProcessStart({"/bin/sh", "-c", "exec sleep 30 > /dev/null 2>&1"}, {});
    ASSERT_GE(handle, 0);
    ProcessStatus status;
    auto start = std::chrono::steady_clock::now();
    // Running out of time is no error: the answer is 0 and running stays true.
    ASSERT_EQ(ProcessWait(handle, 50, &status), 0);
    EXPECT_TRUE(status.running);
    // Five milliseconds less than the wait are accepted, to allow for clock rounding.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(45));
    // A timeout of 0 asks for the state without waiting.
    ASSERT_EQ(ProcessWait(handle, 0, &status), 0);
    EXPECT_TRUE(status.running);
    ProcessRelease(handle);
    EXPECT_EQ(ProcessWait(handle, 0, &status), -1) << "a released handle is unknown";

    // The program lasts 0.2 seconds against a 20 second limit, so finishing within 10 seconds
    // shows that its end, not the limit, ended the wait.
    handle = ProcessStart({"/bin/sleep", "0.2"}, {});
    ASSERT_GE(handle, 0);
    start = std::chrono::steady_clock::now();
    ASSERT_EQ(ProcessWait(handle, 20000, &status), 0);
    EXPECT_FALSE(status.running);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << "the end woke the wait";
    // The end stays on record until the release, so waiting again gives the same status.
    ProcessStatus again;
    ASSERT_EQ(ProcessWait(handle, 0, &again), 0);
    EXPECT_FALSE(again.running);
    EXPECT_EQ(again.exitStatus, 0);
    ProcessRelease(handle);
}

TEST(ProcessStartTest, AddedVariableReplacesOneOfItsName)
{
    GameFolder folder;
    // The old value sits in this process's environment, which the child inherits. If the new entry
    // were merely appended, env could print both lines.
    setenv("ORVANE_TEST_VALUE", "old", 1);
    ProcessStatus s = RunToEnd({"/bin/sh", "-c", "env | grep '^ORVANE_TEST_' > out.txt"},
                               {"ORVANE_TEST_VALUE=new", "ORVANE_TEST_OTHER=x"});
    // Removed before the checks, so later tests do not inherit it.
    unsetenv("ORVANE_TEST_VALUE");
    EXPECT_EQ(s.exitStatus, 0);
    std::string out = ReadText(folder.native + "out.txt");
    EXPECT_NE(out.find("ORVANE_TEST_VALUE=new\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("ORVANE_TEST_VALUE=old"), std::string::npos) << out;
    EXPECT_NE(out.find("ORVANE_TEST_OTHER=x\n"), std::string::npos) << out;
}

TEST(ProcessStartTest, AnArgumentStaysOneArgument)
{
    GameFolder folder;
    folder.Write("b", std::string("kept"));
    // The word after the script becomes $0, so "a; rm b" is $1 and $# is 1. Were it put through a
    // shell line, the semicolon would split it and file b would be deleted.
    ProcessStatus s = RunToEnd({"/bin/sh", "-c", "printf '%s|%s' \"$1\" \"$#\" > out.txt", "sh", "a; rm b"});
    EXPECT_EQ(s.exitStatus, 0);
    EXPECT_EQ(ReadText(folder.native + "out.txt"), "a; rm b|1");
    EXPECT_TRUE(folder.Exists("b"));
}

TEST(ProcessStartTest, SignalsStartAtTheirDefaultsUnblocked)
{
    GameFolder folder;
    sigset_t usr1, old;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    // A blocked mask and an ignored signal both survive fork and exec, so the child has clean ones
    // only if the start resets them. SIG_IGN is used because exec already puts a signal with a
    // handler back to its default.
    pthread_sigmask(SIG_BLOCK, &usr1, &old);
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGUSR2, &ignore, &previous);
    // grep, in the started process itself (exec), reads its own mask: a shell blocks signals of its own
    // while it waits for a command.
    ProcessStatus s = RunToEnd({"/bin/sh", "-c", "exec grep -E '^Sig(Blk|Ign)' /proc/self/status > out.txt"});
    // Both settings are put back before the checks, since a failed ASSERT leaves the test at once.
    sigaction(SIGUSR2, &previous, nullptr);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    EXPECT_EQ(s.exitStatus, 0);
    std::string out = ReadText(folder.native + "out.txt");
    EXPECT_NE(out.find("SigBlk:\t0000000000000000"), std::string::npos) << out;
    size_t ign = out.find("SigIgn:\t");
    ASSERT_NE(ign, std::string::npos) << out;
    // The label "SigIgn:" and its tab take 8 characters, followed by 16 hex digits. Signal n is
    // bit n - 1, so where SIGUSR2 is 12 the mask is 0x800. Other bits are not checked.
    unsigned long long ignored = std::stoull(out.substr(ign + 8, 16), nullptr, 16);
    EXPECT_EQ(ignored & (1ull << (SIGUSR2 - 1)), 0u) << out;
}

TEST(ProcessStartTest, WhatCannotStartAnswersMinusOne)
{
    GameFolder folder;
    folder.Write("tool", std::string("#!/bin/sh\nexit 0\n"));
    // Replaces the permissions with read and write for the owner, so the script is there and valid
    // but has no execute bit.
    fs::permissions(folder.native + "tool", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ProcessStart({folder.native + "tool"}, {}), -1) << "not executable";
    EXPECT_EQ(ProcessStart({folder.native + "missing"}, {}), -1);
    EXPECT_EQ(ProcessStart({"sh", "-c", "exit 0"}, {}), -1) << "never searched on PATH";
    EXPECT_EQ(ProcessStart({}, {}), -1);
    ProcessStatus status;
    // -1 is what a failed start answers, so passing it on unchecked must be refused, as must a
    // number that was not given out.
    EXPECT_EQ(ProcessWait(-1, 0, &status), -1);
    EXPECT_EQ(ProcessWait(12345, 0, &status), -1);
}

}  // namespace
