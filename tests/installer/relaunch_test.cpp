// The relaunch from a private temporary folder: the folder, the copy and the handover file, planted files
// that are neither read nor changed, the copy's wait for the first start and its clean-up.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "installer/install_run.h"
#include "installer/sjis_text.h"
#include "installer/start_up.h"
#include "platform/files.h"
#include "platform/private_folder.h"
#include "platform/process.h"
#include "platform/system.h"
#include "tests/installer/installer_test_support.h"
#include "tests/support/child_process.h"

namespace {

// The recorder is a plain function with no context argument, so it keeps its calls in globals. The
// two lists grow together: entry i of each belongs to the same start.
std::vector<std::vector<std::string>> g_spawned;
std::vector<std::string> g_spawnFolders;
// Nothing is started; the 0 returned lets the caller carry on as after a successful start.
int RecordSpawn(const std::vector<std::string>& argv, const std::string& folder)
{
    g_spawned.push_back(argv);
    g_spawnFolders.push_back(folder);
    return 0;
}

// Looks at a link itself and not at its target. A missing path gives 0, so a result other than 0
// also shows that something is there.
unsigned ModeOf(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0;
}

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    return names;
}

// Files planted under the two names in $TMPDIR and in $XDG_RUNTIME_DIR: plain files there, links to a
// victim file here.
struct PlantedWorld {
    TempFolder root;
    RecordingPlatform platform;
    std::string tmp, runtime, victim;

    PlantedWorld()
    {
        IsolateUserFolders(root);
        tmp = root.path + "tmp/";
        runtime = root.path + "runtime/";
        std::filesystem::create_directories(runtime);
        // The mode of a newly created folder depends on the umask, so it is set to owner-only
        // explicitly.
        chmod(runtime.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        // The links point here, so a write that followed one of them would change these bytes.
        victim = root.WriteRaw("victim", "victim bytes");
        for (const char* name : {RELAUNCH_COPY_NAME, HANDOVER_NAME}) {
            root.WriteRaw(std::string("tmp/") + name, "planted");
            std::filesystem::create_symlink(victim, runtime + name);
        }
        // The lists outlive each test, and the tests count their entries from zero.
        g_spawned.clear();
        g_spawnFolders.clear();
        ProcessSetSpawnInRecorder(RecordSpawn);
    }
    ~PlantedWorld()
    {
        // The recorder is set for the whole process and would otherwise go on catching the starts
        // of later tests.
        ProcessSetSpawnInRecorder(nullptr);
        unsetenv("TMPDIR");
    }
    void ExpectPlantedUntouched() const
    {
        for (const std::string& folder : {tmp, runtime})
            for (const char* name : {RELAUNCH_COPY_NAME, HANDOVER_NAME})
                EXPECT_NE(ModeOf(folder + name), 0u) << folder + name;
        EXPECT_EQ(root.Read(std::string("tmp/") + RELAUNCH_COPY_NAME), "planted");
        EXPECT_EQ(root.Read(std::string("tmp/") + HANDOVER_NAME), "planted");
        EXPECT_TRUE(std::filesystem::is_symlink(runtime + RELAUNCH_COPY_NAME));
        EXPECT_EQ(root.Read("victim"), "victim bytes");
    }
};

TEST(Relaunch, TheFirstStartStartsItsCopyFromAPrivateFolder)
{
    PlantedWorld w;
    std::filesystem::create_directories(w.root.path + "start");
    auto s = NewSetup();
    EXPECT_EQ(RunWinMainIn(w.root.path + "start/", *s, {"install"}), 1);
    EXPECT_EQ(g_startFailed, 0);
    ASSERT_EQ(g_spawned.size(), 1u);
    const std::vector<std::string>& argv = g_spawned[0];
    // The arguments are the copy's path, the number of the pipe descriptor to wait on, and the
    // path of the program that made the copy.
    ASSERT_EQ(argv.size(), 3u);
    const std::string self = SystemExecutablePath();
    EXPECT_EQ(argv[2], self);
    // The copy is started in the folder of the executable, not in the folder the first start ran
    // in; that one travels in the handover file.
    EXPECT_EQ(g_spawnFolders[0], std::filesystem::path(self).parent_path().string());
    // The copy in a new folder of $XDG_RUNTIME_DIR with a random name, both of this user alone.
    const std::filesystem::path copy = argv[0];
    EXPECT_EQ(copy.filename(), RELAUNCH_COPY_NAME);
    const std::string folder = copy.parent_path().string();
    EXPECT_EQ(copy.parent_path().parent_path().string() + "/", w.runtime);
    EXPECT_EQ(copy.parent_path().filename().string().rfind("orvane-install-", 0), 0u);
    // The unreplaced template would pass the prefix check above, so it is ruled out separately.
    EXPECT_NE(copy.parent_path().filename().string(), "orvane-install-XXXXXX");
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ModeOf(copy.string()), 0700u);
    EXPECT_EQ(std::filesystem::file_size(copy), std::filesystem::file_size(self));
    // The handover: the start's folder, 260 bytes.
    std::vector<uint8_t> handover;
    // The limit lies well above 260, so the size check below decides and not the limit.
    ASSERT_EQ(PrivateFileRead(folder + "/" + HANDOVER_NAME, 1000, handover), 0);
    ASSERT_EQ(handover.size(), 260u);
    // Reading as a C string stops at the first zero byte, so this also needs a terminator after
    // the path.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(handover.data())), FilesLogicalFromNative(w.root.path + "start/"));
    // The descriptor is a pipe's read end this process no longer holds.
    EXPECT_NE(argv[1], "0");
    EXPECT_EQ(fcntl(std::stoi(argv[1]), F_GETFD), -1);
    w.ExpectPlantedUntouched();

    // A second first start makes another folder; a game-menu start removes the folder it made.
    auto again = NewSetup();
    EXPECT_EQ(RunWinMainIn(w.root.path + "start/", *again, {"install"}), 1);
    ASSERT_EQ(g_spawned.size(), 2u);
    EXPECT_NE(std::filesystem::path(g_spawned[1][0]).parent_path(), copy.parent_path());
    // The listing already holds the two relaunch folders and the planted links. The menu start
    // answers 0, going on in this process, and must leave exactly the same names.
    const std::vector<std::string> before = Names(w.runtime);
    auto menu = NewSetup();
    EXPECT_EQ(RunWinMainIn(w.root.path + "start/", *menu, {"install", "/A"}), 0);
    EXPECT_EQ(Names(w.runtime), before);
    EXPECT_EQ(std::string(menu->sourceDir), FilesLogicalFromNative(w.root.path + "start/"));
    w.ExpectPlantedUntouched();
    // The starts were only recorded, so no copy ran to remove its own folder.
    for (const auto& spawned : g_spawned) std::filesystem::remove_all(std::filesystem::path(spawned[0]).parent_path());
}

// Refuses every path containing "runtime", so the temporary root itself must not have that word in
// its path.
bool RuntimeRunsNoPrograms(const std::string& folder) { return folder.find("runtime") == std::string::npos; }

TEST(Relaunch, ACandidateThatRunsNoProgramsGivesWayToTheNext)
{
    PlantedWorld w;
    PrivateFolderSetRunsProgramsQuery(RuntimeRunsNoPrograms);
    std::string folder;
    ASSERT_EQ(PrivateFolderMake("orvane-install-", &folder), 0);
    PrivateFolderSetRunsProgramsQuery(nullptr);
    // The folder's name ends in a slash: the first parent_path only drops the slash, the second
    // reaches the folder that contains it.
    EXPECT_EQ(std::filesystem::path(folder).parent_path().parent_path().string() + "/", w.tmp);
    EXPECT_TRUE(PrivateFolderIsOwn(folder));
    EXPECT_EQ(PrivateFolderRemove(folder), 0);
}

TEST(Relaunch, AHandoverWithoutTerminatorIsNotTaken)
{
    PlantedWorld w;
    ASSERT_EQ(TakePrivateFolder(false), 0);
    auto s = NewSetup();
    // A known value beforehand shows whether a refused handover touches the source folder.
    CopyText(s->sourceDir, "\\kept\\");
    // This is exactly the size of a handover but has no zero byte, so reading it as a C string
    // would run past its end. It must be refused by content, and the file is removed all the same.
    const std::string unterminated(260, 'a');
    ASSERT_EQ(PrivateFileCreate(g_privateFolder + HANDOVER_NAME, unterminated.data(), unterminated.size(), 0600), 0);
    EXPECT_EQ(RestoreSourceDirectory(*s), 0);
    EXPECT_EQ(std::string(s->sourceDir), "\\kept\\");
    EXPECT_FALSE(std::filesystem::exists(g_privateFolder + HANDOVER_NAME));
    EndPrivateFolder();
    EXPECT_TRUE(g_privateFolder.empty());
}

TEST(Relaunch, ALauncherPathTooLongIsNotKept)
{
    PlantedWorld w;
    auto s = NewSetup();
    std::filesystem::create_directories(w.root.path + "start");
    // The launcher path has 301 characters, the slash and 300 letters. It must be left out
    // altogether, not cut to fit.
    RunWinMainIn(w.root.path + "start/", *s, {"install", "0", "/" + std::string(300, 'p')});
    EXPECT_EQ(std::string(g_launcherExePath), "");
}

bool Gone(void* ctx) { return !std::filesystem::exists(*static_cast<std::string*>(ctx)); }

// The real program as the relaunched copy: it does nothing until the test closes its end of the pipe,
// then runs the installer's window and, when it ends, removes its copy, the handover and the folder.
TEST(Relaunch, TheCopyWaitsForTheFirstStartAndCleansUp)
{
    TempFolder root;
    IsolateUserFolders(root);
    std::filesystem::create_directories(root.path + "disc");
    root.WriteScript(u8"#START \"c\" \"bg\"\n#INIT 10 10\n#APPLICATION \"app\"\n" + std::u8string(MINIMAL_PAGE) + u8"#END\n",
                     "disc/install.ist");
    root.WriteRaw("disc/install.bmp", "");
    std::string folder;
    ASSERT_EQ(PrivateFolderMake("orvane-install-", &folder), 0);
    const std::string copy = folder + RELAUNCH_COPY_NAME;
    ASSERT_EQ(PrivateFileCopy(INSTALL_BINARY, copy, 0700), 0);
    const std::string report = root.path + "report.txt";
    setenv("ORVANE_PLATFORM", "headless", 1);
    setenv("ORVANE_HEADLESS_REPORT", report.c_str(), 1);
    // The child inherits these variables. Key 27 is Escape, the only input it is given.
    setenv("ORVANE_HEADLESS_INPUT", root.WriteRaw("input.txt", "key 27\n").c_str(), 1);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Without this the child would inherit the write end as well and hold its own pipe open, so
    // closing it here would never end the wait.
    fcntl(fds[1], F_SETFD, FD_CLOEXEC);
    char previous[4096];
    ASSERT_TRUE(getcwd(previous, sizeof previous));
    // The child inherits the working folder, so it starts beside install.ist; the test's own
    // folder is restored right after.
    ASSERT_EQ(chdir((root.path + "disc").c_str()), 0);
    int pid = StartChild({copy, std::to_string(fds[0]), "/first/install"});
    ASSERT_EQ(chdir(previous), 0);
    // The child has its own copy of the read end, so this process can let go of its one.
    close(fds[0]);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitChild(pid, 1500), -1);  // still waiting
    EXPECT_FALSE(std::filesystem::exists(report));
    EXPECT_TRUE(std::filesystem::exists(copy));
    // Nothing is written to the pipe: closing the last write end gives the child an end of file,
    // and that is its signal to go on.
    close(fds[1]);
    int status = WaitChild(pid, 60000);
    // A child that hangs is killed so that it does not outlive the test; the status stays -1, and
    // the next check still fails.
    if (status == -1) KillChild(pid);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(std::filesystem::exists(report));
    std::string dir = folder;
    // The folder may take a moment to disappear, so its removal is waited for and not checked just
    // once.
    EXPECT_TRUE(WaitUntil(Gone, &dir, 1000));
    EXPECT_TRUE(std::filesystem::is_empty(root.path + "tmp"));
}

}  // namespace
