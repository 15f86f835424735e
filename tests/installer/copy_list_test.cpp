/*
 * Checks how BuildCopyList turns the selected components of an install page, or the whole data
 * folder when the script has no install block, into a list of files to copy with their sizes.
 * CopyWorld writes real files into the fixture's folder, opens a script over them and selects
 * components; a test may then change the folder before it builds the list. Results are read back
 * from the controller: paths with component ids, bytes for each component and the total in KB. The
 * last test reads option values across pages instead.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "installer/install_run.h"
#include "tests/installer/page_fixture.h"

namespace {

// A data folder "data" below the source folder with three components' files: the base files directly, the
// voices in "voice", a disc-2 component of 2500 bytes and an unselected one.
constexpr char8_t COPY_SCRIPT[] = u8R"(#START "c" "bg"
#INIT 10 11
#APPLICATION "app"
#FILEPATH "data"
#PAGE 10 "t"
#MENU
#EXIT "q" "h"
#ENDMENU
#INSTALL "p" "c"
#PRESET "all" "h" 0 10 #ENDPRESET
#CUSTOM 0 "base" "h" #ENDCUSTOM
#CUSTOM 10 "voice" "h" voice #ENDCUSTOM
#CUSTOMEX 1 2500 "disc2" "h" extra #ENDCUSTOM
#CUSTOM 11 "unused" "h" unused #ENDCUSTOM
#ENDINSTALL
#ENDPAGE
#END
)";

struct CopyWorld : PageWorld {
    CopyWorld()
    {
        std::filesystem::create_directories(folder.path + "data/voice/inner");
        std::filesystem::create_directories(folder.path + "data/unused");
        folder.WriteRaw("data/b.bin", std::string(1500, 'b'));
        folder.WriteRaw("data/A.txt", std::string(10, 'a'));
        folder.WriteRaw("data/c.dat", std::string(999, 'c'));
        folder.WriteRaw("data/voice/v1.ogg", std::string(3000, 'v'));
        folder.WriteRaw("data/voice/inner/deep.ogg", "x");
        folder.WriteRaw("data/unused/u.bin", "u");
        // A fatal gtest assertion can't be used in a constructor, so a script that doesn't open
        // ends the program here.
        if (!Open(COPY_SCRIPT)) std::abort();
        SetupController& s = *setup;
        s.history[0] = 10;
        InstallBlock& block = *s.pages[0].install;
        // Component 3 stays unselected, so "unused/u.bin" must not turn up in a list.
        for (int k : {0, 1, 2}) block.components[k].selected = 1;
    }
    std::vector<std::string> List() const
    {
        // Gives each entry as its path below the source folder, a space and its component id.
        // lastFile is the index of the last entry, not a count, and is -1 for an empty list, so
        // the loop then adds nothing.
        std::vector<std::string> out;
        for (int i = 0; i <= setup->lastFile; i++) {
            std::string entry = setup->copyList[i];
            out.push_back(entry.substr(std::string(setup->sourceDir).size()) + " " + std::to_string(setup->copyListIds[i]));
        }
        return out;
    }
};

TEST(CopyList, SelectedComponentsInSortedOrderWithTheirSizes)
{
    CopyWorld world;
    SetupController& s = *world;
    ASSERT_EQ(BuildCopyList(s), 1);
    // The base files come first, in name order, then the voices. "voice/inner/deep.ogg" is missing
    // because a component's sub-folder is not searched any deeper.
    EXPECT_EQ(world.List(), std::vector<std::string>({"data\\A.txt 0", "data\\b.bin 0", "data\\c.dat 0",
                                                      "data\\voice\\v1.ogg 10"}));
    const InstallBlock& block = *s.pages[0].install;
    // 10 + 1500 + 999 bytes of the three base files.
    EXPECT_EQ(block.components[0].byteSize, 2509);
    EXPECT_EQ(block.components[1].byteSize, 3000);
    EXPECT_EQ(block.components[2].byteSize, 2500);  // disc 2: the script's size, not listed
    EXPECT_EQ(s.discsNeeded, 1);
    // Each component is rounded by itself, bytes / 1000 + 1: 3 + 4 + 3 = 10 KB. The component that
    // isn't listed counts too.
    EXPECT_EQ(s.totalKb, uint32_t(2509 / 1000 + 1 + 3000 / 1000 + 1 + 2500 / 1000 + 1));
}

TEST(CopyList, WithoutAnInstallBlockEveryFileOfTheFolder)
{
    PageWorld world;
    std::filesystem::create_directories(world.folder.path + "data/sub");
    world.folder.WriteRaw("data/one", std::string(2000, '1'));
    world.folder.WriteRaw("data/two", "2");
    ASSERT_TRUE(world.Open(u8"#START \"c\" \"bg\"\n#APPLICATION \"app\"\n#FILEPATH \"data\"\n" + std::u8string(MINIMAL_PAGE) + u8"#END\n"));
    ASSERT_EQ(BuildCopyList(*world), 1);
    EXPECT_EQ(world->lastFile, 1);
    // Rounding is done file by file here: 3 + 1 = 4 KB, where the 2001 bytes taken together would
    // give 3. The empty "sub" adds nothing.
    EXPECT_EQ(world->totalKb, uint32_t(2000 / 1000 + 1 + 1 / 1000 + 1));
}

TEST(CopyList, PipesAndLinksToFoldersAreSkipped)
{
    CopyWorld world;
    // Opening a pipe to read can block until a writer comes, so the listing has to tell it from a
    // plain file. Of the two links below, only the one to a file is listed.
    ASSERT_EQ(mkfifo((world.folder.path + "data/pipe").c_str(), 0600), 0);
    std::filesystem::create_directory_symlink(world.folder.path + "data/voice", world.folder.path + "data/link");
    std::filesystem::create_symlink(world.folder.path + "data/c.dat", world.folder.path + "data/z.lnk");
    ASSERT_EQ(BuildCopyList(*world), 1);
    EXPECT_EQ(world.List(), std::vector<std::string>({"data\\A.txt 0", "data\\b.bin 0", "data\\c.dat 0",
                                                      "data\\z.lnk 0", "data\\voice\\v1.ogg 10"}));
}

TEST(CopyList, AFailedListingEmptiesTheList)
{
    struct Case {
        const char* name;
        void (*spoil)(CopyWorld&);
    };
    const Case cases[] = {
        {"a missing sub-folder", [](CopyWorld& w) { std::filesystem::remove_all(w.folder.path + "data/voice"); }},
        {"a name without a CP932 form", [](CopyWorld& w) { w.folder.WriteRaw("data/voice/\xC3\xA9\xF0\x9F\x98\x80", "e"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CopyWorld world;
        c.spoil(world);
        // Both faults lie in the folder of component 1, behind the good base files of component 0,
        // so the checks also show that no partial list is left.
        EXPECT_EQ(BuildCopyList(*world), 0);
        EXPECT_EQ(world->lastFile, -1);
        EXPECT_STREQ(world->copyList[0], "");
    }
}

// A component of 3 GiB (a sparse file) holds INT32_MAX bytes.
TEST(CopyList, SizesSaturate)
{
    CopyWorld world;
    SetupController& s = *world;
    // 3 << 30 is 3221225472, above the 2147483647 an int32_t can hold. Growing the file this way
    // writes no data.
    std::filesystem::resize_file(world.folder.path + "data/voice/v1.ogg", uint64_t(3) << 30);
    ASSERT_EQ(BuildCopyList(s), 1);
    EXPECT_EQ(s.pages[0].install->components[1].byteSize, INT32_MAX);
    // The capped size goes into the total: 3 + 2147484 + 3 = 2147490 KB.
    EXPECT_EQ(s.totalKb, uint32_t(2509 / 1000 + 1 + INT32_MAX / 1000 + 1 + 2500 / 1000 + 1));
}

TEST(CopyList, OptionValuesFromTheLastPageDown)
{
    PageWorld world;
    ASSERT_TRUE(world.Open(PAGES_SCRIPT));
    SetupController& s = *world;
    EXPECT_EQ(GetOptionValue(s, OPTION_PATH), 1);
    EXPECT_EQ(GetOptionValue(s, OPTION_README), 1);
    EXPECT_EQ(GetOptionValue(s, OPTION_SAVEDATA), 0);
    // The value is looked up afresh at each call: clearing this one option on the page at index 2
    // turns the answer from 1 to 0.
    s.pages[2].options->options[1].value = 0;
    EXPECT_EQ(GetOptionValue(s, OPTION_README), 0);
}

}  // namespace
