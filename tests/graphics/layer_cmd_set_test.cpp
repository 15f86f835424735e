// The layer-set command: which argument combinations create an image layer or a group and which are
// refused, the clamps of the operator arguments, the cut and extension of a loaded image, the alpha taken
// from another layer's blue bytes, and the texts a layer stores.
#include "tests/graphics/layer_cmd_test_support.h"

namespace {

// Each step in x adds 0x10 to blue and each step in y adds 0x10 to green, so neighbouring pixels
// differ and a shifted copy shows. Pixel (2, 1) is 0x103050.
uint32_t Gradient(int32_t x, int32_t y) { return 0x102030u + uint32_t(x) * 0x10u + uint32_t(y) * 0x1000u; }

struct CreateCase {
    const char* name;
    std::vector<ArgDef> args;
    // Stored in the command's missing-object switch before the call. With 0, an image layer that
    // has neither image nor share is skipped with result 0; with 1 the same call fails with
    // 101230.
    uint8_t reportMissing;
    int result;
    int32_t error;         // 0: none
    const char* resolved;  // the node expected afterwards, NULL for none
    int32_t kind;
};

TEST_F(LayerCmdTest, CreationMatrix)
{
    WriteBmp("pic.bmp", 3, 2, Gradient);
    const CreateCase cases[] = {
        {"image without image or share, report off", {Str(0, "a"), Int(7, 1)}, 0, 0, 0, nullptr, 0},
        {"image without image or share, report on", {Str(0, "a"), Int(7, 1)}, 1, -1, 101230, nullptr, 0},
        {"image without priority", {Str(0, "a"), Str(29, "pic.bmp")}, 1, -1, 100240, nullptr, 0},
        {"image with image and priority", {Str(0, "a"), Str(29, "pic.bmp"), Int(7, 2)}, 1, 0, 0, "W0/a", 0},
        {"share of a missing layer", {Str(0, "a"), Str(30, "nothing"), Int(7, 1)}, 1, -1, 101250, nullptr, 0},
        {"share of an empty path", {Str(0, "a"), Str(30, ""), Int(7, 1)}, 1, -1, 0, nullptr, 0},
        {"group with an image", {Str(0, "g/"), Str(29, "pic.bmp"), Int(5, 4), Int(6, 4), Int(7, 1)}, 1, -1, 101280,
         nullptr, 1},
        {"group with a share", {Str(0, "g/"), Str(30, "b"), Int(5, 4), Int(6, 4), Int(7, 1)}, 1, -1, 101280,
         nullptr, 1},
        {"group without height", {Str(0, "g/"), Int(5, 4), Int(7, 1)}, 1, 0, 0, nullptr, 1},
        {"group without priority", {Str(0, "g/"), Int(5, 4), Int(6, 4)}, 1, 0, 0, nullptr, 1},
        {"group with a size of -1", {Str(0, "g/"), Int(5, -1), Int(6, 4), Int(7, 1)}, 1, 0, 0, nullptr, 1},
        {"group with size and priority", {Str(0, "g/"), Int(5, 5), Int(6, 3), Int(7, 1)}, 1, 0, 0, "W0/g", 1},
        {"image in a missing folder", {Str(0, "none/a"), Str(29, "pic.bmp"), Int(7, 1)}, 1, -1, 100230, nullptr, 0},
    };
    for (const CreateCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_reportMissingObject[SLOT_LAYER_SET] = c.reportMissing;
        EXPECT_EQ(Set(c.args), c.result);
        EXPECT_EQ(ScriptWorld::LastError(), c.error);
        // A reported error also asks the program to quit. A refusal without a code, such as the
        // share of an empty path, returns -1 and does not.
        EXPECT_EQ(g_quitRequested.load(), c.error ? 1 : 0);
        ObjectNode* node = Find(c.resolved ? c.resolved : (c.kind ? "W0/g" : "W0/a"), c.kind);
        EXPECT_EQ(node != nullptr, c.resolved != nullptr);
        // No node is ever left behind without its record.
        if (node) {
            EXPECT_NE(node->payload, nullptr);
        }
        if (node && c.kind == 0) {
            const LayerRecord* r = static_cast<LayerRecord*>(node->payload);
            EXPECT_EQ(r->width, 3);
            EXPECT_EQ(r->height, 2);
            EXPECT_EQ(node->sortKey, 2);
        }
        if (node && c.kind == 1) {
            const LayerRecord* r = static_cast<LayerRecord*>(node->payload);
            EXPECT_EQ(r->width, 5);
            EXPECT_EQ(r->height, 3);
        }
        // Each row needs an empty window and no earlier error: a node left from one row would be
        // found, or updated in place of created, in the next.
        FreeLayerChildren(g_windowRecords[0]->rootLayer);
        ScriptWorld::ClearErrors();
    }
}

// Sharing makes two tree nodes point to one record, counted by refCount. Deleting a node takes one
// reference away, so the count goes from 2 to 1 and the 3-pixel-wide image survives under "b".
TEST_F(LayerCmdTest, ShareAttachesTheSourceRecord)
{
    WriteBmp("pic.bmp", 3, 2, Gradient);
    ASSERT_EQ(Set({Str(0, "a"), Str(29, "pic.bmp"), Int(7, 1)}), 0);
    ASSERT_EQ(Set({Str(0, "b"), Str(30, "a"), Int(7, 2)}), 0);
    LayerRecord* a = Rec("W0/a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Rec("W0/b"), a);
    EXPECT_EQ(a->refCount, 2);
    // Deleting one of the two leaves the record with the other.
    ASSERT_EQ(Delete("a"), 0);
    EXPECT_EQ(Find("W0/a", 0), nullptr);
    EXPECT_EQ(Rec("W0/b")->refCount, 1);
    EXPECT_EQ(Rec("W0/b")->width, 3);
}

TEST_F(LayerCmdTest, ImageOnAnExistingGroupIsRefused)
{
    WriteBmp("pic.bmp", 3, 2, Gradient);
    ASSERT_EQ(Set({Str(0, "g/"), Int(5, 4), Int(6, 4), Int(7, 1)}), 0);
    // No size or priority is given here, so the refusal comes from the image argument on a group
    // path, and the 4-wide canvas must stay as it was.
    EXPECT_EQ(Set({Str(0, "g/"), Str(29, "pic.bmp")}), -1);
    EXPECT_EQ(ScriptWorld::LastError(), 101280);
    EXPECT_EQ(Rec("W0/g", 1)->width, 4);
}

// Each case assigns start with operator 0, then applies op with value and compares the stored
// field. The operators are 0 assign, 1 add, 2 subtract, 3 multiply and 4 divide.
struct ClampCase {
    const char* name;
    uint8_t id;
    int64_t start;
    uint8_t op;
    int64_t value;
    int64_t expected;
};

int64_t FieldOf(const LayerRecord* r, const ObjectNode* node, uint8_t id)
{
    switch (id) {
    case 2: return r->opacity;
    // Priority is the one field here that lives on the node, which is why the node is passed along
    // with the record.
    case 7: return node->sortKey;
    case 23: return r->userLevel;
    case 24: return r->userColour;
    case 25: return r->userFlag;
    case 27: return r->gpuLevel;
    case 28: return r->keepBuffer;
    case 33: return r->maskProgress;
    case 3: return r->x;
    case 14: return r->drawParam[0];
    // No case expects this number, so an id without a mapping fails its comparison.
    default: return -12345;
    }
}

// The bounds depend on the field and sometimes on the operator. Opacity 200 + 100 stops at 256 and
// 10 - 20 at 0. Priority 3 - 5 stops at 1, yet an assigned priority of 0 is taken as it is. The
// user flag is masked instead of clamped: 0x1FF leaves 0xFF. x may go negative, so 10 - 30 gives
// -20.
TEST_F(LayerCmdTest, OperatorClamps)
{
    WriteBmp("pic.bmp", 2, 2, Gradient);
    const ClampCase cases[] = {
        {"opacity added past 256", 2, 200, 1, 100, 256},
        {"opacity subtracted below 0", 2, 10, 2, 20, 0},
        {"opacity multiplied past 256", 2, 100, 3, 3, 256},
        {"opacity divided by 0 keeps it", 2, 100, 4, 0, 100},
        {"opacity assigned", 2, 10, 0, 256, 256},
        {"priority 3 less 5", 7, 3, 2, 5, 1},
        {"priority assigned 0", 7, 3, 0, 0, 0},
        {"priority added", 7, 3, 1, 4, 7},
        {"user colour added past the limit", 24, 16777000, 1, 1000, 16777216},
        {"user colour subtracted below 0", 24, 5, 2, 6, 0},
        {"user level added past 256", 23, 250, 1, 10, 256},
        {"user flag keeps the low byte", 25, 0, 0, 0x1FF, 0xFF},
        {"GPU level subtracted below 0", 27, 3, 2, 4, 0},
        {"keep buffer added past 1", 28, 1, 1, 5, 1},
        {"mask progress added past 256", 33, 256, 1, 1, 256},
        {"x takes any operator result", 3, 10, 2, 30, -20},
        {"drawing parameter multiplied", 14, 7, 3, 6, 42},
    };
    for (const ClampCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Set({Str(0, "a"), Str(29, "pic.bmp"), Int(7, 1)}), 0);
        ASSERT_EQ(Set({Str(0, "a"), Int(c.id, c.start)}), 0);
        ASSERT_EQ(Set({Str(0, "a"), Int(c.id, c.value, c.op)}), 0);
        EXPECT_EQ(FieldOf(Rec("W0/a"), Find("W0/a", 0), c.id), c.expected);
        EXPECT_EQ(ScriptWorld::LastError(), 0);
        ASSERT_EQ(Delete("a"), 0);
    }
}

TEST_F(LayerCmdTest, PlainFieldsAndUserFloats)
{
    WriteBmp("pic.bmp", 2, 2, Gradient);
    ASSERT_EQ(Set({Str(0, "a"), Str(29, "pic.bmp"), Int(7, 1), Int(1, 1), Int(35, 77), Int(36, 18), Int(18, 3),
                   Int(21, 5), Int(22, -6)}),
              0);
    // Ids 18 to 20 address the three user floats. Id 18 holds 3 from the first call, and dividing
    // it by 2 gives 1.5, so the operators work on real numbers here; integer division would give
    // 1.
    ASSERT_EQ(Set({Str(0, "a"), Int(18, 2, 4), Int(19, 4, 0), Int(20, 4, 4)}), 0);
    const LayerRecord* r = Rec("W0/a");
    EXPECT_EQ(r->visible, 1);
    EXPECT_EQ(r->maskVague, 77);
    EXPECT_EQ(r->blendMode, 18);
    EXPECT_FLOAT_EQ(r->userFloats[0], 1.5f);
    EXPECT_FLOAT_EQ(r->userFloats[1], 4.0f);
    EXPECT_FLOAT_EQ(r->userFloats[2], 0.0f) << "a division by 0 keeps the old value";
    EXPECT_EQ(r->spriteX, 5);
    EXPECT_EQ(r->spriteY, -6);
}

TEST_F(LayerCmdTest, LoadedImageIsCutOrExtended)
{
    WriteBmp("pic.bmp", 3, 2, Gradient);
    // The 3 x 2 image keeps its place in the top left corner of the 5 x 4 layer and the new pixels
    // become opaque black. Since the width changes, pixel (0, 1) moves from index 3 to index 5, so
    // a copy in one block would fail here.
    ASSERT_EQ(Set({Str(0, "big"), Str(29, "pic.bmp"), Int(7, 1), Int(5, 5), Int(6, 4)}), 0);
    const LayerRecord* big = Rec("W0/big");
    ASSERT_EQ(big->width, 5);
    ASSERT_EQ(big->height, 4);
    for (int32_t y = 0; y < 4; y++)
        for (int32_t x = 0; x < 5; x++)
            EXPECT_EQ(PixelAt(big, x, y), x < 3 && y < 2 ? 0xFF000000u | Gradient(x, y) : 0xFF000000u) << x << "," << y;

    ASSERT_EQ(Set({Str(0, "small"), Str(29, "pic.bmp"), Int(7, 1), Int(5, 2), Int(6, 1)}), 0);
    const LayerRecord* small = Rec("W0/small");
    ASSERT_EQ(small->width, 2);
    ASSERT_EQ(small->height, 1);
    EXPECT_EQ(PixelAt(small, 1, 0), 0xFF000000u | Gradient(1, 0));
}

TEST_F(LayerCmdTest, ImageSizeErrors)
{
    WriteBmp("pic.bmp", 3, 2, Gradient);
    ASSERT_EQ(Set({Str(0, "a"), Str(29, "pic.bmp"), Int(7, 1)}), 0);
    EXPECT_EQ(Set({Str(0, "a"), Int(5, 4), Int(6, 4)}), -1);
    EXPECT_EQ(ScriptWorld::LastError(), 100244);
    ScriptWorld::ClearErrors();
    // With an image, width and height go together: a width of 4 without a height is refused, and
    // the layer keeps its width of 3.
    EXPECT_EQ(Set({Str(0, "a"), Str(29, "pic.bmp"), Int(5, 4)}), -1);
    EXPECT_EQ(ScriptWorld::LastError(), 100243);
    EXPECT_EQ(Rec("W0/a")->width, 3);
}

TEST_F(LayerCmdTest, GroupResizeClearsTheCanvas)
{
    ASSERT_EQ(Set({Str(0, "g/"), Int(5, 4), Int(6, 4), Int(7, 1)}), 0);
    LayerRecord* g = Rec("W0/g", 1);
    // A white pixel inside both the old and the new size, so content carried over would be seen. A
    // group ends up fully transparent, unlike an extended image, which gets opaque black.
    SetPixel(g, 0, 0, 0xFFFFFFFFu);
    ASSERT_EQ(Set({Str(0, "g/"), Int(5, 9), Int(6, 7)}), 0);
    EXPECT_EQ(g->width, 9);
    EXPECT_EQ(g->height, 7);
    for (int32_t y = 0; y < 7; y++)
        for (int32_t x = 0; x < 9; x++) EXPECT_EQ(PixelAt(g, x, y), 0u);
}

TEST_F(LayerCmdTest, UnchangedPositionMarksNothing)
{
    WriteBmp("pic.bmp", 2, 2, Gradient);
    ASSERT_EQ(Set({Str(0, "a"), Str(29, "pic.bmp"), Int(7, 1), Int(3, 10)}), 0);
    LayerRecord* w0 = Rec("W0", 1);
    // Both marks are cleared by hand so that what follows is due to the next call. Setting x to 10
    // again must leave them clear; moving to 11 must mark an area of the canvas.
    w0->dirtyRectValid = 0;
    w0->changed = 0;
    ASSERT_EQ(Set({Str(0, "a"), Int(3, 10)}), 0);
    EXPECT_EQ(w0->dirtyRectValid, 0);
    EXPECT_EQ(w0->changed, 0);
    ASSERT_EQ(Set({Str(0, "a"), Int(3, 11)}), 0);
    EXPECT_EQ(w0->dirtyRectValid, 1);
    EXPECT_EQ(Rec("W0/a")->x, 11);
}

TEST_F(LayerCmdTest, AlphaFromBlueBytes)
{
    WriteBmp("pic.bmp", 3, 2, Gradient);
    WriteBmp("mask.bmp", 3, 2, [](int32_t x, int32_t y) { return uint32_t(x * 40 + y * 100); });
    WriteBmp("wide.bmp", 4, 2, Gradient);
    ASSERT_EQ(Set({Str(0, "m"), Str(29, "mask.bmp"), Int(7, 1)}), 0);
    ASSERT_EQ(Set({Str(0, "w"), Str(29, "wide.bmp"), Int(7, 1)}), 0);
    ASSERT_EQ(Set({Str(0, "a"), Str(29, "pic.bmp"), Int(7, 1), Str(31, "m")}), 0);
    const LayerRecord* a = Rec("W0/a");
    EXPECT_EQ(a->hasAlpha, 1);
    // Blue of the mask becomes alpha and the layer's colour stays as it was: at (2, 1) blue 180 is
    // 0xB4 and the pixel becomes 0xB4103050.
    for (int32_t y = 0; y < 2; y++)
        for (int32_t x = 0; x < 3; x++)
            EXPECT_EQ(PixelAt(a, x, y), uint32_t(x * 40 + y * 100) << 24 | Gradient(x, y));
    // A path that names nothing is ignored; a layer of another size ends the run with a message.
    EXPECT_EQ(Set({Str(0, "a"), Str(31, "nothing")}), 0);
    EXPECT_EQ(g_quitRequested.load(), 0);
    // The other layer must match in size, because its pixels are taken one for one: "w" is 4 x 2
    // and "a" is 3 x 2.
    EXPECT_EQ(Set({Str(0, "a"), Str(31, "w")}), -1);
    EXPECT_EQ(g_quitRequested.load(), 1);
    const std::vector<HeadlessDialogRecord> boxes = HeadlessDialogs();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, HEADLESS_MESSAGE_BOX);
    // "レイヤ画像とマスクレイヤ画像のサイズが異なります。"
    EXPECT_EQ(boxes[0].text, "\xE3\x83\xAC\xE3\x82\xA4\xE3\x83\xA4\xE7\x94\xBB\xE5\x83\x8F\xE3\x81\xA8"
                             "\xE3\x83\x9E\xE3\x82\xB9\xE3\x82\xAF\xE3\x83\xAC\xE3\x82\xA4\xE3\x83\xA4"
                             "\xE7\x94\xBB\xE5\x83\x8F\xE3\x81\xAE\xE3\x82\xB5\xE3\x82\xA4\xE3\x82\xBA"
                             "\xE3\x81\x8C\xE7\x95\xB0\xE3\x81\xAA\xE3\x82\x8A\xE3\x81\xBE\xE3\x81\x99"
                             "\xE3\x80\x82");
}

TEST_F(LayerCmdTest, LayerTexts)
{
    WriteBmp("pic.bmp", 2, 2, Gradient);
    ASSERT_EQ(Set({Str(0, "a"), Str(29, "pic.bmp"), Int(7, 1), Str(34, "W0/m"), Str(26, "note")}), 0);
    LayerRecord* r = Rec("W0/a");
    EXPECT_STREQ(r->maskName.get(), "W0/m");
    EXPECT_STREQ(r->attrText.get(), "note");

    // A mask name that would not fit is refused whole; an attribute text is cut at 260 bytes.
    EXPECT_EQ(Set({Str(0, "a"), Str(34, std::string(261, 'm'))}), -1);
    EXPECT_EQ(ScriptWorld::LastError(), 900090);
    EXPECT_STREQ(r->maskName.get(), "W0/m");
    ScriptWorld::ClearErrors();
    ASSERT_EQ(Set({Str(0, "a"), Str(34, std::string(260, 'm')), Str(26, std::string(300, 't'))}), 0);
    EXPECT_EQ(std::strlen(r->maskName.get()), 260u);
    EXPECT_EQ(std::string(r->attrText.get()), std::string(260, 't'));
    // The cut never leaves half of a double-byte character: 259 bytes and a lead byte at 259.
    std::string mixed = std::string(259, 'x') + "\x82\xA0" + "y";
    // Here 262 bytes are given. A cut at 260 would end on the lead byte 0x82 at index 259, so that
    // byte is dropped too and 259 remain.
    ASSERT_EQ(Set({Str(0, "a"), Str(26, mixed)}), 0);
    EXPECT_EQ(std::string(r->attrText.get()), std::string(259, 'x'));
}

TEST_F(LayerCmdTest, FailedLoadEndsTheRun)
{
    // The signature is there, but the file ends after four bytes. An existing file that cannot be
    // decoded is an error, while pic.bmp, which this test never writes, merely yields a 1 x 1
    // layer.
    folder.Write("bad.bmp", Bytes{'B', 'M', 1, 2});
    ASSERT_EQ(Set({Str(0, "a"), Str(29, "pic.bmp"), Int(7, 1)}), 0) << "a missing image gives a 1 x 1 layer";
    EXPECT_EQ(Rec("W0/a")->width, 1);
    EXPECT_EQ(Set({Str(0, "a"), Str(29, "bad.bmp")}), -1);
    EXPECT_EQ(g_quitRequested.load(), 1);
}

TEST_F(LayerCmdTest, CaptureWithoutDeviceLeavesTheLayer)
{
    WriteBmp("pic.bmp", 2, 2, Gradient);
    ASSERT_EQ(Set({Str(0, "a"), Str(29, "pic.bmp"), Int(7, 1)}), 0);
    ASSERT_EQ(Set({Str(0, "a"), Int(13, 1)}), 0);
    EXPECT_EQ(PixelAt(Rec("W0/a"), 1, 1), 0xFF000000u | Gradient(1, 1));
}

}  // namespace

// Memory running out for a group's canvas or an image the command resizes: 104030 reported at the
// instruction's script file and line, with an empty file name; the old pixels stay.
TEST_F(LayerCmdTest, AResizeWithoutMemoryIsReportedAtTheInstruction)
{
    WriteBmp("p.bmp", 4, 3, [](int32_t x, int32_t y) { return uint32_t(x * 0x10 + y); });
    ASSERT_EQ(Set({Str(0, "g/"), Int(5, 8), Int(6, 8), Int(7, 1)}), 0);
    ASSERT_EQ(Set({Str(0, "img"), Str(29, "p.bmp"), Int(7, 1)}), 0);
    SetReportLocationSource([](const char** file, int32_t* line) {
        *file = "scene.txt";
        *line = 12;
        return true;
    });
    // Refuses by width, so the 8 x 8 group and the 4 x 3 image are created normally, and the image
    // in the second row still loads; what fails is the step to 16.
    SetLayerPixelsAllocRefusal([](int32_t width, int32_t) { return width == 16; });
    const struct {
        const char* name;
        std::vector<ArgDef> args;
        const char* resolved;
        int32_t kind;
    } rows[] = {
        {"a group's width", {Str(0, "g/"), Int(5, 16)}, "W0/g", 1},
        {"an image loaded and resized", {Str(0, "img"), Str(29, "p.bmp"), Int(5, 16), Int(6, 16)}, "W0/img", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptWorld::ClearErrors();
        // Reset so that the second row cannot pass on the file name left by the first.
        g_errorFile = nullptr;
        EXPECT_EQ(Set(row.args), -1);
        EXPECT_STREQ(g_errorFile, "scene.txt");
        EXPECT_EQ(g_errorLine, 12);
        const std::string text = "メモリ不足のため[]ファイルを\n読み込めませんでした。";  // 104030's own text
        const std::string message = g_errorMessageText;
        // Also keeps the subtraction below from wrapping round: the message must hold something in
        // front of the text, namely the script location.
        ASSERT_GT(message.size(), text.size());
        EXPECT_EQ(message.substr(message.size() - text.size()), text);
        EXPECT_NE(message.find("scene.txt"), std::string::npos) << message;
        const ObjectNode* node = Find(row.resolved, row.kind);
        ASSERT_NE(node, nullptr);
        EXPECT_NE(static_cast<const LayerRecord*>(node->payload)->pixels.get(), nullptr);
    }
    // Both hooks are global and outlive the fixture; left in place, they would refuse 16-wide
    // layers and report scene.txt in later tests.
    SetLayerPixelsAllocRefusal(nullptr);
    SetReportLocationSource(CurrentScriptLocation);
}
