// The tile upload against the scripted device: the grid of tile sides with its limits, the refusals of
// a 32nd tile on an axis and of more than 256 tiles, the padding with the neutral transparent value,
// pixel layers smaller and larger than the tile layer, the failure table, processor drawing, and the
// release of every tile.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/gpu_screen.h"
#include "graphics/gpu_tiles.h"
#include "tests/graphics/present_test_support.h"
#include "tests/support/fake_gpu.h"

namespace {

const char* const TEXTURE_FAILURE =
    "テクスチャを生成できませんでした。\r\nVRAM容量不足の可能性があります。\r\n\r\n※解決方法\r\n"
    "一度ゲームを終了してから[velmorin.exe]を起動して頂き、ゲーム画面の描画方法の項目を【 CPU(バイリニア) 】にセットして\r\n"
    "起動し直していただければ動作いたします。";

class GpuTilesTest : public PresentFixture {
protected:
    void SetUp() override
    {
        PresentFixture::SetUp();
        g_useGpu = 1;
        g_gpuQualityLevel = 2;
        g_textureFormat = GPU_FORMAT_A8R8G8B8;
        g_screenTextureSize[0] = 16;
        g_screenTextureSize[1] = 8;
        Open(0, 10, 6, 10, 6);
        ASSERT_EQ(InitDirect3D(), 0);
        HeadlessClearDialogs();
    }
    void TearDown() override
    {
        ReleaseTileTextures(&tiles_);
        PresentFixture::TearDown();
    }
    // A pixel layer of w x h whose pixel (x, y) is 0xFF000000 | y << 12 | x, and a tile layer of tw x th.
    void Layers(int w, int h, int tw, int th, int32_t limitX = 0, int32_t limitY = 0)
    {
        pixels_.width = w;
        pixels_.height = h;
        pixels_.pixels.reset(static_cast<uint8_t*>(std::calloc(size_t(PixelBufferBytes(w, h)), 1)));
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                uint32_t v = 0xFF000000u | uint32_t(y) << 12 | uint32_t(x);
                std::memcpy(pixels_.pixels.get() + (size_t(y) * w + x) * 4, &v, 4);
            }
        tiles_.width = tw;
        tiles_.height = th;
        tiles_.tileLimitX = limitX;
        tiles_.tileLimitY = limitY;
    }
    int Upload(float spriteX = 0, float spriteY = 0, uint8_t selector = 0)
    {
        g_pasteParams = {tiles_.width, tiles_.height, spriteX, spriteY, selector, tiles_.tileLimitX, tiles_.tileLimitY,
                         &pixels_, &tiles_};
        return UploadTextureTiles();
    }
    // Pixel (x, y) of a tile's texture.
    uint32_t TilePixel(int index, int x, int y) const
    {
        const FakeGpuObject& t = gpu_.objects.at(tiles_.tileTextures[index]);
        uint32_t v;
        std::memcpy(&v, &t.pixels[(size_t(y) * t.width + x) * 4], 4);
        return v;
    }
    FakeGpuScope fake_;
    FakeGpu& gpu_ = fake_.gpu;
    LayerRecord pixels_, tiles_;
};

TEST_F(GpuTilesTest, TheGridFollowsTheTileSidesAndLimits)
{
    struct Case {
        int w, h, limitX, limitY, tilesX, tilesY, firstW, firstH, lastW, lastH;
    } cases[] = {{1000, 600, 0, 0, 1, 1, 1024, 1024, 1024, 1024}, {1000, 600, 256, 256, 4, 3, 256, 256, 256, 128},
                 {20, 10, 0, 0, 1, 1, 32, 16, 32, 16},         {10, 10, 0, 0, 1, 1, 16, 16, 16, 16},
                 {300, 40, 0, 20, 1, 2, 512, 20, 512, 20},      {5000, 16, 0, 0, 2, 1, 4096, 16, 1024, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        Layers(c.w, c.h, c.w, c.h, c.limitX, c.limitY);
        ASSERT_EQ(Upload(), 0);
        EXPECT_EQ(tiles_.tilesX, c.tilesX);
        EXPECT_EQ(tiles_.tilesY, c.tilesY);
        EXPECT_EQ(tiles_.tileWidth[0], c.firstW);
        EXPECT_EQ(tiles_.tileHeight[0], c.firstH);
        EXPECT_EQ(tiles_.tileWidth[c.tilesX - 1], c.lastW);
        EXPECT_EQ(tiles_.tileHeight[c.tilesY - 1], c.lastH);
        EXPECT_EQ(gpu_.Live("texture"), c.tilesX * c.tilesY + 2);  // and the two auxiliary textures
        EXPECT_TRUE(HeadlessDialogs().empty());
    }
}

TEST_F(GpuTilesTest, TilesHoldTheImageAndThePaddingIsNeutral)
{
    Layers(1000, 600, 1000, 600, 256, 256);
    ASSERT_EQ(Upload(), 0);
    // The right column starts at 768: 232 columns of image; the bottom row (128 high) at 512: 88 rows.
    int corner = 2 * 4 + 3;
    EXPECT_EQ(TilePixel(corner, 0, 0), 0xFF000000u | 512u << 12 | 768u);
    EXPECT_EQ(TilePixel(corner, 231, 87), 0xFF000000u | 599u << 12 | 999u);
    EXPECT_EQ(TilePixel(corner, 232, 0), 0x00808080u);
    EXPECT_EQ(TilePixel(corner, 0, 88), 0x00808080u);
    EXPECT_EQ(TilePixel(5, 17, 3), 0xFF000000u | 259u << 12 | 273u);
}

TEST_F(GpuTilesTest, PixelLayersOfAnotherSizeAreReadInsideTheirImage)
{
    // Smaller: the tile layer's 20 x 10 is one 32 x 16 tile, of which 5 x 4 come from the image.
    Layers(5, 4, 20, 10);
    ASSERT_EQ(Upload(), 0);
    EXPECT_EQ(TilePixel(0, 4, 3), 0xFF000000u | 3u << 12 | 4u);
    EXPECT_EQ(TilePixel(0, 5, 0), 0x00808080u);
    EXPECT_EQ(TilePixel(0, 0, 4), 0x00808080u);
    // Larger: rows 30 pixels apart, as the pixel layer holds them.
    Layers(30, 20, 20, 10);
    ASSERT_EQ(Upload(), 0);
    EXPECT_EQ(TilePixel(0, 19, 9), 0xFF000000u | 9u << 12 | 19u);
    EXPECT_EQ(TilePixel(0, 20, 9), 0x00808080u);
}

TEST_F(GpuTilesTest, TooManyTilesAreRefusedBeforeAnyTexture)
{
    struct Case {
        int w, h, limit;
        std::string text;
    } cases[] = {{512, 16, 16, "TXNUM Overflow Error."},  // 32 tiles across cover it exactly
                 {16, 520, 16, "TYNUM Overflow Error. SX = 16, SY = 520, mRest = 8"},
                 {272, 272, 16, "TXNUM Overflow Error."}};  // 17 x 17 tiles: more than 256
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        HeadlessClearDialogs();
        Layers(c.w, c.h, c.w, c.h, c.limit, c.limit);
        int before = gpu_.Count("createTexture");
        EXPECT_EQ(Upload(), -1);
        EXPECT_EQ(gpu_.Count("createTexture"), before);
        std::vector<HeadlessDialogRecord> boxes = HeadlessDialogs();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].rawText, c.text);
    }
}

TEST_F(GpuTilesTest, TheFailureTable)
{
    struct Case {
        const char* call;
        int result;
        const char* text;
        int liveTiles;
    } cases[] = {{"createTexture", -1, TEXTURE_FAILURE, 0},
                 {"createSurface", 0, "オフスクリーンサーフェスを生成できませんでした。", 4},
                 {"lockSurface", 0, "サーフェス転送失敗。", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        HeadlessClearDialogs();
        Layers(40, 40, 40, 40, 32, 32);
        gpu_.Fail(c.call, 3);
        int before = gpu_.Count("updateSurface");
        EXPECT_EQ(Upload(), c.result);
        EXPECT_EQ(gpu_.Live("texture") - 2, c.liveTiles);
        if (c.result == 0) {
            EXPECT_EQ(gpu_.Count("updateSurface") - before, 1);  // the fourth tile's level
        }
        std::vector<HeadlessDialogRecord> boxes = HeadlessDialogs();
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes[0].rawText, c.text);
        gpu_.failures.clear();
    }
}

TEST_F(GpuTilesTest, ProcessorDrawingReleasesTheOldTilesAndBuildsNone)
{
    Layers(40, 40, 40, 40);
    ASSERT_EQ(Upload(), 0);
    ASSERT_NE(tiles_.tileTextures[0], 0u);
    ReleaseDirect3D();
    EXPECT_EQ(Upload(), 0);
    EXPECT_EQ(tiles_.tileTextures[0], 0u);
    EXPECT_EQ(gpu_.Live("texture"), 0);
    EXPECT_TRUE(HeadlessDialogs().empty());
}

TEST_F(GpuTilesTest, FreeingReleasesEveryTileAndTheRecordKeepsThePaste)
{
    Layers(100, 60, 100, 60, 32, 32);
    ASSERT_EQ(Upload(5.75f, -3.5f, 9), 0);
    EXPECT_EQ(tiles_.spriteX, 5);
    EXPECT_EQ(tiles_.spriteY, -3);
    EXPECT_EQ(tiles_.mipSelector, 9);
    EXPECT_EQ(gpu_.Live("texture"), 4 * 2 + 2);
    ReleaseTileTextures(&tiles_);
    EXPECT_EQ(gpu_.Live("texture"), 2);
    for (GpuHandle t : tiles_.tileTextures) EXPECT_EQ(t, 0u);
}

}  // namespace
