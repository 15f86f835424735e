// Shared set-up of the JPEG-set tests: the layer-command world (layer tree, window 0, game folder) with
// the three JPEG-set commands defined, error texts naming their codes (the file-name ones with their
// argument), members made with BuildJpeg and the expected pixels from a reference decode of their own.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/jpeg_set.h"
#include "layer_cmd_test_support.h"
#include "tests/support/error_checks.h"
#include "tests/support/jpeg_set_writer.h"

struct JpegSetTest : LayerCmdTest {
    void SetUp() override
    {
        LayerCmdTest::SetUp();
        g_reportMissingObject[SLOT_LAYER_SET] = 0;
        for (uint8_t slot : {SLOT_JPEG_SET_SHOW, SLOT_JPEG_SET_RELEASE, SLOT_JPEG_SET_QUERY}) {
            const CommandDef& def = CanonicalCommandTable()[slot];
            world.DefineCommand(slot, def.name, def.params);
        }
        UseErrorTexts({
            {100230, "#100230 [%s]"}, {101250, "#101250 %s [%s]"}, {104010, "#104010 [%s]"},
            {104030, "#104030 [%s]"}, {100091, "#100091 [%s]"},    {101140, "#101140"},
            {100010, "#100010"},      {900090, "#900090"},         {104060, "#104060"},
            {100242, "#100242"},
        });
    }
    void TearDown() override
    {
        ReleaseJpegSet();
        LayerCmdTest::TearDown();
    }

    // An image layer "W0/<name>" with a new record (1 x 1 without pixels); with w > 0 it gets an image of
    // w x h filled with `fill`.
    ObjectNode* MakeLayer(const std::string& name, int32_t w = 0, int32_t h = 0, uint32_t fill = 0x11223344u)
    {
        ObjectNode* node = CreateNode(g_treeRoots[TREE_LAYERS], ("W0/" + name).c_str(), 1, 0);
        EXPECT_NE(node, nullptr) << name;
        if (node) {
            EXPECT_EQ(AllocLayerRecord(node), 0);
        }
        if (node && w > 0) {
            LayerRecord* r = RecordOfNode(node);
            EXPECT_NE(AllocLayerPixels(r->pixels, w, h, nullptr), nullptr);
            r->width = w;
            r->height = h;
            for (int32_t y = 0; y < h; y++)
                for (int32_t x = 0; x < w; x++) SetPixel(r, x, y, fill);
        }
        return node;
    }
    static LayerRecord* RecordOfNode(ObjectNode* node) { return static_cast<LayerRecord*>(node->payload); }
    // The last report's text ends with the built-in text of 104010 for the file (Shift-JIS).
    static bool LastReportedUnreadable(const std::string& file)
    {
        const std::string text = g_errorMessageText, want = "[" + file + "]ファイルを\n読み込めませんでした。";
        return text.size() >= want.size() && text.compare(text.size() - want.size(), want.size(), want) == 0;
    }
    // The last report's text from its code on (after any location prefix).
    static std::string LastMessage()
    {
        const char* mark = std::strrchr(g_errorMessageText, '#');
        return mark ? mark : "";
    }
};

// A picture-like test image: smooth gradients with a little texture, `components` 1, 3 or 4 bytes a pixel.
inline Bytes TestSamples(uint32_t w, uint32_t h, int components, int seed)
{
    Bytes data;
    for (uint32_t y = 0; y < h; y++)
        for (uint32_t x = 0; x < w; x++)
            for (int c = 0; c < components; c++)
                data.push_back(uint8_t((x * (3 + c) + y * (5 + seed) + uint32_t(seed) * 40 + (x ^ y) % 7) & 0xFF));
    return data;
}

inline Bytes TestJpeg(uint32_t w, uint32_t h, int components, int seed, bool progressive = false)
{
    return BuildJpeg(w, h, components, TestSamples(w, h, components, seed), 90, progressive);
}

// The B, G, R, A pixels the engine shows for a colour stream decoded alone: RGB and grey as they are,
// other component counts as grey from the first component; all opaque.
inline std::vector<uint32_t> ExpectedColourPixels(const JpegReference& ref)
{
    std::vector<uint32_t> out;
    for (size_t i = 0; i < size_t(ref.width) * ref.height; i++) {
        const uint8_t* s = ref.samples.data() + i * size_t(ref.components);
        const uint32_t r = s[0], g = ref.components == 3 ? s[1] : s[0], b = ref.components == 3 ? s[2] : s[0];
        out.push_back(0xFF000000u | r << 16 | g << 8 | b);
    }
    return out;
}

inline std::vector<uint32_t> LayerPixels(const LayerRecord* r)
{
    std::vector<uint32_t> out(size_t(r->width) * size_t(r->height));
    if (r->pixels) std::memcpy(out.data(), r->pixels.get(), out.size() * 4);
    return out;
}
