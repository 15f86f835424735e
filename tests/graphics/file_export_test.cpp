// The file command's export: the format and name table, the clamps, the BMP bytes, PNG and JPEG read back,
// and every failure of the write leaving the old file as it was.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "tests/graphics/file_cmd_test_support.h"

namespace {

// Drives the file command with a layer's path in argument 10 and checks what reaches the disk. The
// pictures come from a fixed colour formula, so the tests can work out expected bytes themselves,
// load an export back through the engine, or encode the same pixels directly and compare. For the
// failure cases a hook is put into the file functions; it is steered by two globals that have to
// be set before the command runs, and it is taken out again before the results are looked at.
struct FileExportTest : FileCmdTest {};

std::vector<uint8_t> Rgb(const LayerRecord* r)
{
    std::vector<uint8_t> rgb;
    for (int32_t y = 0; y < r->height; y++)
        for (int32_t x = 0; x < r->width; x++) {
            const uint8_t* p = r->pixels.get() + (size_t(y) * size_t(r->width) + size_t(x)) * 4;
            rgb.insert(rgb.end(), {p[2], p[1], p[0]});
        }
    return rgb;
}

TEST_F(FileExportTest, FormatAndNameTable)
{
    MakeBg();
    struct Case {
        std::vector<ArgDef> args;
        const char* file;
        const char* magic;
    };
    // Without a format the export is a PNG. Of several formats 13 wins over 12 and 12 over 11, and
    // one given as 0 does not count. The ending is added unless the name already has that same one
    // in either letter case: H.BMP stays as it is, i.png becomes i.png.bmp.
    const std::vector<Case> cases = {
        {{Str(0, "a")}, "a.png", "\x89PNG"},
        {{Str(0, "b"), Int(11, 1)}, "b.bmp", "BM"},
        {{Str(0, "c"), Int(12, 1)}, "c.png", "\x89PNG"},
        {{Str(0, "d"), Int(13, 1)}, "d.jpg", "\xFF\xD8"},
        {{Str(0, "e"), Int(12, 1), Int(13, 1)}, "e.jpg", "\xFF\xD8"},
        {{Str(0, "f"), Int(11, 1), Int(12, 1)}, "f.png", "\x89PNG"},
        {{Str(0, "g"), Int(11, 1), Int(13, 0)}, "g.bmp", "BM"},
        {{Str(0, "H.BMP"), Int(11, 1)}, "h.bmp", "BM"},
        {{Str(0, "i.png"), Int(11, 1)}, "i.png.bmp", "BM"},
        {{Str(0, "Out/J"), Int(13, 1)}, "out\\j.jpg", "\xFF\xD8"},
    };
    // The file keep only brings the folder out into being, which the last case exports into.
    folder.Write("out\\keep", "");
    for (const Case& c : cases) {
        std::vector<ArgDef> args = c.args;
        args.push_back(Str(10, "bg"));
        EXPECT_EQ(File(args), 0) << c.file;
        const std::vector<uint8_t> bytes = folder.Read(c.file);
        ASSERT_GE(bytes.size(), std::strlen(c.magic)) << c.file;
        // strlen can measure the signatures because none of them holds a zero byte.
        EXPECT_EQ(std::memcmp(bytes.data(), c.magic, std::strlen(c.magic)), 0) << c.file;
    }
    EXPECT_EQ(FileBoxes(), 0u);
}

TEST_F(FileExportTest, BmpOfThreeByTwoByteForByte)
{
    MakeBg(3, 2);
    ASSERT_EQ(File({Str(0, "shot"), Str(10, "bg"), Int(11, 1)}), 0);
    const std::vector<uint8_t> bytes = folder.Read("shot.bmp");
    // The size 78 is 54 header bytes plus two rows of 12. After it come the offset of the pixels
    // (54), the length of the info header (40), the width, the height, one plane and 24 bits per
    // pixel.
    std::vector<uint8_t> want = {'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0,
                                 1, 0, 24, 0};
    // The 24 header bytes still missing, from the compression field on, are zero.
    want.resize(54, 0);
    // BMP stores the bottom row first. The first pixel is therefore (0, 1), colour 0x402231,
    // written blue first as 31 22 40 in hex.
    for (int32_t y = 1; y >= 0; y--) {
        for (int32_t x = 0; x < 3; x++) {
            const uint32_t c = PixelOf(x, y);
            want.insert(want.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
        }
        // Three pixels take 9 bytes, and a row must fill a multiple of four, so three zeros
        // follow.
        want.insert(want.end(), {0, 0, 0});
    }
    EXPECT_EQ(bytes, want);
}

TEST_F(FileExportTest, PngAndBmpReadBackAsTheLayer)
{
    // A width of 7 makes a BMP row 21 bytes padded to 24, so the way back also has to skip
    // padding.
    LayerRecord* bg = MakeBg(7, 5);
    ASSERT_EQ(File({Str(0, "p"), Str(10, "bg"), Int(9, 12)}), 0);  // level 12 is 9
    ASSERT_EQ(File({Str(0, "b"), Str(10, "bg"), Int(11, 1)}), 0);
    for (const char* name : {"p.png", "b.bmp"}) {
        ASSERT_EQ(Set({Str(0, std::string("back") + name[0]), Str(29, name), Int(7, 2)}), 0) << name;
        const LayerRecord* back = Rec((std::string("W0/back") + name[0]).c_str());
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->width, 7);
        ASSERT_EQ(back->height, 5);
        for (int32_t y = 0; y < 5; y++)
            for (int32_t x = 0; x < 7; x++) EXPECT_EQ(PixelAt(back, x, y), PixelAt(bg, x, y)) << name << x << y;
    }
    // The PNG export left the layer's own alpha at 255.
    for (int32_t y = 0; y < 5; y++)
        for (int32_t x = 0; x < 7; x++) EXPECT_EQ(PixelAt(bg, x, y) >> 24, 0xFFu);
}

TEST_F(FileExportTest, JpegEqualsLibjpegAtTheClampedQuality)
{
    const LayerRecord* bg = MakeBg(9, 6);
    struct Case {
        std::vector<ArgDef> extra;
        int quality;
    };
    // Without argument 9 the quality is 90; given values are held to 1..100, so 150 becomes 100
    // and -3 becomes 1.
    const std::vector<Case> cases = {{{}, 90}, {{Int(9, 150)}, 100}, {{Int(9, -3)}, 1}, {{Int(9, 40)}, 40}};
    for (const Case& c : cases) {
        std::vector<ArgDef> args = {Str(0, "j"), Str(10, "bg"), Int(13, 1)};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        ASSERT_EQ(File(args), 0);
        EXPECT_EQ(folder.Read("j.jpg"), BuildJpeg(9, 6, 3, Rgb(bg), c.quality)) << c.quality;
    }
}

// Fails the write stream's step `op` (for writes: after `after` bytes of the temporary).
FileOperation g_failOp;
uint64_t g_failAfter;
// Returns the error number the step fails with, or 0 to let it go on. A write that ends at or
// before the limit passes whole; one that crosses it has its count cut to what still fits. With a
// limit of 100, 80 bytes at position 54 are cut to 46.
int FailStep(FileOperation op, const std::string& path, uint64_t position, size_t* count)
{
    if (path.find(".tmp") != std::string::npos && op == FILE_OP_CREATE) return 0;
    if (op != g_failOp) return 0;
    if (op == FILE_OP_WRITE_BYTES) {
        if (position + *count <= g_failAfter) return 0;
        *count = size_t(g_failAfter > position ? g_failAfter - position : 0);
    }
    return ENOSPC;
}
int FailCreate(FileOperation op, const std::string& path, uint64_t, size_t*)
{
    return op == FILE_OP_CREATE && path.find(".tmp") != std::string::npos ? EACCES : 0;
}

TEST_F(FileExportTest, FailedWritesLeaveTheOldFileAndNoTemporary)
{
    // Large enough for the limits below to fall inside the file: the BMP alone takes 54 + 30 * 120
    // = 3654 bytes.
    MakeBg(40, 30);
    struct Step {
        FileOperation op;
        uint64_t after;
    };
    const std::vector<Step> steps = {{FILE_OP_CREATE, 0}, {FILE_OP_WRITE_BYTES, 0}, {FILE_OP_WRITE_BYTES, 1},
                                     {FILE_OP_WRITE_BYTES, 100}, {FILE_OP_SYNC, 0}, {FILE_OP_RENAME, 0}};
    const std::vector<std::pair<uint8_t, const char*>> formats = {{11, "s.bmp"}, {12, "s.png"}, {13, "s.jpg"}};
    int n = 0;
    for (bool old : {false, true})
        for (const auto& [id, file] : formats)
            for (const Step& step : steps) {
                const std::string what = std::string(file) + " step " + std::to_string(step.op) + " after " +
                                         std::to_string(step.after) + (old ? " old" : " new");
                if (old) folder.Write(file, "old picture");
                else std::filesystem::remove(folder.NativePath(file));
                // Boxes left from the step before would spoil the count of exactly one below.
                HeadlessClearDialogs();
                g_failOp = step.op;
                g_failAfter = step.after;
                if (step.op == FILE_OP_CREATE) FilesSetFaultHook(FailCreate);
                else FilesSetFaultHook(FailStep);
                // A failed export skips the later parts: the folder is not made.
                const std::string made = "made" + std::to_string(n++);
                EXPECT_EQ(File({Str(0, "s"), Str(10, "bg"), Int(id, 1), Str(2, made), Int(3, 1)}), -1) << what;
                FilesSetFaultHook(nullptr);
                EXPECT_EQ(FileBoxes(), 1u) << what;
                EXPECT_FALSE(folder.Exists(made)) << what;
                if (old) EXPECT_EQ(folder.Read(file), std::vector<uint8_t>({'o', 'l', 'd', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'})) << what;
                else EXPECT_FALSE(folder.Exists(file)) << what;
                for (const auto& e : std::filesystem::directory_iterator(folder.native))
                    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << what;
            }
}

TEST_F(FileExportTest, ZeroWideGroup)
{
    ASSERT_NE(CreateGroupLayer("W0/empty", 0, 4, 1), nullptr);
    // A PNG cannot have a width of 0, so this export fails with a box and leaves no file. The BMP
    // export of the same group succeeds and consists of the 54 header bytes alone.
    EXPECT_EQ(File({Str(0, "z"), Str(10, "empty/")}), -1);
    EXPECT_EQ(FileBoxes(), 1u);
    EXPECT_FALSE(folder.Exists("z.png"));
    EXPECT_EQ(File({Str(0, "z"), Str(10, "empty/"), Int(11, 1)}), 0);
    EXPECT_EQ(folder.Read("z.bmp").size(), 54u);
}

TEST_F(FileExportTest, MissingLayerAndMissingFolder)
{
    EXPECT_EQ(File({Str(0, "x"), Str(10, "nothing")}), -1);
    EXPECT_EQ(Error(), 101250);
    // Cleared so that the second check cannot pass on the error left by the first.
    ScriptWorld::ClearErrors();
    EXPECT_EQ(File({Str(0, "x"), Str(10, "nofolder/layer")}), -1);
    EXPECT_EQ(Error(), 101250);
    EXPECT_FALSE(folder.Exists("x.png"));
}

}  // namespace
