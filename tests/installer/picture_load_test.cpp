/*
 * Checks that pictures load from each supported file format and that the LZ expander follows its
 * stream format, using files and byte streams built in memory. The picture tests write bytes into
 * a temporary folder, load them by a base name without extension and compare size and pixels with
 * the pattern that went in. The picture object keeps its name and pixels between calls, so several
 * tests load twice into the same one to see what a second load keeps or replaces. The expander
 * tests need no folder and pass byte vectors straight to LzExpand.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "installer/lz_expand.h"
#include "installer/surface.h"
#include "tests/installer/installer_test_support.h"
#include "tests/support/installer_picture_writer.h"

namespace {

// Pictures read from a folder of their own, with the compressed-picture switch as the installer sets it.
struct PictureFolder : RecordingPlatform {
    TempFolder folder;
    std::string base;  // the folder as a logical prefix of picture names
    PictureFolder()
    {
        base = folder.path;
        // The switch is set through a free function and not on a picture, so each test sets it
        // anew here; otherwise the test that turns it off could affect those run after it.
        SetCompressedPictureSwitch(1, ".cwl", ".cwd", PICTURE_SIZE_OFFSET);
    }
    std::string Name(const char* name) const { return base + name; }
};

Picture NewPicture()
{
    Picture p;
    p.InitPicture();
    return p;
}

void ExpectPixels(const Picture& p, int w, int h, const std::vector<uint16_t>& expected)
{
    // A failed ASSERT_ leaves only this helper and not the calling test. Pixels are compared only
    // once the picture is loaded and its size is right.
    ASSERT_EQ(p.loaded, 1);
    ASSERT_EQ(p.width, w);
    ASSERT_EQ(p.height, h);
    EXPECT_EQ(p.pixels, expected);
}

TEST(PictureLoad, EveryFormatGivesItsPixels)
{
    PictureFolder f;
    auto pixels = PatternPixels(6, 4, 3);
    std::string cwd = BuildCwd(6, 4, pixels, 2);
    f.folder.WriteRaw("packed.cwl", BuildLzExpand(cwd));
    // Unpacked bytes under the compressed extension must load too, so the content and not the
    // extension decides whether the bytes are expanded.
    f.folder.WriteRaw("plainlz.cwl", cwd);
    f.folder.WriteRaw("plain.cwd", cwd);
    f.folder.WriteRaw("bottomup.bmp", BuildBmp16(6, 4, pixels));
    for (const char* name : {"packed", "plainlz", "plain", "bottomup"}) {
        SCOPED_TRACE(name);
        Picture p = NewPicture();
        ASSERT_EQ(p.LoadPictureDefault(f.Name(name).c_str()), 1);
        ExpectPixels(p, 6, 4, pixels);
        EXPECT_EQ(f.Name(name), p.name);
    }
}

TEST(PictureLoad, CompressedBeforePlainBeforeBmp)
{
    PictureFolder f;
    // The patterns differ, so the pixels tell which of the three files was read.
    auto a = PatternPixels(4, 2, 1), b = PatternPixels(4, 2, 2), c = PatternPixels(4, 2, 3);
    f.folder.WriteRaw("pic.cwl", BuildLzExpand(BuildCwd(4, 2, a)));
    f.folder.WriteRaw("pic.cwd", BuildCwd(4, 2, b));
    f.folder.WriteRaw("pic.bmp", BuildBmp16(4, 2, c));
    Picture p = NewPicture();
    ASSERT_EQ(p.LoadPicture(f.Name("pic").c_str()), 1);
    EXPECT_EQ(p.pixels, a);
    std::filesystem::remove(f.folder.path + "pic.cwl");
    // Without the release the next load would find its name already held and answer 1 with the old
    // pixels, never looking for the next format.
    p.ReleasePicture();
    ASSERT_EQ(p.LoadPicture(f.Name("pic").c_str()), 1);
    EXPECT_EQ(p.pixels, b);
    std::filesystem::remove(f.folder.path + "pic.cwd");
    p.ReleasePicture();
    ASSERT_EQ(p.LoadPicture(f.Name("pic").c_str()), 1);
    EXPECT_EQ(p.pixels, c);
}

TEST(PictureLoad, WithTheSwitchOffOnlyBmpIsRead)
{
    PictureFolder f;
    SetCompressedPictureSwitch(0, ".cwl", ".cwd", PICTURE_SIZE_OFFSET);
    auto a = PatternPixels(4, 2, 1), c = PatternPixels(4, 2, 3);
    f.folder.WriteRaw("pic.cwl", BuildLzExpand(BuildCwd(4, 2, a)));
    Picture p = NewPicture();
    EXPECT_EQ(p.LoadPicture(f.Name("pic").c_str()), 0);
    f.folder.WriteRaw("pic.bmp", BuildBmp16(4, 2, c));
    // The failed load above must not leave its name held, or this second try with the same name
    // would not find the new file.
    ASSERT_EQ(p.LoadPicture(f.Name("pic").c_str()), 1);
    EXPECT_EQ(p.pixels, c);
}

TEST(PictureLoad, TheHeldNameIsNotReadAgain)
{
    PictureFolder f;
    auto a = PatternPixels(4, 2, 1);
    f.folder.WriteRaw("pic.cwd", BuildCwd(4, 2, a));
    Picture p = NewPicture();
    ASSERT_EQ(p.LoadPicture(f.Name("pic").c_str()), 1);
    // With the file gone, the second load can answer 1 only from what the picture already holds.
    std::filesystem::remove(f.folder.path + "pic.cwd");
    EXPECT_EQ(p.LoadPicture(f.Name("pic").c_str()), 1);
    EXPECT_EQ(p.pixels, a);
}

TEST(PictureLoad, BadFilesAnswerZeroAndKeepThePicture)
{
    PictureFolder f;
    auto old = PatternPixels(3, 3, 9);
    f.folder.WriteRaw("old.cwd", BuildCwd(3, 3, old));
    auto pixels = PatternPixels(8, 8, 1);
    std::string cwd = BuildCwd(8, 8, pixels);
    std::string packed = BuildLzExpand(cwd);
    std::string wide = cwd;
    wide[0x2C] = char(0x00);
    wide[0x2D] = char(0x20);  // 8192 stored, plus the adjustment below
    wide[0x34] = char(1);
    std::string negative = cwd;
    // Four 0xFF bytes read as a signed 32-bit number give -1.
    std::memset(negative.data() + 0x30, 0xFF, 4);
    std::string badMode = packed;
    badMode[8] = 'B';
    std::string cutPair = BuildLzExpand(std::string(300, 'x'));
    cutPair.resize(cutPair.size() - 1);  // the stream ends inside its last pair
    struct Case { const char* what; const char* file; std::string bytes; };
    // The extension in each case selects the reader under test. The whole 16-bit bitmap is 54
    // header bytes plus 8 * 8 * 2 = 128 pixel bytes, 182 in all, so the short one has 181. In the
    // top-down case the four 0xF8 bytes at offset 22 make the height field negative, which in a
    // bitmap means rows stored from the top.
    const Case cases[] = {
        {"short header", "p.cwd", cwd.substr(0, 50)},
        {"short pixels", "p.cwd", cwd.substr(0, cwd.size() - 1)},
        {"short expanded pixels", "p.cwl", BuildLzExpand(cwd.substr(0, cwd.size() - 2))},
        {"adjustment past 8192", "p.cwd", wide},
        {"negative height", "p.cwd", negative},
        {"zero width", "p.cwd", BuildCwd(0, 8, {})},
        {"mode other than A", "p.cwl", badMode},
        {"stream cut inside a pair", "p.cwl", cutPair},
        {"24-bit bmp", "p.bmp", BuildBmp16(8, 8, pixels, 24)},
        {"short bmp", "p.bmp", BuildBmp16(8, 8, pixels).substr(0, 54 + 8 * 8 * 2 - 1)},
        {"top-down bmp", "p.bmp", [&] { std::string b = BuildBmp16(8, 8, pixels); std::memset(b.data() + 22, 0xF8, 4); return b; }()},
        {"bmp header cut", "p.bmp", BuildBmp16(8, 8, pixels).substr(0, 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A file left from an earlier case could be found first, since .cwl goes before .cwd and
        // .cwd before .bmp, and the case would then test the wrong bytes.
        std::filesystem::remove_all(f.folder.path + "p.cwl");
        std::filesystem::remove_all(f.folder.path + "p.cwd");
        std::filesystem::remove_all(f.folder.path + "p.bmp");
        f.folder.WriteRaw(c.file, c.bytes);
        Picture p = NewPicture();
        // The 3 by 3 picture is loaded first so that a failed load has a size, pixels and a name
        // to lose.
        ASSERT_EQ(p.LoadPicture(f.Name("old").c_str()), 1);
        EXPECT_EQ(p.LoadPicture(f.Name("p").c_str()), 0);
        ExpectPixels(p, 3, 3, old);
        EXPECT_EQ(f.Name("old"), p.name);
    }
}

TEST(PictureLoad, ANameTooLongIsRefused)
{
    PictureFolder f;
    Picture p = NewPicture();
    std::string name(256, 'a');
    EXPECT_EQ(p.LoadPicture(name.c_str()), 0);
    EXPECT_EQ(p.LoadPictureBmp(name.c_str()), 0);
    EXPECT_EQ(p.loaded, 0);
}

// A stream written byte by byte. The window starts as spaces with the position at 4080. One group, flag
// bits from bit 0: literals 'a' and 'b' (4080, 4081); a pair from 0x000 (spaces) of 4 at 4082; an
// overlapping pair from 4080 of 8 at 4086, reading the "ab" it writes; a pair from 4092 of 6 at 4094, which
// writes and reads across the wrap to 0 and 1; literals 'x', 'y', 'z'.
TEST(LzExpand, KnownAnswerStream)
{
    // The length field holds 23 = 2 + 4 + 8 + 6 + 3. Flag byte 0xE3 is 11100011 in binary, so bits
    // 2 to 4 are pairs. A pair's first byte is the low part of the position, the high half of the
    // second its top four bits, and the low half the length less 3: 0xF0 0xF5 gives position 0xFF0
    // = 4080 and length 5 + 3 = 8.
    std::vector<uint8_t> in = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33, 'A', 0, 23, 0, 0, 0,
                               0xE3, 'a', 'b', 0x00, 0x01, 0xF0, 0xF5, 0xFC, 0xF3, 'x', 'y', 'z'};
    std::vector<uint8_t> out;
    ASSERT_EQ(LzExpand(in, out), LZ_EXPANDED);
    EXPECT_EQ(std::string(out.begin(), out.end()), "ab    ab    ab" "ababab" "xyz");
}

TEST(LzExpand, StopsAtTheLengthAndTheEnd)
{
    std::vector<uint8_t> in = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33, 'A', 0, 3, 0, 0, 0, 0xFF, 'a', 'b', 'c', 'd'};
    std::vector<uint8_t> out;
    ASSERT_EQ(LzExpand(in, out), LZ_EXPANDED);
    EXPECT_EQ(std::string(out.begin(), out.end()), "abc");
    // Byte 10 is the low byte of the length. Asking for 200 with four literals present still
    // counts as expanded and gives those four, in place of the earlier output.
    in[10] = 200;
    ASSERT_EQ(LzExpand(in, out), LZ_EXPANDED);
    EXPECT_EQ(std::string(out.begin(), out.end()), "abcd");
    std::vector<uint8_t> plain = {'n', 'o'};
    EXPECT_EQ(LzExpand(plain, out), LZ_PLAIN);
}

}  // namespace
