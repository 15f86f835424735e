// The image-operation command (slot 2) run on a script world: the precedence of its selectors, the text
// slot and text selectors that let the walk go on, its errors with their recorded arguments (and the
// mended checks), the region and its clamp, output layers made on demand, a group source composed first,
// and each selector's result on a small layer against references written from the formulas.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "graphics/compositor.h"
#include "graphics/glyph_draw.h"
#include "graphics/image_ops.h"
#include "graphics/layer_ops.h"
#include "graphics/pixel_filters.h"
#include "tests/graphics/layer_ops_reference.h"
#include "tests/graphics/pixel_filter_reference.h"
#include "tests/graphics/resample_reference.h"
#include "text_test_support.h"
#include "tests/support/error_checks.h"

namespace {

// Runs the layer image operation as a script instruction and compares the layers it leaves with
// reference code. SetUp installs the command's canonical definition and error texts that spell out
// their arguments. A test then adds layers of seeded random pixels, works out the wanted image
// from a copy, since the command may write into its own source, calls Op, and looks the result up
// by path. Selectors, sizes and region all arrive as numbered arguments, so several selectors can
// be set at once and the command's own precedence decides between them.
struct ImageOpCmd : TextTest {
    void SetUp() override
    {
        TextTest::SetUp();
        const CommandDef& def = CanonicalCommandTable()[SLOT_LAYER_IMAGE_OP];
        world.DefineCommand(SLOT_LAYER_IMAGE_OP, def.name, def.params);
        // Each text starts with its error number and parts its arguments with bars, so one string
        // comparison checks which error came, with which arguments and in what order. 101000
        // carries command, parameter, value, lowest and highest.
        UseErrorTexts({
            {101000, "#101000 %s|%s|%d|%d|%d"}, {101281, "#101281 %s|%s"}, {101282, "#101282 %s|%s"},
            {101283, "#101283 %s|%s"},           {101284, "#101284 %s|%s"}, {101291, "#101291 %s|%s"},
            {101296, "#101296 %s|%s"},           {101297, "#101297 %s|%s"}, {101298, "#101298 %s|%s"},
            {104030, "#104030"},                 {100230, "#100230 %s"},    {100010, "#100010 %s"},
        });
    }

    // Returns the command's own result: 0 when it ran or had nothing to do, -1 when it refused.
    int Op(const std::vector<ArgDef>& args)
    {
        world.SetInstruction(args);
        return CmdLayerImageOp();
    }
    // Builds arg 4 from 64 bits, so that a test can pass a number beyond 32 bits, as the rotation
    // by 2^32 + 180 does.
    static ArgDef Value(int64_t v) { return {4, 1, 0, ExprCode().Num(v)}; }

    // An image layer "W0/<name>" of random pixels.
    LayerRecord* AddLayer(const std::string& name, int32_t w, int32_t h, uint32_t seed, int64_t priority = 7)
    {
        // The command is given bare names such as "a" and looks for them under W0, so the layers
        // have to be made there.
        const std::string path = "W0/" + name;
        ObjectNode* node = CreateNode(g_treeRoots[TREE_LAYERS], path.c_str(), priority, 0);
        // Not ASSERT_NE: Google Test's fatal checks return without a value, which a function
        // returning a pointer cannot do.
        EXPECT_NE(node, nullptr);
        LayerRecord* r = CreateLayerRecord(node);
        r->width = w;
        r->height = h;
        EXPECT_NE(AllocLayerPixels(r->pixels, w, h, nullptr), nullptr);
        // The same seed and size give the same bytes, which is how the text tests make twin layers
        // for the command and for the reference.
        std::mt19937 random(seed);
        for (int64_t k = 0; k < PixelBufferBytes(w, h); k++) r->pixels[size_t(k)] = uint8_t(random());
        return r;
    }
    // Copies the pixels out, so the image stays as it was when the command changes the layer. It
    // takes width * height * 4 bytes, whereas AllOf takes the full PixelBufferBytes size.
    static ref::Image ImageOf(const LayerRecord* r)
    {
        return {r->width, r->height,
                std::vector<uint8_t>(r->pixels.get(), r->pixels.get() + size_t(r->width) * size_t(r->height) * 4)};
    }
    static rs::Bytes AllOf(const LayerRecord* r)
    {
        return rs::Bytes(r->pixels.get(), r->pixels.get() + PixelBufferBytes(r->width, r->height));
    }
    // The message of the last report, after its "#".
    static std::string Report() { return g_errorMessageText; }
};

// The selectors' names in the canonical table.
std::string P(int id) { return CanonicalCommandTable()[SLOT_LAYER_IMAGE_OP].params[size_t(id)].name; }
// Cmd and P read the table that SetUp defines the command from, so the expected reports follow its
// names.
std::string Cmd() { return CanonicalCommandTable()[SLOT_LAYER_IMAGE_OP].name; }

TEST_F(ImageOpCmd, SaturationPrecedesTheBlur)
{
    LayerRecord* a = AddLayer("a", 6, 5, 1);
    // Region corners are inclusive: {0, 0, 5, 4} is the whole 6 x 5 layer. Selector 40 stands
    // before 25 in the argument list below, yet only the saturation is expected, so the order of
    // the list does not decide.
    const ref::Image want = ref::Saturation(ImageOf(a), {0, 0, 5, 4}, 200);
    ASSERT_EQ(Op({Str(0, "a"), Value(200), Int(40, 1), Int(25, 1)}), 0);
    EXPECT_TRUE(ImageOf(Rec("W0/a")).px == want.px);
}

TEST_F(ImageOpCmd, TheErrorTable)
{
    // At 6 x 5 the last column is 5 and the last row 4, which the reversed regions depend on. A
    // left edge of 4 leaves 4 to 5 for the right edge. A top of 9 is first clamped to 4, so the
    // bottom could only be 4, and the -3 is reported as it was given.
    AddLayer("a", 6, 5, 1);
    AddLayer("b", 6, 5, 2);
    // Args 16 and 17 hold sizes in hundredths and lose their fraction before the check, yet are
    // reported under the names of args 10 and 11: 819300 becomes 8193 and 99 becomes 0. Selectors
    // 18 and 20 check them even when the plain sizes are good. For selector 39 a bad value is
    // reported ahead of a region argument it does not accept.
    const struct {
        const char* what;
        std::vector<ArgDef> args;
        std::string report;
    } rows[] = {
        {"18 with arg 10 = 0", {Str(0, "a"), Int(18, 1), Int(10, 0), Int(11, 4)},
         "#101000 " + Cmd() + "|" + P(10) + "|0|1|8192"},
        {"18 with arg 11 above 8192", {Str(0, "a"), Int(18, 1), Int(10, 3), Int(11, 8193)},
         "#101000 " + Cmd() + "|" + P(11) + "|8193|1|8192"},
        {"18, good sizes, arg 16 = 0", {Str(0, "a"), Int(18, 1), Int(10, 3), Int(11, 4), Int(16, 0)},
         "#101000 " + Cmd() + "|" + P(10) + "|0|1|8192"},
        {"20, good sizes, arg 17 = 819300", {Str(0, "a"), Int(20, 1), Int(10, 3), Int(11, 4), Int(17, 819300)},
         "#101000 " + Cmd() + "|" + P(11) + "|8193|1|8192"},
        {"19 checks the 1/100 size", {Str(0, "a"), Int(19, 1), Int(16, 99), Int(17, 400)},
         "#101000 " + Cmd() + "|" + P(10) + "|0|1|8192"},
        {"25 with 257", {Str(0, "a"), Int(25, 1), Value(257)}, "#101000 " + Cmd() + "|" + P(4) + "|257|0|256"},
        {"39 with arg 6", {Str(0, "a"), Int(39, 1), Value(4), Int(6, 1)}, "#101283 " + Cmd() + "|" + P(39)},
        {"39 value before region", {Str(0, "a"), Int(39, 1), Value(300), Int(6, 1)},
         "#101000 " + Cmd() + "|" + P(4) + "|300|0|256"},
        {"41 with arg 9", {Str(0, "a"), Int(41, 1), Value(4), Int(9, 1)}, "#101284 " + Cmd() + "|" + P(41)},
        {"23 with arg 7", {Str(0, "a"), Int(23, 1), Value(90), Int(7, 1)}, "#101282 " + Cmd() + "|" + P(23)},
        {"50 with arg 8", {Str(0, "a"), Str(1, "b"), Int(50, 1), Int(8, 1)}, "#101281 " + Cmd() + "|" + P(50)},
        {"51 without output", {Str(0, "a"), Int(51, 1)}, "#101297 " + Cmd() + "|" + P(51)},
        {"28 without output", {Str(0, "a"), Int(28, 1)}, "#101298 " + Cmd() + "|" + P(28)},
        {"30 without output", {Str(0, "a"), Int(30, 1)}, "#101298 " + Cmd() + "|" + P(30)},
        {"52 without output", {Str(0, "a"), Int(52, 1)}, "#101298 " + Cmd() + "|" + P(52)},
        {"48 without output", {Str(0, "a"), Int(48, 1)}, "#101296 " + Cmd() + "|" + P(48)},
        {"an output group", {Str(0, "a"), Str(1, "g/"), Int(28, 1)}, "#101291 " + Cmd() + "|W0/g"},
        {"arg 46 = 8", {Str(0, "a"), Int(46, 8)}, "#101000 " + Cmd() + "|" + P(46) + "|8|0|7"},
        {"a reversed region", {Str(0, "a"), Int(35, 1), Value(10), Int(6, 4), Int(8, 2)},
         "#101000 " + Cmd() + "|" + P(8) + "|2|4|5"},
        {"a reversed region, bottom", {Str(0, "a"), Int(35, 1), Value(10), Int(7, 9), Int(9, -3)},
         "#101000 " + Cmd() + "|" + P(9) + "|-3|4|4"},
        {"33 with 16", {Str(0, "a"), Int(33, 1), Value(16)}, "#101000 " + Cmd() + "|" + P(4) + "|16|0|15"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // Taken anew for each row, because a refused instruction must leave the whole source
        // buffer as it was.
        const rs::Bytes before = AllOf(Rec("W0/a"));
        // Without this a row could pass on the message of the row before.
        ScriptWorld::ClearErrors();
        EXPECT_EQ(Op(r.args), -1);
        EXPECT_EQ(Report(), r.report);
        // A reported error also asks the program to quit.
        EXPECT_EQ(g_quitRequested.load(), 1);
        EXPECT_TRUE(AllOf(Rec("W0/a")) == before);
    }
    // Selector 47 without a text: -1 and no report.
    ScriptWorld::ClearErrors();
    EXPECT_EQ(Op({Str(0, "a"), Int(47, 1)}), -1);
    EXPECT_EQ(Report(), "");
}

// The region: an explicit value is clamped for a filter, and kept for a blend's position.
TEST_F(ImageOpCmd, TheRegionIsClampedByTheSelectorCarriedOut)
{
    LayerRecord* a = AddLayer("a", 6, 5, 1);
    // Left -5 is clamped to 0 and bottom 99 to 4, while 1 and 3 stand. Columns 0 to 3 remain, and
    // with no output named the source layer itself shrinks to that width of 4.
    ref::Image want = ref::Brightness(ImageOf(a), {0, 1, 3, 4}, 90);
    ASSERT_EQ(Op({Str(0, "a"), Int(35, 1), Value(90), Int(6, -5), Int(7, 1), Int(8, 3), Int(9, 99)}), 0);
    EXPECT_EQ(Rec("W0/a")->width, 4);
    EXPECT_TRUE(ImageOf(Rec("W0/a")).px == want.px);

    // 35 with 28: the brightness is carried out (25 to 45 precede 28), on the clamped region, into the
    // output layer.
    LayerRecord* s = AddLayer("s", 6, 5, 3);
    AddLayer("d", 6, 5, 4);
    // Args 8 and 9 are absent, so the region runs to the last column and row. Rows 1 to 4 are
    // left, and the existing 6 x 5 output layer takes on the new height of 4.
    want = ref::Brightness(ImageOf(s), {0, 1, 5, 4}, 10);
    ASSERT_EQ(Op({Str(0, "s"), Str(1, "d"), Int(35, 1), Int(28, 1), Value(10), Int(6, -5), Int(7, 1)}), 0);
    EXPECT_EQ(Rec("W0/d")->width, 6);
    EXPECT_EQ(Rec("W0/d")->height, 4);
    EXPECT_TRUE(ImageOf(Rec("W0/d")).px == want.px);

    // 28 alone: the blend at (-5, 1), unclamped.
    LayerRecord* d = Rec("W0/d");
    s->opacity = 256;
    // Holds the 6 x 4 pixels the output has by now, worked out before the command runs because the
    // blend overwrites them.
    std::vector<uint32_t> expect(24);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 6; x++) {
            uint32_t dp, sp;
            std::memcpy(&dp, d->pixels.get() + (y * 6 + x) * 4, 4);
            expect[size_t(y * 6 + x)] = dp;
            // With the source's corner at (-5, 1), output pixel (0, 1) takes source pixel (5, 0).
            // Only column 0 from row 1 down is covered; the other pixels must keep their old
            // value.
            const int sx = x + 5, sy = y - 1;
            if (sx < 6 && sy >= 0) {
                std::memcpy(&sp, s->pixels.get() + (sy * 6 + sx) * 4, 4);
                expect[size_t(y * 6 + x)] = OverReference(dp, sp, false, 0, false, 256);
            }
        }
    ASSERT_EQ(Op({Str(0, "s"), Str(1, "d"), Int(28, 1), Int(6, -5), Int(7, 1)}), 0);
    for (int k = 0; k < 24; k++) {
        uint32_t got;
        std::memcpy(&got, Rec("W0/d")->pixels.get() + k * 4, 4);
        EXPECT_EQ(got, expect[size_t(k)]) << k;
    }
}

TEST_F(ImageOpCmd, AMissingSourceDoesNothing)
{
    // A source that cannot be found counts as nothing to do: the result is 0, no error is
    // recorded, and no output layer is made.
    EXPECT_EQ(Op({Str(0, "none"), Str(1, "out"), Int(25, 1), Value(10)}), 0);
    EXPECT_EQ(Find("W0/out", 0), nullptr);
    EXPECT_EQ(ScriptWorld::LastError(), 0);
}

TEST_F(ImageOpCmd, AMissingOutputIsMadeAtPriorityOne)
{
    LayerRecord* a = AddLayer("a", 6, 5, 1);
    const ref::Image want = ref::Copy(ImageOf(a), {1, 1, 4, 3});
    ASSERT_EQ(Op({Str(0, "a"), Str(1, "out"), Int(49, 1), Int(6, 1), Int(7, 1), Int(8, 4), Int(9, 3)}), 0);
    ObjectNode* out = Find("W0/out", 0);
    ASSERT_NE(out, nullptr);
    // AddLayer gives its layers priority 7 by default, so the 1 was chosen by the command and not
    // taken over from the source.
    EXPECT_EQ(out->sortKey, 1);
    EXPECT_EQ(Rec("W0/out")->width, 4);
    EXPECT_TRUE(ImageOf(Rec("W0/out")).px == want.px);
    // Arg 2 without arg 1 is ignored: no third layer.
    ASSERT_EQ(Op({Str(0, "a"), Str(2, "third"), Int(25, 1), Value(0)}), 0);
    EXPECT_EQ(Find("W0/third", 0), nullptr);
}

// A group source is composed before the operation: a child changed since its last composition shows.
TEST_F(ImageOpCmd, AGroupSourceIsComposedFirst)
{
    ASSERT_NE(CreateGroupLayer("W0/g", 4, 3, 3), nullptr);
    ObjectNode* child = CreateNode(g_treeRoots[TREE_LAYERS], "W0/g/c", 1, 0);
    LayerRecord* c = CreateLayerRecord(child);
    c->width = 4;
    c->height = 3;
    // Shown and at full opacity, so that the composed group should hold the child's colour bytes
    // unchanged.
    c->visible = 1;
    c->opacity = 256;
    ASSERT_NE(AllocLayerPixels(c->pixels, 4, 3, nullptr), nullptr);
    for (int k = 0; k < 12; k++) std::memcpy(c->pixels.get() + k * 4, "\x10\x20\x30\xFF", 4);
    // Nothing in the test composes the group after the child is filled, so the copy can hold the
    // child's pixels only if the command composes first.
    ASSERT_EQ(Op({Str(0, "g/"), Str(1, "out"), Int(49, 1)}), 0);
    LayerRecord* out = Rec("W0/out");
    ASSERT_NE(out, nullptr);
    // Three bytes are compared, the colour; the fourth is left open.
    for (int k = 0; k < 12; k++) EXPECT_EQ(std::memcmp(out->pixels.get() + k * 4, "\x10\x20\x30", 3), 0) << k;
}

TEST_F(ImageOpCmd, EachSelectorOnASmallLayer)
{
    // The inclusive corners of a 7 x 5 layer. Odd sizes give the flip and the mirror a middle row
    // and column that stay in place, and as neither is a multiple of 3 the mosaic has to deal with
    // incomplete blocks.
    const ref::Region whole{0, 0, 6, 4};
    // Only supplies the last argument of ref::Fill; no check reads it.
    int flag = 0;
    const struct {
        int32_t selector;
        int64_t value;
        std::function<ref::Image(const ref::Image&)> reference;
    } rows[] = {
        {25, 77, [&](const ref::Image& s) { return ref::Saturation(s, whole, 77); }},
        {26, 0x204080, [&](const ref::Image& s) { return ref::ColourBalance(s, whole, 0x204080); }},
        {27, 0, [&](const ref::Image& s) { return ref::Sepia(s, whole); }},
        {35, 200, [&](const ref::Image& s) { return ref::Brightness(s, whole, 200); }},
        {36, 100, [&](const ref::Image& s) { return ref::Threshold(s, whole, 100); }},
        {37, 0, [&](const ref::Image& s) { return ref::Flip(s, whole); }},
        {38, 0, [&](const ref::Image& s) { return ref::Mirror(s, whole); }},
        {39, 3, [&](const ref::Image& s) { return ref::Mosaic(s, whole, 3); }},
        {42, 0, [&](const ref::Image& s) { return ref::Negative(s, whole); }},
        {43, 0x11223344, [&](const ref::Image& s) { return ref::Fill(s, whole, 0x11223344, 1, &flag); }},
        {44, 0x80, [&](const ref::Image& s) { return ref::Fill(s, whole, 0x80, 2, &flag); }},
        {45, 0x11223344, [&](const ref::Image& s) { return ref::Fill(s, whole, 0x11223344, 3, &flag); }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.selector);
        LayerRecord* a = AddLayer("a", 7, 5, uint32_t(r.selector));
        a->hasAlpha = 0;
        // Must come before Op, which writes its result back into this same layer.
        const ref::Image want = r.reference(ImageOf(a));
        ASSERT_EQ(Op({Str(0, "a"), Int(r.selector, 1), Value(r.value)}), 0);
        EXPECT_TRUE(ImageOf(Rec("W0/a")).px == want.px);
        // The next row makes its layer at the same path, so this one has to go first.
        FreeLayerNode(Find("W0/a", 0));
    }
}

// A game's definitions may declare the value (arg 4) as any type. Each runs right after an instruction
// that left a raw argument at the same position: only a raw value is the value, any other is 0.
TEST_F(ImageOpCmd, TheValueOfEveryDeclaredType)
{
    const ref::Region whole{0, 0, 6, 4};
    int flag = 0;
    const struct {
        uint8_t type;
        ArgDef value;
        uint32_t fill;
    } rows[] = {
        {PARAM_INT, Value(0x11223344), 0},
        {PARAM_STRING, {4, 1, 0, ExprCode().Text(std::string(80, '7'))}, 0},
        {PARAM_RAW, Value(0x11223344), 0x11223344},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.type));
        const CommandDef& def = CanonicalCommandTable()[SLOT_LAYER_IMAGE_OP];
        // A copy, because only the world's definition may change, not the canonical table. SetUp
        // defines the command afresh for the next test.
        std::vector<ParamDef> params = def.params;
        params[4].type = row.type;
        world.DefineCommand(SLOT_LAYER_IMAGE_OP, def.name, params);
        LayerRecord* a = AddLayer("a", 7, 5, 3);
        // Uses the row's fill, not the value passed: the integer row passes 0x11223344 and must
        // still fill with 0.
        const ref::Image want = ref::Fill(ImageOf(a), whole, row.fill, 3, &flag);
        // Has to follow the new definition and come directly before Op, so that the raw value is
        // still waiting at position 4 when the command reads its arguments.
        world.LeaveRawArgument(SLOT_LAYER_IMAGE_OP, 4);
        ASSERT_EQ(Op({row.value, Str(0, "a"), Int(45, 1)}), 0);
        // A value of a type the command does not use is no error; the fill still runs.
        EXPECT_EQ(ScriptWorld::LastError(), 0);
        EXPECT_TRUE(ImageOf(Rec("W0/a")).px == want.px);
        FreeLayerNode(Find("W0/a", 0));
    }
}

TEST_F(ImageOpCmd, ScalersAndRotationThroughTheCommand)
{
    LayerRecord* a = AddLayer("a", 9, 7, 5);
    // One copy serves every reference below, since the source must keep its pixels when an output
    // is named.
    const rs::Bytes source = AllOf(a);
    ASSERT_EQ(Op({Str(0, "a"), Str(1, "big"), Int(20, 1), Int(10, 13), Int(11, 11)}), 0);
    EXPECT_TRUE(ImageOf(Rec("W0/big")).px ==
                rs::Taps(source, 9, 7, {0, 0, 8, 6}, 13, 11, rs::Bytes(13 * 11 * 4, 0), false));
    // Args 12 to 15 give the source region in hundredths of a pixel: 100, 100, 700 and 500 become
    // the inclusive corners (1, 1) and (7, 5).
    ASSERT_EQ(Op({Str(0, "a"), Str(1, "lz"), Int(22, 1), Int(10, 4), Int(11, 3), Int(12, 100), Int(13, 100),
                  Int(14, 700), Int(15, 500)}),
              0);
    EXPECT_TRUE(ImageOf(Rec("W0/lz")).px == rs::Taps(source, 9, 7, {1, 1, 7, 5}, 4, 3, rs::Bytes(4 * 3 * 4, 0), true));
    // The selector's own value matters here: 1 is matched with the reference's last flag true, and
    // the 2 further down with it false.
    ASSERT_EQ(Op({Str(0, "a"), Str(1, "turned"), Int(23, 1), Value(90)}), 0);
    EXPECT_TRUE(ImageOf(Rec("W0/turned")).px == rs::Rotate(source, 9, 7, 90, rs::Bytes(9 * 7 * 4, 0), true));
    EXPECT_EQ(Rec("W0/turned")->hasAlpha, 1);
    // Arg 4 passes its low 32 bits: 2^32 + 180 turns by 180.
    ASSERT_EQ(Op({Str(0, "a"), Str(1, "half"), Int(23, 2), Value((int64_t(1) << 32) + 180)}), 0);
    EXPECT_TRUE(ImageOf(Rec("W0/half")).px == rs::Rotate(source, 9, 7, 180, rs::Bytes(9 * 7 * 4, 0), false));
}

// 46 (slot 3), 47 and 28: the text in slot 3's style, then the blend; slot 3 stays. 46 and 47 alone end
// on slot 0.
TEST_F(ImageOpCmd, TextSlotAndTextLetTheWalkGoOn)
{
    // Slot 3 gets a colour and size of its own, so text drawn in a style with other values would
    // not match the reference.
    g_textStyles[3].topColour = 0x00FF00;
    g_textStyles[3].fontSize = 12;
    g_textStyles[3].lineHeight = 12;
    AddLayer("s", 40, 20, 1)->opacity = 256;
    AddLayer("d", 40, 20, 2);
    // The same seeds as "s" and "d", so the direct calls below start from the same pixels as the
    // command did.
    LayerRecord* sr = AddLayer("sref", 40, 20, 1);
    LayerRecord* dr = AddLayer("dref", 40, 20, 2);
    sr->opacity = 256;
    // Args 6 and 7 serve twice: (2, 3) is where the pen starts in the source and also where the
    // blend puts the source on the output.
    ASSERT_EQ(Op({Str(0, "s"), Str(1, "d"), Int(46, 3), Int(47, 1), Str(5, "AB"), Int(28, 1), Int(6, 2), Int(7, 3)}),
              0);
    EXPECT_EQ(g_currentFontSlot, 3);
    // Selected again for the direct calls, so that the reference does not lean on what the command
    // left behind.
    SelectFontSlot(3);
    const TextStyle& t = g_textStyles[3];
    // Each glyph call returns its advance, so "B" starts at 2 plus the advance of "A".
    int64_t x = 2;
    for (const char* ch : {"A", "B"})
        x += DrawOutlinedGlyph(ch, t.topColour, t.bottomColour, t.fontSize, t.lineHeight, t.bold, t.smooth, 0, x, 3,
                               t.glyphOnly, Find("W0/sref", 0));
    // Comes after both glyphs, because the output has to receive the source with the text already
    // on it.
    ASSERT_EQ(BlendLayerOnto(Find("W0/sref", 0), Find("W0/dref", 0), 2, 3), 0);
    EXPECT_TRUE(AllOf(Rec("W0/s")) == AllOf(sr));
    EXPECT_TRUE(AllOf(Rec("W0/d")) == AllOf(dr));

    ASSERT_EQ(Op({Str(0, "s"), Int(46, 3), Int(47, 1), Str(5, "A")}), 0);
    EXPECT_EQ(g_currentFontSlot, 0);
}

// "AB" with offsets 0 and 2, and a lone lead byte at the end (which ends the text), against direct calls
// at the pens the advances give; the pen starts at the clamped region.
TEST_F(ImageOpCmd, TextAgainstDirectGlyphCalls)
{
    for (int64_t offset : {0, 2}) {
        SCOPED_TRACE(offset);
        // Twins from one seed: the command draws on "a" and the direct calls on "b".
        LayerRecord* a = AddLayer("a", 60, 24, 9);
        LayerRecord* b = AddLayer("b", 60, 24, 9);
        // The text comes from a variable: a quoted literal cannot end in a lead byte.
        world.DeclareText(TEXT_VAR, {}, "AB\x82");
        // Arg 4 becomes the offset given to the glyph calls. The -4 is clamped to 0, so the pen
        // starts at (0, 2), whereas the blend of selector 28 keeps a negative position.
        ASSERT_EQ(Op({Str(0, "a"), Int(47, 1), {5, 1, 0, ExprCode().Var(uint16_t(TEXT_VAR))}, Value(offset),
                      Int(6, -4), Int(7, 2)}),
                  0);
        const TextStyle& t = g_textStyles[0];
        int64_t x = 0;
        // Two glyphs only: if the lone last byte drew anything, the two layers would differ.
        for (const char* ch : {"A", "B"})
            x += DrawOutlinedGlyph(ch, t.topColour, t.bottomColour, t.fontSize, t.lineHeight, t.bold, t.smooth,
                                   offset, x, 2, t.glyphOnly, Find("W0/b", 0));
        EXPECT_TRUE(AllOf(a) == AllOf(b));
        // Both twins go, so that the next offset starts again from untouched pixels at the same
        // paths.
        FreeLayerNode(Find("W0/a", 0));
        FreeLayerNode(Find("W0/b", 0));
    }
}

}  // namespace
