// The font list, the text slots' default faces and fonts, the glyph tables, measuring one character, and
// the text-style commands (slots 21 and 22), with the scripted fonts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/args.h"
#include "script/variables.h"
#include "text_test_support.h"

namespace {

// Frees the list BuildFontList made and builds it again from these families.
void RebuildFontList(ScriptedFonts& fonts, std::vector<ScriptedFamily> families, const std::string& fallback)
{
    // The old count still describes the old list here, so the names must be freed before the array
    // of pointers that leads to them, and both before BuildFontList runs again.
    for (int32_t i = 0; i < g_fontCount; i++) delete[] g_fontNames[i];
    delete[] g_fontNames;
    delete[] g_fontScriptFlags;
    delete[] g_fontPitchFlags;
    g_fontNames = nullptr;
    fonts.families = std::move(families);
    fonts.defaultFamily = fallback;
    // The slots go back to entry 0 before the build, so an index into a longer previous list
    // cannot carry over into a shorter new one.
    for (int32_t& index : g_slotFontIndex) index = 0;
    BuildFontList();
}

// GetSlotFontName answers for the current slot, so the slots are selected one after another. The
// current slot is left at 0, which the callers check afterwards.
std::vector<std::string> SlotFaces()
{
    std::vector<std::string> faces;
    for (int slot = 0; slot < FONT_SLOTS; slot++) {
        SelectFontSlot(slot);
        faces.push_back(GetSlotFontName());
    }
    SelectFontSlot(0);
    return faces;
}

const ScriptedFamily ARIAL = {"Arial", "Western", FONT_PITCH_VARIABLE};
const ScriptedFamily GOTHIC = {"IPAゴシック", "日本語", FONT_PITCH_FIXED};
const ScriptedFamily MINCHO_MS = {"ＭＳ 明朝", "日本語", FONT_PITCH_FIXED};
const ScriptedFamily MINCHO_STD = {"標準明朝", "日本語", FONT_PITCH_FIXED};

}  // namespace

using FontList = TextTest;

// The script flag is 0 for "日本語" and 1 for the other names here, whatever their letter case. The
// pitch values 0, 1, 2 and 3 give the flags 1, 0, 1 and 255; 5 has the same two low bits as 1 and
// gives the same flag, 0.
TEST_F(FontList, EntriesKeepTheirOrderScriptAndPitchFlags)
{
    // Taken as a difference because a list already exists when the test body starts.
    const int before = fonts.enumCalls;
    RebuildFontList(fonts,
                    {{"a", "日本語", 0}, {"b", "western", 1}, {"c", "WESTERN", 2}, {"d", "Western", 3}, {"e", "ｘ", 5}},
                    "");
    ASSERT_EQ(GetFontCount(), 5);
    EXPECT_EQ(fonts.enumCalls - before, 2) << "counted, then stored";
    const uint8_t pitch[] = {1, 0, 1, 255, 0};
    const uint8_t script[] = {0, 1, 1, 1, 1};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(GetFontName(i), std::string(1, char('a' + i)));
        EXPECT_EQ(g_fontPitchFlags[i], pitch[i]) << i;
        EXPECT_EQ(GetFontScriptFlag(i), script[i]) << i;
    }
    // An index equal to the count lies one past the last entry and must answer an empty string.
    EXPECT_EQ(std::string(GetFontName(5)), "");
}

TEST_F(FontList, EverySlotTakesTheDefaultFace)
{
    // The first case takes the fallback face although Arial stands before it. In the second, "ＭＳ
    // 明朝" at index 3 wins over both the fallback and the other mincho face at index 1. With
    // neither a fallback nor a Japanese family, entry 0 is taken.
    struct Case {
        const char* what;
        std::vector<ScriptedFamily> families;
        std::string fallback;
        std::string face;
    } cases[] = {
        {"no default face, a Japanese family", {ARIAL, GOTHIC}, GOTHIC.name, GOTHIC.name},
        {"the two mincho faces", {ARIAL, MINCHO_STD, GOTHIC, MINCHO_MS}, GOTHIC.name, MINCHO_MS.name},
        {"no Japanese family", {ARIAL, {"Verdana", "Western", 2}}, "", ARIAL.name},
        {"the empty list", {}, "", ""},
    };
    for (const Case& c : cases) {
        RebuildFontList(fonts, c.families, c.fallback);
        EXPECT_EQ(SlotFaces(), std::vector<std::string>(FONT_SLOTS, c.face)) << c.what;
        EXPECT_EQ(g_currentFontSlot, 0);
        // The slot's own record carries the face name as well as the index, so both must follow a
        // rebuild; slot 3 stands for the slots that are not current.
        EXPECT_EQ(std::string(g_fontSlotGdi[3].faceName), c.face) << c.what;
    }
}

TEST_F(FontList, NoFontsGiveNoFontAndError102040)
{
    RebuildFontList(fonts, {}, "");
    // The sizes start at -1 so that the zeros expected below prove that they were written on the
    // failing path.
    int32_t w = -1, h = -1;
    RasterizeGlyph(SjisCharAt("あ"), 20, 20, 0, 1, &w, &h);
    EXPECT_EQ(ScriptWorld::LastError(), ERR_FONT_CREATE);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(fonts.created.size(), 0u);
}

TEST_F(FontList, GlyphTables)
{
    // These sides equal four times the size, rounded down to a multiple of 32, plus 64. Size 20
    // gives 80, then 64, then 128; size 7 gives 28, then 0, then 64.
    const std::pair<int, int> sides[] = {{0, 64}, {1, 64}, {7, 64}, {8, 96}, {20, 128}, {256, 1088}};
    for (auto [size, side] : sides) EXPECT_EQ(g_glyphBitmapSide[size], side) << size;
    // A clear bit is ink. The entry holds the clear bits of the high nibble times 256 plus those
    // of the low nibble: 0x71 is 0111 0001, so 1 above and 3 below. One addition can thus sum two
    // neighbouring groups of four columns.
    EXPECT_EQ(g_inkNibbleCounts[0x00], 4 * 256 + 4);
    EXPECT_EQ(g_inkNibbleCounts[0xFF], 0);
    EXPECT_EQ(g_inkNibbleCounts[0x0F], 4 * 256);
    EXPECT_EQ(g_inkNibbleCounts[0xA6], 2 * 256 + 2);
    EXPECT_EQ(g_inkNibbleCounts[0x71], 1 * 256 + 3);
    // The alpha is 16 times the ink count of a 4 x 4 block. A full block would give 256, which
    // does not fit a byte, so 16 and the entries above it hold 255.
    EXPECT_EQ(g_coverageAlpha[0], 0);
    EXPECT_EQ(g_coverageAlpha[15], 240);
    EXPECT_EQ(g_coverageAlpha[16], 255);
    EXPECT_EQ(g_coverageAlpha[31], 255);
}

// Widths and heights by the text slots' measuring rules, from the scripted ink: columns 1 .. 3H/4 (half of it
// for a 1-byte character), rows H/4 .. H - 2, for a font of height H.
TEST_F(FontList, MeasuresByPitch)
{
    RebuildFontList(fonts, {{"fixed", "日本語", FONT_PITCH_FIXED}, {"prop", "Western", FONT_PITCH_VARIABLE},
                            {"odd", "Western", 3}},
                    "fixed");
    // The proportional height is the smaller of the cell and the measured height. In the first two
    // cases the measure is (128 - 20) / 4 + 4 = 31, so a cell of 20 stays 20 while a cell of 40
    // becomes 31. The width is not held to the size in this way by any case here.
    struct Case {
        int font;  // 0-based index
        const char* character;
        int size, cell, smooth;
        int width, height;
    } cases[] = {
        // Proportional, smooth: H = 80, side 128: ink right 60, first ink row 20.
        {1, "あ", 20, 20, 1, 60 / 4 + 4, 20},
        {1, "あ", 20, 40, 1, 60 / 4 + 4, (128 - 20) / 4 + 4},
        // Proportional, not smooth: H = 20, ink right 15, first ink row 5.
        {1, "あ", 20, 40, 0, 15 / 4 + 4, (128 - 5) / 4 + 4},
        {1, "A", 20, 20, 0, 7 / 4 + 4, 20},
        // A space has no ink: min(size, 4) wide and min(cell, 4) high.
        {1, " ", 20, 20, 1, 4, 4},
        {1, " ", 3, 2, 1, 3, 2},
        // Fixed pitch: half the size for a 1-byte character, the size for a 2-byte one.
        {0, "A", 20, 24, 1, 10, 24},
        {0, "あ", 21, 24, 1, 21, 24},
        // The fourth pitch value.
        {2, "あ", 20, 30, 1, 4, 4},
        {2, "あ", 3, 2, 1, 3, 2},
    };
    for (const Case& c : cases) {
        // The index is 0-based here, while font numbers in script commands start at 1. The call
        // answers 1 when the index is taken.
        ASSERT_EQ(SetSlotFontIndex(c.font), 1);
        int32_t w = 0, h = 0;
        RasterizeGlyph(SjisCharAt(c.character), c.size, c.cell, 0, c.smooth, &w, &h);
        EXPECT_EQ(w, c.width) << c.font << " " << c.size << "/" << c.cell << " smooth " << c.smooth;
        EXPECT_EQ(h, c.height) << c.font << " " << c.size << "/" << c.cell << " smooth " << c.smooth;
    }
}

TEST_F(FontList, FontIsMadeAgainOnlyWhenItsKeyChanges)
{
    RebuildFontList(fonts, {GOTHIC, ARIAL}, GOTHIC.name);
    int32_t w = 0, h = 0;
    // The helper answers the running total of fonts created, so an unchanged number between two
    // calls means that the slot's font was reused.
    auto draw = [&](int size, int cell, int bold, int smooth) {
        RasterizeGlyph(SjisCharAt("あ"), size, cell, bold, smooth, &w, &h);
        return fonts.createCalls;
    };
    EXPECT_EQ(draw(20, 20, 0, 1), 1);
    EXPECT_EQ(draw(20, 20, 0, 1), 1);
    EXPECT_EQ(draw(24, 20, 0, 1), 2);
    // The cell height belongs to the key even though it does not change the height asked of the
    // font, so a change from 20 to 30 alone makes a new one.
    EXPECT_EQ(draw(24, 30, 0, 1), 3);
    EXPECT_EQ(draw(24, 30, 1, 1), 4);
    EXPECT_EQ(draw(24, 30, 1, 0), 5);
    SetSlotFontIndex(1);
    EXPECT_EQ(draw(24, 30, 1, 0), 6);
    // Six fonts were made and five deleted: a slot deletes its old font when it makes the next,
    // and the sixth is still held.
    EXPECT_EQ(fonts.deleteCalls, 5);
    EXPECT_EQ(fonts.created.back().family, ARIAL.name);
    EXPECT_EQ(fonts.created.back().height, 24);
    EXPECT_EQ(fonts.created.back().weight, 700);
    EXPECT_EQ(fonts.created[0].height, 80) << "smooth renders at four times the size";
    EXPECT_EQ(fonts.created[0].weight, 400);
    // Another slot has a font of its own.
    SelectFontSlot(2);
    // The settings equal those of slot 0, yet slot 2 has to make its font. Going back to slot 0
    // then makes none, because its font and key were kept meanwhile.
    EXPECT_EQ(draw(24, 30, 1, 0), 7);
    SelectFontSlot(0);
    EXPECT_EQ(draw(24, 30, 1, 0), 7);
    DeleteFontSlotObjects();
    // The two fonts still held, one by slot 0 and one by slot 2, bring the deletions from 5 to 7,
    // equal to the number created.
    EXPECT_EQ(fonts.deleteCalls, 7);
}

TEST_F(FontList, SizesOutsideTheTablesAreTakenClamped)
{
    int32_t w = 0, h = 0;
    RasterizeGlyph(SjisCharAt("あ"), 300, 5000, 0, 1, &w, &h);
    // Size 300 is taken as 256 and then multiplied by four for smoothing. Without the clamp the
    // lookup of the bitmap side would run past the checked last size, 256, whose side is 1088.
    EXPECT_EQ(fonts.created.back().height, 4 * 256);
    EXPECT_EQ(g_fontSlotGdi[0].side, 1088);
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 256);
    RasterizeGlyph(SjisCharAt("あ"), -5, -1, 0, 1, &w, &h);
    EXPECT_EQ(ScriptWorld::LastError(), 0) << "a font of height 0 is asked for at height 1";
    EXPECT_EQ(fonts.created.back().height, 1);
    // The size -5 is taken as 0, so the side is the table's entry for 0, and the glyph measures 0
    // by 0.
    EXPECT_EQ(g_fontSlotGdi[0].side, 64);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

TEST_F(FontList, MeiryoFacesShowTheirBoxEachTimeTheyAreMade)
{
    RebuildFontList(fonts, {{"メイリオ", "日本語", 2}, {"Meiryo UI", "日本語", 2}}, "");
    HeadlessClearDialogs();
    int32_t w = 0, h = 0;
    // Four calls give three boxes: the second reuses the font, the third changes the size to 22,
    // and the fourth changes the face.
    RasterizeGlyph(SjisCharAt("あ"), 20, 20, 0, 1, &w, &h);
    RasterizeGlyph(SjisCharAt("あ"), 20, 20, 0, 1, &w, &h);
    RasterizeGlyph(SjisCharAt("あ"), 22, 20, 0, 1, &w, &h);
    SetSlotFontIndex(1);
    RasterizeGlyph(SjisCharAt("あ"), 22, 20, 0, 1, &w, &h);
    std::vector<HeadlessDialogRecord> dialogs = HeadlessDialogs();
    ASSERT_EQ(dialogs.size(), 3u);
    EXPECT_EQ(dialogs[0].rawText, "メイリオ 選択.");
    EXPECT_EQ(dialogs[0].caption, "");
    EXPECT_EQ(dialogs[1].rawText, "メイリオ 選択.");
    EXPECT_EQ(dialogs[2].rawText, "Meiryo UI 選択.");
}

// Slot 21: the operators on the message text's copy, with the one-sided bounds of each field.
TEST_F(FontList, TextStyleOperators)
{
    MessageText* m = g_messageText;
    // In the first case 0xFFFFF0 + 0x20 is 0x1000010, which is cut to 0xFFFFFF. A size of 20 + 300
    // is cut to 256, but -50 + 10 stays -40, since addition checks the upper bound alone;
    // subtraction and multiplication show the lower bound of 0.
    struct Case {
        int id;
        int64_t start;  // the message text's copy before
        uint8_t op;
        int64_t value;
        int64_t result;
    } cases[] = {
        {4, 0xFFFFF0, 1, 0x20, 0xFFFFFF},  // += past the limit
        {4, 0x10, 2, 0x20, 0},             // -= below 0
        {4, 0x10, 4, 0, 0x10},             // /= 0 leaves it
        {4, 0x10, 5, 3, 0x10},             // %= leaves it
        {4, 0x10, 8, 3, 0x10},             // ^= leaves it
        {4, 0x100, 3, 0x100000, 0xFFFFFF}, // *= past the limit
        {7, 20, 3, -1, 0},                 // *= negative
        {7, 20, 1, 300, 256},
        {7, 20, 0, 300, 300},              // = is unbounded: stored as set
        {7, 300, 1, 1, 256},
        {7, -50, 1, 10, -40},              // += bounds the top only
        {8, 20, 2, 5, 15},
        {9, 1, 1, 1, 1},
        {6, 1, 2, 1, 0},
        {5, 0x123, 4, 2, 0x91},
    };
    for (const Case& c : cases) {
        // The start value is written straight into the message text, because the command takes its
        // left operand from there.
        switch (c.id) {
        case 4: m->topColour = uint32_t(c.start); break;
        case 5: m->bottomColour = uint32_t(c.start); break;
        case 6: m->glyphOnly = uint8_t(c.start); break;
        case 7: m->fontSize = int32_t(c.start); break;
        case 8: m->lineHeight = int32_t(c.start); break;
        case 9: m->bold = uint8_t(c.start); break;
        }
        ASSERT_EQ(Run(CmdTextStyle, {Int(uint8_t(c.id), c.value, c.op)}), 0);
        // The four leading zeros make the id usable as the index; the cases use ids 4 to 9.
        const int64_t fields[] = {0, 0, 0, 0, m->topColour, m->bottomColour, m->glyphOnly, m->fontSize,
                                  m->lineHeight, m->bold};
        const int64_t got = fields[c.id];
        EXPECT_EQ(got, c.result) << "id " << c.id << " op " << int(c.op) << " value " << c.value;
    }
    // The command on slot 0 writes the style and the message text together, so both still hold the
    // -40 of the last case with id 7.
    EXPECT_EQ(g_textStyles[0].fontSize, m->fontSize);
    ASSERT_EQ(Run(CmdTextStyle, {Int(3, 0x100)}), 0);
    EXPECT_EQ(m->smooth, 0) << "smooth is the value's low byte";
}

TEST_F(FontList, SlotThreeChangesItsOwnStyleFromTheMessageTextsValues)
{
    // This changes the message text alone; the style of slot 0 keeps its 20, so the two possible
    // left operands give different sums below.
    g_messageText->fontSize = 30;
    ASSERT_EQ(Run(CmdTextStyle, {Int(0, 3), Int(7, 4, 1), Int(9, 1), Int(3, 0)}), 0);
    EXPECT_EQ(g_textStyles[3].fontSize, 34) << "the left operand is the message text's copy";
    EXPECT_EQ(g_textStyles[3].bold, 1);
    EXPECT_EQ(g_textStyles[3].smooth, 0);
    EXPECT_EQ(g_messageText->fontSize, 30);
    EXPECT_EQ(g_messageText->bold, 0);
    EXPECT_EQ(g_messageText->smooth, 1);
    EXPECT_EQ(g_textStyles[0].fontSize, 20);
    EXPECT_EQ(g_currentFontSlot, 0);
    // For slot 0 the sum is again 30 + 4 from the message text, not 20 + 4 from the style, and
    // this time it is stored in both.
    ASSERT_EQ(Run(CmdTextStyle, {Int(0, 0), Int(7, 4, 1)}), 0);
    EXPECT_EQ(g_messageText->fontSize, 34);
    EXPECT_EQ(g_textStyles[0].fontSize, 34);
}

TEST_F(FontList, FontNumbersAndSlotIds)
{
    RebuildFontList(fonts, {ARIAL, GOTHIC, MINCHO_MS}, "");
    const int32_t count = GetFontCount();
    // Font numbers count from 1, so with three families 1 and 3 are the ends of the range, and 0
    // and 4 fail with different errors.
    struct Case {
        int64_t number;
        int32_t error;
    } cases[] = {{0, ERR_ARG_MINIMUM}, {1, 0}, {count, 0}, {count + 1, ERR_FONT_NUMBER_ABOVE}};
    for (const Case& c : cases) {
        // Errors are cleared before both commands so that a failure of one cannot pass for a
        // result of the other.
        ScriptWorld::ClearErrors();
        EXPECT_EQ(Run(CmdTextStyle, {Int(0, 2), Int(1, c.number)}), c.error ? -1 : 0) << c.number;
        EXPECT_EQ(ScriptWorld::LastError(), c.error) << c.number;
        if (!c.error) {
            SelectFontSlot(2);
            EXPECT_EQ(GetSlotFontIndex(), c.number - 1);
            SelectFontSlot(0);
        }
        ScriptWorld::ClearErrors();
        EXPECT_EQ(Run(CmdTextStyleQuery, {Int(0, c.number), Int(1, 1), {16, 1, 0, ExprCode().Out(TEXT_VAR)}}),
                  c.error ? -1 : 0);
        EXPECT_EQ(ScriptWorld::LastError(), c.error) << c.number;
        EXPECT_EQ(g_currentFontSlot, 0);
    }
    // These are the values just outside the slots 0 to 7. The font size in the same command must
    // not be applied either, so the message text keeps its 20.
    for (int64_t slot : {-1, 8}) {
        ScriptWorld::ClearErrors();
        EXPECT_EQ(Run(CmdTextStyle, {Int(0, slot), Int(7, 30)}), -1);
        EXPECT_EQ(ScriptWorld::LastError(), ERR_ARG_RANGE);
        EXPECT_EQ(g_messageText->fontSize, 20);
    }
    // A face name picks the first entry with exactly that name; an unknown one changes nothing.
    ASSERT_EQ(Run(CmdTextStyle, {Int(0, 4), Str(2, MINCHO_MS.name)}), 0);
    // An unknown name is not an error: the command still answers 0 and the slot keeps the face
    // chosen on the line before.
    ASSERT_EQ(Run(CmdTextStyle, {Int(0, 4), Str(2, "ＭＳ")}), 0);
    SelectFontSlot(4);
    EXPECT_EQ(std::string(GetSlotFontName()), MINCHO_MS.name);
    SelectFontSlot(0);
}

TEST_F(FontList, QueryChoosesTheFirstArgumentPresent)
{
    RebuildFontList(fonts, {ARIAL, GOTHIC}, GOTHIC.name);
    MessageText* m = g_messageText;
    m->smooth = 0;
    m->topColour = 0x102030;
    m->bottomColour = 0xFFFFFFFFu;
    m->glyphOnly = 1;
    m->fontSize = 24;
    m->lineHeight = 28;
    m->bold = 1;
    const ArgDef out = {16, 1, 0, ExprCode().Out(INT_VAR)};
    // From smooth to bold, a query id is one lower than the id that sets the field: 6 reads the
    // font size that 7 sets. The unset bottom colour, 0xFFFFFFFF, reads back as -1.
    struct Case {
        std::vector<ArgDef> args;
        int64_t value;
    } cases[] = {
        {{Int(2, 0), Int(6, 0)}, 0},
        {{Int(3, 0)}, 0x102030},
        {{Int(5, 0), Int(4, 0)}, -1},      // the order of the table, not of the arguments
        {{Int(5, 0)}, 1},
        {{Int(6, 0)}, 24},
        {{Int(7, 0)}, 28},
        {{Int(8, 0)}, 1},
        {{Int(9, 1)}, 2},
        {{Int(9, 0), Int(6, 0)}, 24},      // 9 counts only with the value 1
        {{Int(10, 0), Int(6, 0)}, 24},
        {{Int(10, 0)}, 0},
        {{Int(12, 0), Str(15, "あい")}, 24},  // fixed pitch: the size for a 2-byte character
        {{Int(13, 0), Str(15, "A")}, 28},
        {{Int(12, 0)}, 0},                   // nothing to measure
        {{Int(11, 1), Int(0, 1)}, 1},
        {{Int(11, 1)}, 0},                   // the current slot's font, "IPAゴシック"
        {{}, 0},
    };
    for (const Case& c : cases) {
        // The variable starts at 777, so an expected 0 shows that the query stored an answer even
        // when it had nothing to measure or no argument to choose.
        SetVarElementInt(INT_VAR, 0, 777);
        std::vector<ArgDef> args = c.args;
        args.push_back(out);
        ASSERT_EQ(Run(CmdTextStyleQuery, args), 0);
        EXPECT_EQ(GetVarElementInt(INT_VAR, 0), c.value) << "first id " << (c.args.empty() ? -1 : c.args[0].param);
    }
    ASSERT_EQ(Run(CmdTextStyleQuery, {Int(1, 1), Int(0, 2), {16, 1, 0, ExprCode().Out(TEXT_VAR)}}), 0);
    EXPECT_EQ(std::string(GetVarElementString(TEXT_VAR, 0)), GOTHIC.name);
}
