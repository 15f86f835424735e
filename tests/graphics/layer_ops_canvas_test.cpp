// Trimming transparent edges and resizing a canvas: result sizes and pixels against the bounding box and
// the border arithmetic worked out in the test, buffers kept or replaced, hasAlpha, dirty marks, the
// message of a refused size, and sources and outputs without pixels.
#include "tests/graphics/layer_ops_test_support.h"

namespace {

// A u8 literal has the type char8_t in C++20, which std::string does not take; the cast keeps the
// bytes as they are.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// The pixel expected wherever a canvas has grown: alpha 0 and 0x80 in each colour byte.
constexpr uint32_t NEUTRAL = 0x00808080u;

using LayerOpsCanvas = LayerOpsWorld;

// Clears the window root's change marks, so that the next check sees only what follows.
void ResetRootMarks()
{
    // The marks are read on the root layer of the first window, the parent of the test's layers.
    // The rectangle's numbers stay behind the cleared flag.
    LayerRecord* root = static_cast<LayerRecord*>(g_windowRecords[0]->rootLayer->payload);
    root->changed = 0;
    root->dirtyRectValid = 0;
    root->dirtyCount = 0;
}

// The expected edges are inclusive, in the root's coordinates.
void ExpectRootMark(int64_t left, int64_t top, int64_t right, int64_t bottom)
{
    const LayerRecord* root = static_cast<LayerRecord*>(g_windowRecords[0]->rootLayer->payload);
    EXPECT_EQ(root->changed, 1);
    EXPECT_EQ(root->dirtyRectValid, 1);
    EXPECT_EQ(root->dirtyRect.left, left);
    EXPECT_EQ(root->dirtyRect.top, top);
    EXPECT_EQ(root->dirtyRect.right, right);
    EXPECT_EQ(root->dirtyRect.bottom, bottom);
}

// A 12 x 10 image whose alpha bytes are 0 except at the given pixels (alpha 1 to 255).
void PaintVisible(LayerRecord* r, const std::vector<std::pair<int, int>>& visible, std::mt19937& random)
{
    // The colour bytes keep their random values, so a trim that looked at more than alpha would
    // find a wrong box.
    for (int64_t i = 0; i < int64_t(r->width) * r->height; i++) r->pixels[i * 4 + 3] = 0;
    // The range starts at 1 because a 0 would make the pixel transparent and shift the expected
    // box.
    for (auto [x, y] : visible) r->pixels[(y * r->width + x) * 4 + 3] = uint8_t(1 + random() % 255);
}

TEST_F(LayerOpsCanvas, TrimCutsTheFlaggedEdgesToTheVisibleBox)
{
    struct Shape {
        const char* what;
        std::vector<std::pair<int, int>> visible;
    } shapes[] = {
        {"one pixel at (5, 7)", {{5, 7}}},
        {"a 3 x 2 box", {{2, 3}, {3, 3}, {4, 3}, {2, 4}, {3, 4}, {4, 4}}},
        {"a 3 x 2 box with transparent corners", {{3, 3}, {2, 4}, {4, 4}, {3, 4}}},
        {"all transparent", {}},
        {"the corners", {{0, 0}, {11, 9}}},
    };
    for (const Shape& shape : shapes)
        for (int toOutput = 0; toOutput <= 1; toOutput++)
            for (int32_t edges = 0; edges < 16; edges++) {
                SCOPED_TRACE(std::string(shape.what) + ", edges " + std::to_string(edges) +
                             (toOutput ? ", to an output" : ", in place"));
                // Both layers are made anew each round, since a trim in place changes the size of
                // the source.
                ObjectNode* src = AddRandomImage("W0/src", 12, 10, ALPHAS_ANY);
                ObjectNode* out = AddRandomImage("W0/out", 2, 2, ALPHAS_ANY);
                PaintVisible(Rec(src), shape.visible, random);
                // The flag alternates with the edges, and the output starts with the opposite
                // value, so a flag that was not carried over from the source shows up.
                Rec(src)->hasAlpha = uint8_t(edges % 2);
                Rec(out)->hasAlpha = uint8_t(1 - edges % 2);
                const std::vector<uint8_t> before = AllBytes(Rec(src));
                // The box, found in the test by its definition.
                int left = 0, top = 0, right = 11, bottom = 9;
                // Without a visible pixel there is no box, and the full 12 x 10 is expected
                // whatever edges are flagged.
                if (!shape.visible.empty()) {
                    // Start values outside the image on both sides, so that the first visible
                    // pixel sets all four edges.
                    int bl = 99, bt = 99, br = -1, bb = -1;
                    for (auto [x, y] : shape.visible) {
                        bl = std::min(bl, x);
                        bt = std::min(bt, y);
                        br = std::max(br, x);
                        bb = std::max(bb, y);
                    }
                    // Only flagged edges move: 8 is the top, 4 the bottom, 2 the left and 1 the
                    // right. For the pixel at (5, 7), edges 10 cut the top and the left, which
                    // leaves columns 5 to 11 and rows 7 to 9, a 7 x 3 image.
                    if (edges & 8) top = bt;
                    if (edges & 4) bottom = bb;
                    if (edges & 2) left = bl;
                    if (edges & 1) right = br;
                }
                ASSERT_EQ(TrimTransparentEdges(src, out, toOutput, edges), 0);
                LayerRecord* t = Rec(toOutput ? out : src);
                // The sizes are asserted because the pixel loop below would read out of bounds on
                // a smaller image.
                ASSERT_EQ(t->width, right - left + 1);
                ASSERT_EQ(t->height, bottom - top + 1);
                EXPECT_EQ(t->hasAlpha, edges % 2);
                // The result's pixel (0, 0) is the source's pixel (left, top).
                for (int y = top; y <= bottom; y++)
                    for (int x = left; x <= right; x++)
                        ASSERT_EQ(PixelAt(t, x - left, y - top), Pixel(before, 12, x, y)) << x << ", " << y;
                if (toOutput) {
                    EXPECT_EQ(AllBytes(Rec(src)), before);
                }
                DeleteLayerTree(src);
                DeleteLayerTree(out);
                ClearReports();
            }
    ExpectNoReport();
}

TEST_F(LayerOpsCanvas, TrimIntoOutputsOfTheResultSizeAnotherSizeAndWithoutPixels)
{
    ObjectNode* src = AddRandomImage("W0/src", 12, 10, ALPHAS_ANY);
    PaintVisible(Rec(src), {{2, 3}, {4, 4}}, random);  // box 3 x 2 at (2, 3)
    const std::vector<uint8_t> before = AllBytes(Rec(src));
    // The buffer is kept only if both sides match the result; 4 x 2 has the right height and is
    // still replaced.
    struct Row {
        const char* what;
        int32_t width, height;  // 0: a new record without pixels
        bool keepsBuffer;
    } rows[] = {{"the result's size", 3, 2, true}, {"another size", 5, 5, false}, {"wider", 4, 2, false},
                {"a new record", 0, 0, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ObjectNode* out = r.width ? AddRandomImage("W0/out", r.width, r.height, ALPHAS_ANY) : AddBareLayer("W0/out");
        // An offset position, so that the expected mark shows the output's place in the window.
        Rec(out)->x = 40;
        Rec(out)->y = 30;
        // Kept for comparing addresses only; the buffer behind it may be gone after the trim.
        const uint8_t* old = Rec(out)->pixels.get();
        // Adding and changing the layers above may have left marks of their own.
        ResetRootMarks();
        ASSERT_EQ(TrimTransparentEdges(src, out, 1, 15), 0);
        EXPECT_EQ(Rec(out)->width, 3);
        EXPECT_EQ(Rec(out)->height, 2);
        ASSERT_NE(Rec(out)->pixels, nullptr);
        if (r.keepsBuffer)
            EXPECT_EQ(Rec(out)->pixels.get(), old);
        else
            EXPECT_NE(Rec(out)->pixels.get(), old);
        for (int y = 0; y < 2; y++)
            for (int x = 0; x < 3; x++) EXPECT_EQ(PixelAt(Rec(out), x, y), Pixel(before, 12, x + 2, y + 3));
        // Marked over the old area and, with a new buffer, the new one (1 x 1 for a new record).
        const int32_t oldWidth = r.width ? r.width : 1, oldHeight = r.height ? r.height : 1;
        // Both areas start at (40, 30), so the union takes the larger of each side: the old 5 x 5
        // and the new 3 x 2 give 40 to 44 by 30 to 34.
        ExpectRootMark(40, 30, 40 + std::max(oldWidth, 3) - 1, 30 + std::max(oldHeight, 2) - 1);
        EXPECT_EQ(AllBytes(Rec(src)), before);
        DeleteLayerTree(out);
    }
    // An output that is the source itself, at the source's size.
    ASSERT_EQ(TrimTransparentEdges(src, src, 1, 0), 0);
    EXPECT_EQ(AllBytes(Rec(src)), before);
}

TEST_F(LayerOpsCanvas, TrimOfASourceWithoutPixelsDoesNothing)
{
    ObjectNode* bare = AddBareLayer("W0/bare");
    ObjectNode* out = AddRandomImage("W0/out", 4, 3, ALPHAS_ANY);
    const std::vector<uint8_t> before = AllBytes(Rec(out));
    ResetRootMarks();
    // A source without pixels is no error: both operations return 0 and leave the output's size,
    // pixels and marks alone.
    for (int toOutput = 0; toOutput <= 1; toOutput++) {
        EXPECT_EQ(TrimTransparentEdges(bare, out, toOutput, 15), 0);
        EXPECT_EQ(ResizeCanvas(bare, out, toOutput, 1, 1, 1, 1), 0);
    }
    EXPECT_EQ(Rec(bare)->pixels, nullptr);
    // A new record measures 1 x 1 although it has no buffer, so its size alone does not tell
    // whether there are pixels.
    EXPECT_EQ(Rec(bare)->width, 1);
    EXPECT_EQ(Rec(out)->width, 4);
    EXPECT_EQ(AllBytes(Rec(out)), before);
    EXPECT_EQ(Rec(W0())->changed, 0);
    EXPECT_EQ(TrimTransparentEdges(nullptr, nullptr, 0, 15), 0);
    EXPECT_EQ(ResizeCanvas(nullptr, nullptr, 1, 0, 0, 0, 0), 0);
    EXPECT_TRUE(HeadlessDialogs().empty());
    ExpectNoReport();
}

TEST_F(LayerOpsCanvas, ResizeMovesTheSourceByItsBordersOntoNeutralPixels)
{
    // Positive borders add and negative ones cut. With left -10 and right 20 the canvas is 26
    // wide: source columns 10 to 15 land at 0 to 5, and the rest is neutral. The borders of 2 to
    // the power 50 cancel to a width of 18 that holds no source pixel at all.
    struct Row {
        const char* what;
        int64_t left, right, top, bottom;
    } rows[] = {
        {"left -10, right 20", -10, 20, 0, 0},
        {"no change", 0, 0, 0, 0},
        {"every border added", 3, 2, 1, 4},
        {"every border cut", -2, -3, -1, -4},
        {"cut on the left, added at the bottom", -5, 0, 0, 1},
        {"added on the left, cut on the right", 4, -6, -2, 2},
        {"the source moved wholly off to the right", 20, -16, 0, 0},
        {"to one pixel", -15, 0, 0, -5},
        {"far borders that cancel", -(int64_t(1) << 50), (int64_t(1) << 50) + 2, 0, 0},
    };
    for (const Row& r : rows)
        for (int toOutput = 0; toOutput <= 1; toOutput++)
            for (int sourceAlpha = 0; sourceAlpha <= 1; sourceAlpha++) {
                SCOPED_TRACE(std::string(r.what) + (toOutput ? ", to an output" : ", in place") + ", hasAlpha " +
                             std::to_string(sourceAlpha));
                ObjectNode* src = AddRandomImage("W0/src", 16, 6, ALPHAS_ANY);
                ObjectNode* out = AddRandomImage("W0/out", 3, 3, ALPHAS_ANY);
                // Both start values are tried, since a resize that only cuts must keep the flag
                // and one that adds must set it.
                Rec(src)->hasAlpha = uint8_t(sourceAlpha);
                const std::vector<uint8_t> before = AllBytes(Rec(src));
                ASSERT_EQ(ResizeCanvas(src, out, toOutput, r.left, r.right, r.top, r.bottom), 0);
                LayerRecord* t = Rec(toOutput ? out : src);
                const int64_t width = r.left + 16 + r.right, height = r.top + 6 + r.bottom;
                ASSERT_EQ(t->width, width);
                ASSERT_EQ(t->height, height);
                // One added border is enough, even if the canvas shrinks overall: with left 4 and
                // right -6 it is 14 wide and still gains neutral pixels with alpha 0.
                const bool grows = r.left > 0 || r.right > 0 || r.top > 0 || r.bottom > 0;
                EXPECT_EQ(t->hasAlpha, grows ? 1 : sourceAlpha);
                for (int64_t y = 0; y < height; y++)
                    for (int64_t x = 0; x < width; x++) {
                        // A destination pixel maps back by the left and top borders only; the
                        // right and bottom ones just set the size.
                        const int64_t sx = x - r.left, sy = y - r.top;
                        const uint32_t want = sx >= 0 && sy >= 0 && sx < 16 && sy < 6 ? Pixel(before, 16, sx, sy) : NEUTRAL;
                        ASSERT_EQ(PixelAt(t, int32_t(x), int32_t(y)), want) << x << ", " << y;
                    }
                if (toOutput) {
                    EXPECT_EQ(AllBytes(Rec(src)), before);
                }
                DeleteLayerTree(src);
                DeleteLayerTree(out);
            }
    EXPECT_TRUE(HeadlessDialogs().empty());
    ExpectNoReport();
}

TEST_F(LayerOpsCanvas, ResizeIntoANewRecordGivesItACanvas)
{
    ObjectNode* src = AddRandomImage("W0/src", 4, 3, ALPHAS_ANY);
    ObjectNode* out = AddBareLayer("W0/out");
    const std::vector<uint8_t> before = AllBytes(Rec(src));
    // One column is added on the left and one row cut at the bottom, so 4 x 3 becomes 5 x 2.
    ASSERT_EQ(ResizeCanvas(src, out, 1, 1, 0, 0, -1), 0);
    ASSERT_NE(Rec(out)->pixels, nullptr);
    EXPECT_EQ(Rec(out)->width, 5);
    EXPECT_EQ(Rec(out)->height, 2);
    EXPECT_EQ(Rec(out)->hasAlpha, 1);
    for (int y = 0; y < 2; y++) {
        // The added column comes first and pushes the source's pixels one to the right.
        EXPECT_EQ(PixelAt(Rec(out), 0, y), NEUTRAL);
        for (int x = 0; x < 4; x++) EXPECT_EQ(PixelAt(Rec(out), x + 1, y), Pixel(before, 4, x, y));
    }
    EXPECT_EQ(AllBytes(Rec(src)), before);
}

TEST_F(LayerOpsCanvas, ResizeMarksTheOldAndTheNewArea)
{
    ObjectNode* src = AddRandomImage("W0/src", 4, 3, ALPHAS_ANY);
    Rec(src)->x = 10;
    Rec(src)->y = 5;
    ResetRootMarks();
    // In place no output is needed, so it may be null. The right border adds 3 columns and the
    // bottom one cuts 2 rows.
    ASSERT_EQ(ResizeCanvas(src, nullptr, 0, 0, 3, 0, -2), 0);
    // The union takes its right edge 16 from the new area and its bottom edge 7 from the old one,
    // whose cut rows must be redrawn too.
    ExpectRootMark(10, 5, 16, 7);  // 4 x 3, then 7 x 1
}

// The size whose pixel buffer cannot be had.
int32_t g_refusedWidth = 0, g_refusedHeight = 0;
// Passed as a plain function, so the size to refuse has to come from the globals. A refused size
// of 0 x 0 matches no real canvas and turns the refusal off.
bool RefuseSize(int32_t width, int32_t height) { return width == g_refusedWidth && height == g_refusedHeight; }

// A canvas that cannot be allocated: 104030, fatal, -1, and both layers keep their images and flags.
TEST_F(LayerOpsCanvas, AFailedAllocationLeavesBothLayersUnchanged)
{
    enum Op { TRIM, RESIZE };
    struct Row {
        const char* what;
        Op op;
        int32_t toOutput;
        int32_t outWidth, outHeight;  // 0: a new record without pixels
    } rows[] = {
        {"trim in place", TRIM, 0, 2, 2},          {"trim into an output", TRIM, 1, 4, 4},
        {"trim into a new record", TRIM, 1, 0, 0}, {"resize in place", RESIZE, 0, 2, 2},
        {"resize into an output", RESIZE, 1, 4, 4}, {"resize into a new record", RESIZE, 1, 0, 0},
    };
    SetLayerPixelsAllocRefusal(RefuseSize);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Turned off while the layers are built, so that only the operation under test can be
        // refused.
        g_refusedWidth = g_refusedHeight = 0;
        ObjectNode* src = AddRandomImage("W0/src", 12, 10, ALPHAS_ANY);
        PaintVisible(Rec(src), {{2, 3}, {4, 4}}, random);  // box 3 x 2 at (2, 3)
        ObjectNode* out = r.outWidth ? AddRandomImage("W0/out", r.outWidth, r.outHeight, ALPHAS_ANY)
                                     : AddBareLayer("W0/out");
        // The resize adds borders and would set the flag on success, so a 1 afterwards would show
        // that it was written before the allocation was known to work.
        Rec(src)->hasAlpha = 0;
        Rec(out)->hasAlpha = 0;
        const std::vector<uint8_t> srcBefore = AllBytes(Rec(src));
        // A new record has no bytes to keep; its null buffer and its size are compared instead.
        const std::vector<uint8_t> outBefore = r.outWidth ? AllBytes(Rec(out)) : std::vector<uint8_t>();
        const uint8_t* srcPixels = Rec(src)->pixels.get();
        const uint8_t* outPixels = Rec(out)->pixels.get();
        // The trim's box is 3 x 2; the resize's canvas 12 + 1 + 2 by 10 + 3 + 4.
        g_refusedWidth = r.op == TRIM ? 3 : 15;
        // Only the exact result size is refused, so the failure also shows that the operation
        // asked for a canvas of that size.
        g_refusedHeight = r.op == TRIM ? 2 : 17;
        ClearReports();
        const int result = r.op == TRIM ? TrimTransparentEdges(src, out, r.toOutput, 15)
                                        : ResizeCanvas(src, out, r.toOutput, 1, 2, 3, 4);
        EXPECT_EQ(result, -1);
        ExpectReport(104030, true);
        // The same address as before: the old buffer may be released only once the new one exists.
        EXPECT_EQ(Rec(src)->pixels.get(), srcPixels);
        EXPECT_EQ(Rec(src)->width, 12);
        EXPECT_EQ(Rec(src)->height, 10);
        EXPECT_EQ(Rec(src)->hasAlpha, 0);
        EXPECT_EQ(AllBytes(Rec(src)), srcBefore);
        EXPECT_EQ(Rec(out)->pixels.get(), outPixels);
        EXPECT_EQ(Rec(out)->width, r.outWidth ? r.outWidth : 1);
        EXPECT_EQ(Rec(out)->height, r.outHeight ? r.outHeight : 1);
        EXPECT_EQ(Rec(out)->hasAlpha, 0);
        if (r.outWidth) {
            EXPECT_EQ(AllBytes(Rec(out)), outBefore);
        }
        // The message about sizes is for sides out of range; a canvas that fits the range but
        // cannot be allocated must not show it. Dialogs of other kinds may be present.
        for (const HeadlessDialogRecord& d : HeadlessDialogs())
            EXPECT_NE(d.kind, HEADLESS_MESSAGE_BOX) << "no size message: " << d.text;
        DeleteLayerTree(out);
        DeleteLayerTree(src);
    }
    // The refusal function stays set beyond the test body, so it is removed for the tests that
    // follow.
    SetLayerPixelsAllocRefusal(nullptr);
}

TEST_F(LayerOpsCanvas, ResizeRefusesSidesOutOfRangeWithTheMessage)
{
    // Sides from 1 to 8192 are accepted: 8000 + 1 + 191 = 8192 passes and 8192 + 1 fails. The sums
    // must not wrap: twice INT32_MIN plus 16 is 16 in 32 bits and would pass as no change, and
    // twice INT64_MAX overflows even 64 bits.
    struct Row {
        const char* what;
        int32_t width, height;
        int64_t left, right, top, bottom;
        bool accepted;
    } rows[] = {
        {"width 0", 16, 6, -16, 0, 0, 0, false},
        {"height 0", 16, 6, 0, 0, -3, -3, false},
        {"negative width", 16, 6, -10, -10, 0, 0, false},
        {"8192 x 1", 1, 1, 0, 8191, 0, 0, true},
        {"1 x 8192", 1, 1, 0, 0, 8000, 191, true},
        {"8193 wide", 1, 1, 8192, 0, 0, 0, false},
        {"8193 high", 1, 1, 0, 0, 0, 8192, false},
        {"borders whose 32-bit sum wraps to 5", 16, 6, 2147483647, 2147483642, 0, 0, false},
        {"borders whose 32-bit sum wraps to 16", 16, 6, INT32_MIN, INT32_MIN, 0, 0, false},
        {"rows whose 32-bit sum wraps to 6", 16, 6, 0, 0, 2147483647, 2147483649, false},
        {"borders past 64 bits", 16, 6, INT64_MAX, INT64_MAX, 0, 0, false},
        {"borders below 64 bits", 16, 6, 0, 0, INT64_MIN, INT64_MIN, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Emptied for each row, so that the count of dialogs below belongs to this call alone.
        HeadlessClearDialogs();
        ObjectNode* src = AddRandomImage("W0/src", r.width, r.height, ALPHAS_ANY);
        const std::vector<uint8_t> before = AllBytes(Rec(src));
        const uint8_t* pixels = Rec(src)->pixels.get();
        const int result = ResizeCanvas(src, nullptr, 0, r.left, r.right, r.top, r.bottom);
        if (r.accepted) {
            EXPECT_EQ(result, 0);
            // The sums are worked out only for accepted rows, because those of the last rows would
            // overflow in the test itself.
            EXPECT_EQ(int64_t(Rec(src)->width), r.left + r.width + r.right);
            EXPECT_EQ(int64_t(Rec(src)->height), r.top + r.height + r.bottom);
            // The accepted rows all start from a single pixel, which must land at (left, top), for
            // example at (0, 8000).
            EXPECT_EQ(PixelAt(Rec(src), int32_t(r.left), int32_t(r.top)), Pixel(before, 1, 0, 0));
            EXPECT_TRUE(HeadlessDialogs().empty());
        } else {
            EXPECT_EQ(result, -1);
            // The refusal comes before any change: buffer, size and bytes stay the same.
            EXPECT_EQ(Rec(src)->pixels.get(), pixels);
            EXPECT_EQ(Rec(src)->width, r.width);
            EXPECT_EQ(Rec(src)->height, r.height);
            EXPECT_EQ(AllBytes(Rec(src)), before);
            const auto dialogs = HeadlessDialogs();
            // Asserted, because the checks below read the first dialog.
            ASSERT_EQ(dialogs.size(), 1u);
            EXPECT_EQ(dialogs[0].kind, HEADLESS_MESSAGE_BOX);
            EXPECT_TRUE(dialogs[0].hasCaption);
            EXPECT_EQ(dialogs[0].caption, "");
            EXPECT_EQ(dialogs[0].text, Utf8(u8"リサイズ後のサイズが不正です。"));
            EXPECT_EQ(dialogs[0].rawText, "\x83\x8A\x83\x54\x83\x43\x83\x59\x8C\xE3\x82\xCC\x83\x54\x83\x43\x83\x59"
                                          "\x82\xAA\x95\x73\x90\xB3\x82\xC5\x82\xB7\x81\x42");
        }
        // A refused size is told to the user by the message box alone, with no error report,
        // unlike a failed allocation.
        ExpectNoReport();
        DeleteLayerTree(src);
    }
}

}  // namespace
