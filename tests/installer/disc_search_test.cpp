// The discs of the mount table and the search for a disc by its label, against fixture mount tables and
// label folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "installer/folder_tree.h"
#include "platform/system.h"
#include "tests/installer/installer_test_support.h"

namespace {

// One case: the mounts and labels to set up, the label to look for and the disc expected. Letters
// run from 'd' in the order of the disc list, so 'e' means the second disc.
struct DiscRow {
    const char* name;
    std::vector<std::string> mounts;  // mountinfo lines; "@" stands for the fixture's folder
    std::vector<std::pair<std::string, std::string>> labels;  // by-label entry name -> device under "@dev/"
    const char* wanted;               // CP932 label searched for
    char letter;                      // the letter found, 0 none
    std::string folder;               // its folder, "@" as above
};

std::string Expand(std::string text, const std::string& root)
{
    // Each search starts again at the front of the text, so root itself must not contain '@', or
    // the loop would never end.
    for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, root);
    return text;
}

TEST(DiscSearch, DiscsComeFromTheMountTableByTheirLabels)
{
    // A space is written in two ways: \040 in a mount table line and \x20 in a by-label name. In
    // that row the ext4 mount comes first yet takes no letter, so the disc is still 'd'. In the
    // row without labels, SECOND takes 'd' and GAMEDISC1 'e'.
    const std::vector<DiscRow> rows = {
        {"exact label", {"36 35 11:0 / /media/u/x rw - iso9660 @dev/sr0 ro"}, {{"GAMEDISC1", "sr0"}}, "GAMEDISC1", 'd', "/media/u/x"},
        {"other case", {"36 35 11:0 / /media/u/x rw - udf @dev/sr0 ro"}, {{"GameDisc1", "sr0"}}, "GAMEDISC1", 'd', "/media/u/x"},
        {"a label with a space",
         {"30 1 8:1 / / rw - ext4 @dev/sda1 rw", "36 35 11:0 / /media/u/GAME\\040DISC rw,nosuid shared:1 - iso9660 @dev/sr0 ro"},
         {{"GAME\\x20DISC", "sr0"}}, "game disc", 'd', "/media/u/GAME DISC"},
        {"no by-label entry: the mount point's name",
         {"36 35 11:0 / /media/u/SECOND rw - iso9660 @dev/sr0 ro", "37 35 11:1 / /media/u/GAMEDISC1 rw - iso9660 @dev/sr1 ro"},
         {}, "gamedisc1", 'e', "/media/u/GAMEDISC1"},
        {"a non-CD mount with the label", {"36 35 8:1 / /media/u/GAMEDISC1 rw - vfat @dev/sdb1 rw"}, {{"GAMEDISC1", "sdb1"}},
         "GAMEDISC1", 0, ""},
        {"nothing mounted", {}, {}, "GAMEDISC1", 0, ""},
    };
    for (const DiscRow& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder root;
        RecordingPlatform platform;
        std::filesystem::create_directories(root.path + "dev");
        std::filesystem::create_directories(root.path + "by-label");
        // Plain empty files stand in for the devices, so that the label links have something to
        // resolve to.
        for (const char* device : {"sr0", "sr1", "sda1", "sdb1"}) root.WriteRaw(std::string("dev/") + device, "");
        for (const auto& [entry, device] : row.labels)
            std::filesystem::create_symlink("../dev/" + device, root.path + "by-label/" + entry);
        std::string table;
        for (const std::string& line : row.mounts) table += Expand(line, root.path) + "\n";
        // Both variables are set only around the one call that reads them, and removed before the
        // first check, so a failed check can't leave them to later tests.
        setenv("ORVANE_MOUNT_TABLE", root.WriteRaw("mountinfo", table).c_str(), 1);
        setenv("ORVANE_DISK_BY_LABEL", (root.path + "by-label").c_str(), 1);
        std::vector<SystemDisc> discs = SystemMountedDiscs();
        unsetenv("ORVANE_MOUNT_TABLE");
        unsetenv("ORVANE_DISK_BY_LABEL");
        // The search below works on the platform's discs, so the list just read has to be handed
        // over first.
        HeadlessSetDiscs(discs);
        EXPECT_EQ(FindCdDriveByVolumeLabel(row.wanted), row.letter);
        if (row.letter) {
            // For 'e' this asks for at least two discs, which keeps the index in the next line
            // within the list.
            ASSERT_GE(discs.size(), size_t(row.letter - 'd' + 1));
            EXPECT_EQ(discs[size_t(row.letter - 'd')].folder, row.folder);
        }
    }
}

}  // namespace
