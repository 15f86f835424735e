// The layer-query and layer-delete commands: every selector on a 4 x 3 image, the window-point reads
// with their clamped window number and pointer fall-back, the alpha box, a missing layer's zero results,
// and deletion of image layers and groups.
#include "tests/graphics/layer_cmd_test_support.h"

namespace {

// Pixel (x, y) of the 4 x 3 image: colour 0x000100 * x + 0x010000 * y + 0x05, alpha 0 in the top row
// and the left column, else 0x80; (3, 2) is opaque white.
uint32_t QueryPixel(int32_t x, int32_t y)
{
    if (x == 3 && y == 2) return 0xFFFFFFFFu;
    // The non-zero alphas fill x 1 to 3 and y 1 to 2, which are the edges the alpha box cases
    // expect. Pixel (1, 1) becomes 0x80010105.
    const uint32_t alpha = (x == 0 || y == 0) ? 0u : 0x80u;
    return alpha << 24 | uint32_t(y) << 16 | uint32_t(x) << 8 | 0x05u;
}

struct LayerQueryTest : LayerCmdTest {
    // Borrowed from the node W0/g/q, so it must not be used once that layer is deleted.
    LayerRecord* image = nullptr;

    void SetUp() override
    {
        LayerCmdTest::SetUp();
        // The file supplies just the 4 x 3 size. A 24-bit BMP has no alpha channel, so the real
        // pixels are written into the record below.
        WriteBmp("q.bmp", 4, 3, [](int32_t, int32_t) { return 0u; });
        // The group has to exist first, since an image whose folder is missing is refused.
        ASSERT_EQ(Set({Str(0, "g/"), Int(5, 32), Int(6, 32), Int(7, 1), Int(3, 10), Int(4, 20)}), 0);
        ASSERT_EQ(Set({Str(0, "g/q"), Str(29, "q.bmp"), Int(7, 6), Int(1, 1), Int(2, 200), Int(3, 2), Int(4, 3),
                       Int(33, 128), Str(34, "W0/mask"), Int(35, 64), Int(36, 5)}),
                  0);
        image = Rec("W0/g/q");
        ASSERT_NE(image, nullptr);
        for (int32_t y = 0; y < 3; y++)
            for (int32_t x = 0; x < 4; x++) SetPixel(image, x, y, QueryPixel(x, y));
    }
};

struct SelectorCase {
    const char* name;
    std::vector<ArgDef> args;
    int64_t expected;
};

// Window point (13, 24) is image pixel (1, 1), hence colour 0x010105 and alpha 0x80: the stored
// bytes, not scaled by the layer's opacity of 200. With several selectors a fixed order decides,
// not the argument order: 3 beats 13 though it comes second. Selector 16 returns the pixel as a
// signed 32-bit number, so opaque white reads as -1, the same value as a miss.
TEST_F(LayerQueryTest, Selectors)
{
    // The layer lies at (12, 23) in window 0: its own (2, 3) plus the group's (10, 20).
    const SelectorCase cases[] = {
        {"exists", {Int(1, 1)}, 1},
        {"visible", {Int(2, 1)}, 1},
        {"opacity", {Int(3, 1)}, 200},
        {"mask progress", {Int(8, 1)}, 128},
        {"mask edge", {Int(10, 1)}, 64},
        {"x", {Int(4, 1)}, 2},
        {"y", {Int(5, 1)}, 3},
        {"priority", {Int(6, 1)}, 6},
        {"blend mode", {Int(11, 1)}, 5},
        {"width", {Int(12, 1)}, 4},
        {"height", {Int(13, 1)}, 3},
        {"the first selector in order wins", {Int(13, 1), Int(3, 1)}, 200},
        {"mask progress before x", {Int(4, 1), Int(8, 1)}, 128},
        {"no selector", {}, 0},
        {"window colour", {Int(14, 0), Int(20, 13), Int(21, 24)}, 0x010105},
        {"window alpha", {Int(15, 0), Int(20, 13), Int(21, 24)}, 0x80},
        {"window alpha of a clear pixel", {Int(15, 0), Int(20, 12), Int(21, 24)}, 0},
        {"window pixel", {Int(16, 0), Int(20, 13), Int(21, 24)}, int64_t(int32_t(0x80010105u))},
        {"window pixel, opaque white", {Int(16, 0), Int(20, 15), Int(21, 25)}, -1},
        {"window point left of the layer", {Int(14, 0), Int(20, 11), Int(21, 24)}, -1},
        {"window point below the layer", {Int(14, 0), Int(20, 12), Int(21, 26)}, -1},
        {"window point outside the window", {Int(14, 0), Int(20, 64), Int(21, 24)}, -1},
        {"negative window point", {Int(14, 0), Int(20, -1), Int(21, 24)}, -1},
        {"window number clamped to 3", {Int(14, 9), Int(20, 13), Int(21, 24)}, -1},
        {"window number clamped to 0", {Int(14, -4), Int(20, 13), Int(21, 24)}, 0x010105},
        {"image pixel colour", {Int(17, 1), Int(20, 2), Int(21, 1)}, 0x010205},
        {"image pixel outside", {Int(17, 1), Int(20, 4), Int(21, 0)}, -1},
        {"alpha box top", {Int(18, 1), Int(20, 1)}, 1},
        {"alpha box bottom", {Int(18, 1), Int(20, 2)}, 2},
        {"alpha box left", {Int(18, 1), Int(20, 3)}, 1},
        {"alpha box right", {Int(18, 1), Int(20, 4)}, 3},
        {"alpha box, other edge", {Int(18, 1), Int(20, 5)}, 0},
    };
    for (const SelectorCase& c : cases) {
        SCOPED_TRACE(c.name);
        // 777 is no case's expected value, so a query that stored nothing would fail instead of
        // passing on the previous result.
        world.DeclareInt(INT_VAR, {}, 777);
        EXPECT_EQ(Query("g/q", c.args), c.expected);
        EXPECT_EQ(ScriptWorld::LastError(), 0);
    }
}

// Each coordinate falls back on its own. Pointer (14, 25) is image pixel (2, 2). With y given as
// 23, x still comes from the pointer and the pixel is (2, 0), whose colour is reported although
// its alpha is 0.
TEST_F(LayerQueryTest, WindowPointFallsBackToThePointer)
{
    g_windowRecords[0]->mouseX = 14;
    g_windowRecords[0]->mouseY = 25;
    EXPECT_EQ(Query("g/q", {Int(14, 0)}), 0x020205);
    EXPECT_EQ(Query("g/q", {Int(14, 0), Int(21, 23)}), 0x000205);
    g_windowRecords[0]->mouseX = -3;
    EXPECT_EQ(Query("g/q", {Int(15, 0)}), -1);
}

TEST_F(LayerQueryTest, AlphaBoxOfAClearImage)
{
    // The colour bytes are white and the alpha is 0, so a box computed from colour would cover the
    // whole image instead of being empty.
    for (int32_t y = 0; y < 3; y++)
        for (int32_t x = 0; x < 4; x++) SetPixel(image, x, y, 0x00FFFFFFu);
    for (int64_t edge : {1, 2, 3, 4}) EXPECT_EQ(Query("g/q", {Int(18, 1), Int(20, edge)}), -1) << edge;
}

// Selector 17 does not fall back on the pointer: with x given and y absent the command fails. The
// instruction is built by hand because Query expects success.
TEST_F(LayerQueryTest, ImagePixelNeedsBothCoordinates)
{
    world.SetInstruction({Str(0, "g/q"), Out(INT_VAR), Int(17, 1), Int(20, 1)});
    EXPECT_EQ(CmdLayerQuery(), -1);
    EXPECT_EQ(ScriptWorld::LastError(), 101295);
}

TEST_F(LayerQueryTest, MaskNameIntoAText)
{
    world.SetInstruction({Str(0, "g/q"), {19, 1, 0, ExprCode().Out(uint16_t(TEXT_VAR))}, Int(9, 1)});
    ASSERT_EQ(CmdLayerQuery(), 0);
    EXPECT_STREQ(GetVarElementString(TEXT_VAR, 0), "W0/mask");
}

TEST_F(LayerQueryTest, ComposedRootCanvas)
{
    // The path with the leading ':' reaches the window's root canvas itself, 64 wide, while "g/"
    // is looked up below the base path "W0".
    EXPECT_EQ(Query(":W0/", {Int(12, 1)}), 64);
    EXPECT_EQ(Query(":W0/", {Int(1, 1)}), 1);
    EXPECT_EQ(Query("g/", {Int(4, 1)}), 10);
}

TEST_F(LayerQueryTest, MissingLayerGivesZeroOfEachType)
{
    // Non-zero starting values show that the command really writes a zero of the variable's own
    // type and does not just leave it alone.
    world.DeclareInt(INT_VAR, {}, 5);
    world.DeclareFloat(REAL_VAR, {}, 2.5);
    world.DeclareText(TEXT_VAR, {}, "old");
    for (int32_t var : {INT_VAR, REAL_VAR, TEXT_VAR}) {
        // "g/q/" is a group path: no group of that name exists.
        for (const char* path : {"nothing", "g/q/"}) {
            world.SetInstruction({Str(0, path), {19, 1, 0, ExprCode().Out(uint16_t(var))}, Int(12, 1)});
            EXPECT_EQ(CmdLayerQuery(), 0);
        }
    }
    EXPECT_EQ(GetVarElementInt(INT_VAR, 0), 0);
    EXPECT_EQ(GetVarElementFloat(REAL_VAR, 0), 0.0);
    EXPECT_STREQ(GetVarElementString(TEXT_VAR, 0), "");
    EXPECT_EQ(ScriptWorld::LastError(), 0);
}

TEST_F(LayerQueryTest, DeleteByKind)
{
    // A group path without its '/' names an image layer, and there is none of that name.
    EXPECT_EQ(Delete("g"), 0);
    EXPECT_NE(Find("W0/g", 1), nullptr);
    EXPECT_EQ(Delete("g/q/"), 0);
    EXPECT_NE(Find("W0/g/q", 0), nullptr);
    EXPECT_EQ(Delete("nothing"), 0);
    EXPECT_EQ(ScriptWorld::LastError(), 0);

    LayerRecord* w0 = Rec("W0", 1);
    // Creating the layers may have marked the canvas already, so the mark is cleared to see the
    // one the deletion makes.
    w0->dirtyRectValid = 0;
    EXPECT_EQ(Delete("g/q"), 0);
    EXPECT_EQ(Find("W0/g/q", 0), nullptr);
    EXPECT_NE(Find("W0/g", 1), nullptr);
    EXPECT_EQ(w0->dirtyRectValid, 1) << "the area the layer covered is marked";

    ASSERT_EQ(Set({Str(0, "g/h/"), Int(5, 4), Int(6, 4), Int(7, 1)}), 0);
    ASSERT_EQ(Set({Str(0, "g/h/i"), Str(29, "q.bmp"), Int(7, 1)}), 0);
    EXPECT_EQ(Delete("g/"), 0);
    EXPECT_EQ(Find("W0/g", 1), nullptr);
    EXPECT_EQ(Rec("W0", 1)->width, 64);
}

}  // namespace
