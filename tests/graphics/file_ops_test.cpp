// The file command's folder, copy, delete, shell and preload parts, and the file query.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "core/startup.h"
#include "platform/files.h"
#include "platform/process.h"
#include "resource/loader.h"
#include "resource/pack_index.h"
#include "tests/graphics/file_cmd_test_support.h"
#include "tests/support/pack_writer.h"

namespace {

// Sends the file command and its query through the fixture and judges them by what is on disk, in
// the preload banks or in the variable named by argument 7. Where a real failure or a started
// program would be awkward, a replaceable function stands in: a fault hook for file work, a
// recorder for spawning, a lookup for the program that opens a document. These stay set until
// replaced, so the test that installs one also resets it. The last test adds a second thread,
// which meets the preloads at g_engineLock.
struct FileOpsTest : FileCmdTest {};

TEST_F(FileOpsTest, MakeFoldersWithTrailBytes)
{
    // None of the three folders exists yet, so one command has to make every level. Argument 2
    // names the path and argument 3 switches this part on.
    EXPECT_EQ(File({Str(2, "a/b/c"), Int(3, 1)}), 0);
    EXPECT_TRUE(std::filesystem::is_directory(folder.native + "a/b/c"));
    // "セーブ\ソ": ソ ends in 0x5C, which is no separator; the folder still gets its '\'.
    EXPECT_EQ(File({Str(2, "out/セーブ/ソ"), Int(3, 1)}), 0);
    EXPECT_TRUE(std::filesystem::is_directory(folder.native + U8(u8"out/セーブ/ソ")));
}

TEST_F(FileOpsTest, DeleteAppendsSdAndRemovesOnlyEmptyFolders)
{
    folder.Write("save\\slot01.sd", "x");
    folder.Write("save\\x.sd", "y");
    folder.Write("save\\keep.txt", "z");
    std::filesystem::create_directories(folder.native + "empty");
    // The name goes in without its ending and still removes slot01.sd. The next command shows that
    // a name already ending in .sd is used as it is and that letter case does not matter.
    EXPECT_EQ(File({Str(0, "save/slot01"), Int(5, 1)}), 0);
    EXPECT_EQ(File({Str(0, "save/X.sd"), Int(5, 1), Str(2, "save")}), 0);
    // Neither leaving keep.txt in place here nor leaving the full folder save above counts as an
    // error: the command returns 0, so only the checks on disk tell what happened.
    EXPECT_EQ(File({Str(0, "save/keep.txt"), Int(5, 1), Str(2, "empty")}), 0);
    EXPECT_FALSE(folder.Exists("save\\slot01.sd"));
    EXPECT_FALSE(folder.Exists("save\\x.sd"));
    EXPECT_TRUE(folder.Exists("save\\keep.txt"));  // only names ending in ".sd" go
    EXPECT_TRUE(std::filesystem::is_directory(folder.native + "save"));  // full folders stay
    EXPECT_FALSE(std::filesystem::exists(folder.native + "empty"));
}

// Breaks a copy with a small part written: a first write of more than 10 bytes is cut to 10, any
// other is cut to nothing, and each one reports a full disk.
int FailAfterSome(FileOperation op, const std::string&, uint64_t position, size_t* count)
{
    if (op != FILE_OP_WRITE_BYTES) return 0;
    *count = position == 0 && *count > 10 ? 10 : 0;
    return ENOSPC;
}

TEST_F(FileOpsTest, CopyReplacesWholeOrNotAtAll)
{
    folder.Write("data.csv", "a,b\n");
    folder.Write("dest.csv", "old");
    EXPECT_EQ(File({Str(0, "data.csv"), Str(1, "dest.csv"), Int(4, 1)}), 0);
    EXPECT_EQ(folder.Read("dest.csv"), folder.Read("data.csv"));
    // Onto itself, in two letter cases: the file stays whole.
    EXPECT_EQ(File({Str(0, "data.csv"), Str(1, "data.csv"), Int(4, 1)}), 0);
    EXPECT_EQ(File({Str(0, "data.csv"), Str(1, "DATA.CSV"), Int(4, 1)}), 0);
    EXPECT_EQ(folder.Read("data.csv"), std::vector<uint8_t>({'a', ',', 'b', '\n'}));
    // A failure midway leaves the old destination.
    folder.Write("big.bin", std::string(100000, 'q'));
    FilesSetFaultHook(FailAfterSome);
    // Unlike a failed export, a failed copy still returns 0, so only the destination shows the
    // outcome. It has held the bytes of data.csv since the first copy, which is why it is compared
    // with that file.
    EXPECT_EQ(File({Str(0, "big.bin"), Str(1, "dest.csv"), Int(4, 1)}), 0);
    FilesSetFaultHook(nullptr);
    EXPECT_EQ(folder.Read("dest.csv"), folder.Read("data.csv"));
    for (const auto& e : std::filesystem::directory_iterator(folder.native))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos);
}

TEST_F(FileOpsTest, ANewCopyTakesTheSourcesModeLessTheUmask)
{
    const std::string tool = folder.Write("tool.sh", "#!/bin/sh\n");
    chmod(tool.c_str(), 0755);
    // The umask belongs to the whole process, so it is put back right after the command. Mode 0755
    // less 027 leaves 0750: others lose read and execute.
    const mode_t old = umask(027);
    EXPECT_EQ(File({Str(0, "tool.sh"), Str(1, "copy.sh"), Int(4, 1)}), 0);
    umask(old);
    struct stat st;
    ASSERT_EQ(stat(folder.NativePath("copy.sh").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0750u);
}

std::vector<std::vector<std::string>> g_spawned;
// Takes the place of starting a program: it keeps the argument vector for the comparison and
// reports success with 0.
int Record(const std::vector<std::string>& argv)
{
    g_spawned.push_back(argv);
    return 0;
}
// Gives the same opener for whatever is asked. Its extra argument shows that the file's path is
// added after the opener's own arguments.
std::vector<std::string> Handler(const std::string&) { return {"opener", "--new"}; }

TEST_F(FileOpsTest, ShellStartsWithArgumentVectors)
{
    const std::string tool = folder.Write("tool.sh", "#!/bin/sh\n");
    chmod(tool.c_str(), 0755);
    folder.Write("doc.txt", "text");
    std::filesystem::create_directories(folder.native + "pics");
    g_spawned.clear();
    ProcessSetSpawnRecorder(Record);
    ProcessSetHandlerLookup(Handler);
    // The argument text is split at spaces, with double quotes holding b c together as one
    // argument. The script text is delimited by single quotes because it contains double ones.
    EXPECT_EQ(File({Str(0, "tool.sh"), Int(6, 1), {8, 1, 0, ExprCode().Text("-a \"b c\" d", '\'')}}), 0);
    // The semicolon has no special meaning here: x; is passed on as a plain argument, as no shell
    // reads the text.
    EXPECT_EQ(File({Str(0, "tool.sh"), Int(7, 1), Str(8, "x; touch y")}), 0);
    // A file that is not executable goes to the opener, and giving both 6 and 7 still starts it
    // only once.
    EXPECT_EQ(File({Str(0, "doc.txt"), Int(6, 1), Int(7, 1)}), 0);
    EXPECT_EQ(File({Str(0, "pics"), Int(6, 1)}), 0);
    EXPECT_EQ(File({Str(0, "https://example.com/a/b"), Int(6, 1)}), 0);
    // A missing program returns 0 as well but records nothing, so the six commands leave five
    // vectors.
    EXPECT_EQ(File({Str(0, "missing.exe"), Int(6, 1)}), 0);
    ProcessSetSpawnRecorder(nullptr);
    ProcessSetHandlerLookup(nullptr);
    const std::string native = folder.NativePath("tool.sh");
    const std::vector<std::vector<std::string>> want = {
        {native, "-a", "b c", "d"},
        {native, "x;", "touch", "y"},
        {"opener", "--new", folder.NativePath("doc.txt")},
        {"opener", "--new", folder.NativePath("pics")},
        {"opener", "--new", "https://example.com/a/b"},
    };
    EXPECT_EQ(g_spawned, want);
    EXPECT_FALSE(folder.Exists("y"));
}

TEST_F(FileOpsTest, RunAndWaitWaitsForTheChild)
{
    // The script writes its file a second after it starts, so the read right after the command
    // finds it only if argument 7 made the command wait. The name is relative, so the child also
    // has to run in the game folder.
    const std::string tool = folder.Write("slow.sh", "#!/bin/sh\nsleep 1\necho done > \"$1\"\n");
    chmod(tool.c_str(), 0755);
    EXPECT_EQ(File({Str(0, "slow.sh"), Int(7, 1), Str(8, "written.txt")}), 0);
    EXPECT_EQ(folder.Read("written.txt"), std::vector<uint8_t>({'d', 'o', 'n', 'e', '\n'}));
}

TEST_F(FileOpsTest, PreloadBanks)
{
    WriteBmp("one.bmp", 2, 2, [](int32_t, int32_t) { return 0x112233u; });
    WriteBmp("two.bmp", 2, 2, [](int32_t, int32_t) { return 0x445566u; });
    EXPECT_EQ(File({Str(0, "one"), Int(14, 1)}), 0);
    EXPECT_EQ(File({Str(0, "two"), Int(14, 1)}), 0);
    // Preloading a name again moves its entry to the end instead of adding a second one: the bank
    // goes from one, two to two, one. The entries carry the full file name although the command
    // was given none of the endings.
    EXPECT_EQ(File({Str(0, "one"), Int(14, 1)}), 0);
    ASSERT_EQ(g_preloadBanks[0].count, 2);
    EXPECT_EQ(g_preloadBanks[0].entries[0].name, "two.bmp");
    EXPECT_EQ(g_preloadBanks[0].entries[1].name, "one.bmp");
    // The entry serves a load after the loose file is gone.
    std::filesystem::remove(folder.NativePath("one.bmp"));
    ASSERT_EQ(Set({Str(0, "pic"), Str(29, "one"), Int(7, 2)}), 0);
    EXPECT_EQ(PixelAt(Rec("W0/pic"), 0, 0) & 0xFFFFFFu, 0x112233u);
    // Banks outside 1..4: 0 preloads nothing, the others are refused.
    EXPECT_EQ(File({Str(0, "two"), Int(14, 0)}), 0);
    // The last value would become 1 if it were cut to 32 bits, so the range has to be checked on
    // the full 64-bit number.
    for (int64_t bank : {int64_t(5), int64_t(-1), (int64_t(1) << 32) + 1}) {
        ScriptWorld::ClearErrors();
        EXPECT_EQ(File({Str(0, "two"), Int(15, bank)}), -1);
        EXPECT_EQ(Error(), 101000);
    }
    EXPECT_EQ(g_preloadBanks[1].count + g_preloadBanks[2].count + g_preloadBanks[3].count, 0);
}

TEST_F(FileOpsTest, AFullBankEvictsTheOldest)
{
    folder.Write("s.wav", "RIFF");
    // Bank 4 is g_preloadBanks[3] and holds 512 entries. The 513th name pushes out n0.wav and the
    // rest move down, so n1.wav comes first and n512.wav last.
    for (int i = 0; i < 513; i++) {
        const std::string name = "n" + std::to_string(i) + ".wav";
        folder.Write(name, name);
        ASSERT_EQ(File({Str(0, name), Int(15, 4)}), 0);
    }
    ASSERT_EQ(g_preloadBanks[3].count, 512);
    EXPECT_EQ(g_preloadBanks[3].entries[0].name, "n1.wav");
    EXPECT_EQ(g_preloadBanks[3].entries[511].name, "n512.wav");
}

TEST_F(FileOpsTest, ExistsQueries)
{
    world.DeclareInt(1003);
    // Only the name matters to this query, so BMP data under a .png name will do.
    WriteBmp("cg.png", 1, 1, [](int32_t, int32_t) { return 0u; });
    folder.Write("dir\\f.txt", "x");
    struct Case {
        std::vector<ArgDef> args;
        int64_t want;
    };
    // Argument 0 asks for a folder and 1 for a file by its full name, so dir is found by the first
    // and not by the second. Arguments 2 and 3 try the endings of pictures and of sounds: cg is
    // found as a picture only. With no name at all the answer is 0.
    const std::vector<Case> cases = {
        {{Str(0, "dir")}, 1},     {{Str(0, "nodir")}, 0},     {{Str(1, "dir/f.txt")}, 1}, {{Str(1, "DIR/F.TXT")}, 1},
        {{Str(1, "dir")}, 0},     {{Str(2, "cg")}, 1},        {{Str(2, "none")}, 0},       {{Str(3, "cg")}, 0},
        {{}, 0},
    };
    for (const Case& c : cases) {
        std::vector<ArgDef> args = c.args;
        args.push_back(Int(4, 1));
        args.push_back(OutArg(7, INT_VAR));
        // No case expects 7, so an answer of 0 must really have been written by the query.
        SetVarElementInt(INT_VAR, 0, 7);
        EXPECT_EQ(FileQuery(args), 0);
        EXPECT_EQ(GetVarElementInt(INT_VAR, 0), c.want);
    }
    // A real variable takes the answer as 1.0, while a text variable is refused with an error.
    EXPECT_EQ(FileQuery({Str(0, "dir"), Int(4, 1), OutArg(7, REAL_VAR)}), 0);
    EXPECT_EQ(GetVarElementFloat(REAL_VAR, 0), 1.0);
    EXPECT_EQ(FileQuery({Str(0, "dir"), Int(4, 1), OutArg(7, TEXT_VAR)}), -1);
    EXPECT_EQ(Error(), 101140);
}

TEST_F(FileOpsTest, SizeQueries)
{
    const std::string big = folder.NativePath("big.bin");
    {
        std::ofstream out(big, std::ios::binary);
    }
    // Sets the length without writing the data. 5000000000 lies above 4294967296, so a size kept
    // in 32 bits would come out wrong.
    ASSERT_EQ(truncate(big.c_str(), 5000000000LL), 0);
    folder.Write("dir\\f.txt", "x");
    struct Case {
        ArgDef name;
        int64_t want;
    };
    const std::vector<Case> cases = {
        {Str(1, "big.bin"), 5000000000LL}, {Str(1, "dir/f.txt"), 1}, {Str(1, "dir"), 0}, {Str(1, "none"), 0},
        {Str(2, "big.bin"), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileQuery({c.name, Int(5, 1), OutArg(7, INT_VAR)}), 0);
        EXPECT_EQ(GetVarElementInt(INT_VAR, 0), c.want);
    }
    // Of ids 4, 5 and 6 the first given is answered.
    EXPECT_EQ(FileQuery({Str(1, "dir/f.txt"), Int(4, 1), Int(5, 1), Int(6, 1), OutArg(7, INT_VAR)}), 0);
    EXPECT_EQ(GetVarElementInt(INT_VAR, 0), 1);
}

TEST_F(FileOpsTest, AssociatedProgram)
{
    const std::string tool = folder.Write("tool.sh", "#!/bin/sh\n");
    chmod(tool.c_str(), 0755);
    folder.Write("doc.txt", "x");
    // Only the first word, sh, is the program to be found; the query's answer leaves out -c.
    ProcessSetHandlerLookup([](const std::string&) { return std::vector<std::string>{"sh", "-c"}; });
    // An executable file is its own program, so the answer is its own path, in the engine's form
    // of the name and not the native one.
    EXPECT_EQ(FileQuery({Str(1, "tool.sh"), Int(6, 1), OutArg(7, TEXT_VAR)}), 0);
    EXPECT_EQ(std::string(GetVarElementString(TEXT_VAR, 0)), FilesLogicalFromNative(tool));
    EXPECT_EQ(FileQuery({Str(1, "doc.txt"), Int(6, 1), OutArg(7, TEXT_VAR)}), 0);
    const std::string sh = GetVarElementString(TEXT_VAR, 0);
    // Where sh lies depends on the machine, so only the end of the path is checked, with the
    // backslash of the engine's names.
    EXPECT_TRUE(sh.size() > 3 && sh.compare(sh.size() - 3, 3, "\\sh") == 0) << sh;
    EXPECT_EQ(FileQuery({Str(0, "."), Int(6, 1), OutArg(7, TEXT_VAR)}), 0);
    EXPECT_EQ(std::string(GetVarElementString(TEXT_VAR, 0)), "");
    // Starts at 5 to show that the query writes: a program's path put into an integer variable
    // gives 0, without an error.
    SetVarElementInt(INT_VAR, 0, 5);
    EXPECT_EQ(FileQuery({Str(1, "doc.txt"), Int(6, 1), OutArg(7, INT_VAR)}), 0);
    EXPECT_EQ(GetVarElementInt(INT_VAR, 0), 0);
    ProcessSetHandlerLookup(nullptr);
}

TEST_F(FileOpsTest, ExistsFindsPackEntries)
{
    PackSpec pack = SimplePack({{"voice\\hello.ogg", "OggS"}, {"cg\\bg.png", "png"}});
    WritePack(folder, "data.opf", pack);
    InitUnscrambleTables();
    // The two entries exist only in the pack, so every 1 below is found through the index built
    // here, which needs data.opf to be written first.
    ASSERT_EQ(BuildPackIndex(), 0);
    struct Case {
        ArgDef name;
        int64_t want;
    };
    // Arguments 2 and 3 each add endings of their own kind, so voice/hello is a sound but no
    // picture. Argument 1 adds none, which is why cg/bg is found only as cg/bg.png.
    const std::vector<Case> cases = {
        {Str(3, "voice/hello"), 1}, {Str(3, "VOICE/HELLO.OGG"), 1}, {Str(2, "voice/hello"), 0},
        {Str(2, "cg/bg"), 1},       {Str(1, "cg/bg.png"), 1},       {Str(1, "cg/bg"), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileQuery({c.name, Int(4, 1), OutArg(7, INT_VAR)}), 0);
        EXPECT_EQ(GetVarElementInt(INT_VAR, 0), c.want);
    }
    // A pack-only file has no size on disk.
    EXPECT_EQ(FileQuery({Str(1, "cg/bg.png"), Int(5, 1), OutArg(7, INT_VAR)}), 0);
    EXPECT_EQ(GetVarElementInt(INT_VAR, 0), 0);
}

}  // namespace

namespace {

// The sound thread's loads (inside g_engineLock, a pass at a time) racing the script thread's preloads,
// which change the banks inside the same lock.
struct ThreadedPreload : FileCmdTest {};

TEST_F(ThreadedPreload, SoundThreadLoadsRaceThePreloads)
{
    // File i holds 64 + i copies of its own letter, so data that is cut short or belongs to
    // another file shows in the length or in the bytes.
    for (int i = 0; i < 8; i++) folder.Write("s" + std::to_string(i) + ".wav", std::string(64 + i, char('a' + i)));
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::thread sound([&] {
        while (!stop) {
            // Held for a whole pass of eight loads. The preloads below take the same lock inside
            // the command, so the test must not hold it around File.
            std::lock_guard<std::mutex> lock(g_engineLock);
            for (int i = 0; i < 8; i++) {
                FileRecord record;
                const std::string name = "s" + std::to_string(i) + ".wav";
                if (LoadWholeFile(&record, name.c_str(), LOAD_REPORT_NONE, 1) != 0 ||
                    record.data != std::vector<uint8_t>(size_t(64 + i), uint8_t('a' + i)))
                    wrong++;
            }
        }
    });
    // The bank changes with each round: s0.wav goes to bank 1, then 2, 3, 4 and back to 1 in the
    // fifth round. The 480 preloads thus keep changing all four banks while the other thread
    // reads.
    for (int round = 0; round < 60; round++)
        for (int i = 0; i < 8; i++)
            ASSERT_EQ(File({Str(0, "s" + std::to_string(i) + ".wav"), Int(15, 1 + (round + i) % 4)}), 0);
    // The thread's loop ends only on this flag, so it has to be set before the join; the count of
    // wrong loads is final after it.
    stop = true;
    sound.join();
    EXPECT_EQ(wrong, 0);
}

}  // namespace
