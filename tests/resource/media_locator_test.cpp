// The resource locator: which candidate names it tries for a script's image or sound name, the type it
// gives a located file, and the refusal of PSD images.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/object_tree.h"
#include "resource/loader.h"
#include "tests/resource/pack_test_support.h"
#include "tests/support/pack_writer.h"

namespace {

// The pack tests' fixture, with InitPathSpecialChars run before each test body, ahead of the first
// path the locator gets.
struct MediaLocatorTest : PackGameTest {
    void SetUp() override
    {
        // The override replaces the base version, so without this call the pack fixture's own
        // set-up would be skipped.
        PackGameTest::SetUp();
        InitPathSpecialChars();
    }
};

// Sets which extensions the locator tries, and in what order. Both arrays are cleared first, so
// codes from an earlier case do not linger behind a shorter list, and a code of 0 tries nothing. A
// list must not be longer than its array, since its own size decides how much is copied. For
// images 1 is png and 2 is bmp; for sounds 1 is ogg and 2 is wav.
void SetOrders(std::vector<uint8_t> image, std::vector<uint8_t> sound)
{
    std::memset(g_imageExtensionOrder, 0, sizeof g_imageExtensionOrder);
    std::memset(g_soundExtensionOrder, 0, sizeof g_soundExtensionOrder);
    std::memcpy(g_imageExtensionOrder, image.data(), image.size());
    std::memcpy(g_soundExtensionOrder, sound.data(), sound.size());
}

}  // namespace

// The result is 0 for a file found, 1 for none and -1 for an unknown kind. With image order 2 1,
// "BG/Title" is tried as bg\title.bmp and then as bg\title.png, and the last name tried stays in
// the output when neither exists. A name that brings a known extension of its kind is tried as it
// is: "A.JPG" does not find a.jpg.png. In ":/bg/../CG/./x" the ".." takes back "bg", which leaves
// cg\x.
TEST_F(MediaLocatorTest, CandidateNames)
{
    struct Case {
        const char* what;
        std::vector<std::string> files;  // loose files on disk
        std::vector<uint8_t> imageOrder, soundOrder;
        const char* name;
        uint8_t kind;
        int result;
        const char* outName;  // the name found, or the last one tried
        uint8_t type;
    } cases[] = {
        {"order 2 1: nothing present", {}, {2, 1, 0, 0}, {1, 2}, "BG/Title", 0, 1, "bg\\title.png", 0},
        {"order 2 1: png present", {"BG\\Title.PNG"}, {2, 1, 0, 0}, {1, 2}, "BG/Title", 0, 0, "bg\\title.png", FILE_TYPE_PNG},
        {"order 2 1: bmp first", {"bg\\title.bmp", "bg\\title.png"}, {2, 1, 0, 0}, {1, 2}, "BG/Title", 0, 0, "bg\\title.bmp", FILE_TYPE_BMP},
        {"order codes 3 and 4", {"a.gif"}, {3, 4, 0, 0}, {1, 2}, "a", 0, 0, "a.gif", FILE_TYPE_GIF},
        {"unknown order codes try nothing", {"a.png"}, {9, 0, 5, 0}, {1, 2}, "a", 0, 1, "(untouched)", 0},
        {"no order: nothing tried", {"a.png"}, {0, 0, 0, 0}, {1, 2}, "a", 0, 1, "(untouched)", 0},
        {"explicit image extension", {"a.jpg.png"}, {1, 0, 0, 0}, {1, 2}, "A.JPG", 0, 1, "a.jpg", 0},
        {"explicit jpg found", {"a.JPG"}, {1, 0, 0, 0}, {1, 2}, "a.jpg", 0, 0, "a.jpg", FILE_TYPE_JPG},
        {"psd is no explicit extension", {"f.psd.png"}, {1, 0, 0, 0}, {1, 2}, "f.psd", 0, 0, "f.psd.png", FILE_TYPE_PNG},
        {"explicit sound extension", {"se\\click.wav.ogg"}, {1, 2, 3, 4}, {1, 2}, "se/Click.WAV", 1, 1, "se\\click.wav", 0},
        {"sound order ogg then wav", {"se\\a.wav"}, {1, 2, 3, 4}, {1, 2}, "se/a", 1, 0, "se\\a.wav", FILE_TYPE_WAV},
        {"sound order wav first", {"se\\a.wav", "se\\a.ogg"}, {1, 2, 3, 4}, {2, 1}, "se/a", 1, 0, "se\\a.wav", FILE_TYPE_WAV},
        {"an image extension on a sound", {"se\\a.png.ogg"}, {1, 2, 3, 4}, {1, 2}, "se/a.png", 1, 0, "se\\a.png.ogg", FILE_TYPE_OGG},
        {"path normalised", {"cg\\x.png"}, {1, 0, 0, 0}, {1, 2}, ":/bg/../CG/./x", 0, 0, "cg\\x.png", FILE_TYPE_PNG},
        {"unknown kind", {"a.png"}, {1, 0, 0, 0}, {1, 2}, "a", 2, -1, "(untouched)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameFolder game;
        for (const std::string& f : c.files) game.Write(f, "x");
        SetOrders(c.imageOrder, c.soundOrder);
        FileRecord r;
        // This text survives when no candidate was tried, which sets that case apart from one
        // where candidates failed.
        char out[MAX_FILE_NAME_BYTES] = "(untouched)";
        EXPECT_EQ(LocateMediaFile(&r, out, c.name, c.kind), c.result);
        EXPECT_STREQ(out, c.outName);
        EXPECT_EQ(r.fileType, c.type);
        // A search that fails must leave the record without a source, even though a name was
        // tried.
        EXPECT_EQ(r.source, c.result == 0 ? FILE_SOURCE_DISK : FILE_SOURCE_NONE);
        ExpectNoReport();
    }
}

TEST_F(MediaLocatorTest, TypeComesFromThePackEntryOrTheExtension)
{
    PackSpec spec = SimplePack({{"cg\\packed.png", "p"}});
    spec.entries[0].fileType = FILE_TYPE_JPG;  // the entry's own type wins over its name
    WritePack(folder, "data.opf", spec);
    folder.Write("cg\\loose.png", "l");
    ASSERT_EQ(BuildPackIndex(), 0);
    SetOrders({1, 0, 0, 0}, {1, 2});
    struct Case {
        const char* name;
        // The type after LocateMediaFile, and the type after a LoadWholeFile that did its own
        // search. They differ for a loose file, because taking the type from the extension is the
        // locator's work.
        uint8_t source, located, loaded;
    } cases[] = {
        {"cg/packed", FILE_SOURCE_PACK, FILE_TYPE_JPG, FILE_TYPE_JPG},
        {"cg/loose", FILE_SOURCE_DISK, FILE_TYPE_PNG, FILE_TYPE_UNKNOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileRecord located;
        char out[MAX_FILE_NAME_BYTES];
        ASSERT_EQ(LocateMediaFile(&located, out, c.name, 0), 0);
        EXPECT_EQ(located.source, c.source);
        EXPECT_EQ(located.fileType, c.located);
        // The 0 keeps the source the locator found, so this load does not search again.
        ASSERT_EQ(LoadWholeFile(&located, out, 1, 0), 0);
        FileRecord direct;
        ASSERT_EQ(LoadWholeFile(&direct, out, 1, 1), 0);
        EXPECT_EQ(direct.fileType, c.loaded);
        // Both ways must end at the same bytes, whichever of the two did the search.
        EXPECT_EQ(direct.data, located.data);
    }
}

TEST_F(MediaLocatorTest, PackThatCannotBeOpenedEndsTheSearch)
{
    WritePack(folder, "data.opf", SimplePack({{"a.png", "x"}}));
    folder.Write("a.bmp", "loose");
    ASSERT_EQ(BuildPackIndex(), 0);
    // The index still lists a.png, so the first candidate is found there but its pack cannot be
    // opened. That gives -1, not the 1 of a search that found nothing.
    std::remove(folder.NativePath("data.opf").c_str());
    SetOrders({1, 2, 0, 0}, {1, 2});
    FileRecord r;
    char out[MAX_FILE_NAME_BYTES];
    EXPECT_EQ(LocateMediaFile(&r, out, "a", 0), -1);  // a.bmp, the next candidate, is not tried
    EXPECT_STREQ(out, "a.png");
    ExpectNoReport();
}

TEST_F(MediaLocatorTest, OverlongNamesAreRefusedNotCut)
{
    SetOrders({1, 0, 0, 0}, {1, 2});
    // Folders of 9 letters, so no single name passes the file system's own limit.
    auto nameOf = [](size_t length) {
        std::string name;
        while (name.size() < length) name += name.size() % 10 == 9 ? '/' : 'n';
        // A slash at the end would leave an empty last part, so it becomes a letter; the length
        // stays as asked.
        if (name.back() == '/') name.back() = 'n';
        return name;
    };
    // MAX_FILE_NAME_BYTES - 5 characters, 4 for ".png" and 1 for the terminator make exactly
    // MAX_FILE_NAME_BYTES.
    std::string exact = nameOf(MAX_FILE_NAME_BYTES - 5);  // with ".png" it fills the buffer to its last byte
    // Fits by itself, but with ".png" it has MAX_FILE_NAME_BYTES characters and no room for the
    // terminator.
    std::string longer = nameOf(MAX_FILE_NAME_BYTES - 4);
    // Has no room for its terminator even without an extension.
    std::string tooLong = nameOf(MAX_FILE_NAME_BYTES);
    std::string onDisk = exact + ".png";
    // The locator gives names with backslashes, so the expected name has to use them as well.
    std::replace(onDisk.begin(), onDisk.end(), '/', '\\');
    folder.Write(onDisk, "x");
    FileRecord r;
    char out[MAX_FILE_NAME_BYTES];
    EXPECT_EQ(LocateMediaFile(&r, out, exact.c_str(), 0), 0);
    EXPECT_EQ(std::string(out), onDisk);
    ExpectNoReport();
    // The report for this name carries it after normalisation but without the extension that made
    // it too long.
    std::string longerNormal = longer;
    std::replace(longerNormal.begin(), longerNormal.end(), '/', '\\');
    // The candidate with its extension no longer fits; a name that does not fit even before that is
    // refused by the path normalisation, naming the script's own text.
    const std::pair<std::string, std::string> refused[] = {{longer, longerNormal}, {tooLong, tooLong}};
    for (const auto& [name, argument] : refused) {
        ClearReports();
        EXPECT_EQ(LocateMediaFile(&r, out, name.c_str(), 0), -1);
        ExpectReport(ERROR_PATH_TOO_LONG, true, argument);
    }
}

TEST_F(MediaLocatorTest, PsdImagesAreRefused)
{
    PackSpec spec = SimplePack({{"cg\\face.png", "8BPS"}});
    // The type comes from the pack entry, so the .png name does not hide that this is a PSD image.
    spec.entries[0].fileType = FILE_TYPE_PSD;
    WritePack(folder, "data.opf", spec);
    ASSERT_EQ(BuildPackIndex(), 0);
    SetOrders({1, 0, 0, 0}, {1, 2});
    FileRecord r;
    char out[MAX_FILE_NAME_BYTES];
    ASSERT_EQ(LocateMediaFile(&r, out, "cg/face", 0), 0);
    ASSERT_EQ(r.fileType, FILE_TYPE_PSD);
    // The locator itself accepts the entry with result 0. The refusal and its report come from
    // this separate call, which a caller has to make after locating.
    EXPECT_EQ(RejectPsdImage(&r, out), -1);
    EXPECT_TRUE(r.data.empty());
    ExpectReport(100220, true, "cg\\face.png");
}
