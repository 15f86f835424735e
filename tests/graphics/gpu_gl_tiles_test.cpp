// Tiles on the OpenGL device: drawn at whole pixels and 1:1 they equal their image, padding included;
// the mode table's formulas (within 1 per channel: the stages compute in floating point and hand
// 8-bit values to blending); mip levels against a box reference (within 1 per halving: each may
// floor); a tile of a remade device is stale; the capture of the presented screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/config.h"
#include "core/object_tree.h"
#include "graphics/gpu_tiles.h"
#include "graphics/layer_commands.h"
#include "tests/graphics/gpu_gl_test_support.h"

namespace {

class GlTilesTest : public GlDeviceFixture {
protected:
    void Tiles(const std::vector<uint8_t>& image, int w, int h, int32_t limit = 0, uint8_t selector = 0)
    {
        source_.width = w;
        source_.height = h;
        source_.pixels.reset(static_cast<uint8_t*>(std::calloc(size_t(PixelBufferBytes(w, h)), 1)));
        std::memcpy(source_.pixels.get(), image.data(), image.size());
        tiles_.width = w;
        tiles_.height = h;
        g_pasteParams = {w, h, 0, 0, selector, limit, limit, &source_, &tiles_};
        ASSERT_EQ(UploadTextureTiles(), 0);
        tiles_.opacity = 256;
        tiles_.drawParam[0] = 0;
        tiles_.drawParam[1] = 0;
        tiles_.drawParam[2] = 10000;
        tiles_.drawParam[3] = 10000;
    }
    // A target of w x h holding `background`, as the current render target.
    GpuHandle Target(int w, int h, const std::vector<uint8_t>& background)
    {
        GpuHandle target = Gpu().createRenderTarget(g_d3dDevice, w, h, GPU_FORMAT_A8R8G8B8);
        EXPECT_EQ(Gpu().setRenderTarget(g_d3dDevice, 0, target), 0);
        GpuHandle t = UploadTexture(w, h, background);
        Gpu().beginScene(g_d3dDevice);
        Gpu().setTexture(g_d3dDevice, 0, t);
        CopyStates();
        DrawQuad(-0.5f, -0.5f, float(w) - 0.5f, float(h) - 0.5f);
        Gpu().endScene(g_d3dDevice);
        Gpu().release(t);
        return target;
    }
    int DrawTiles(int mode, int flag = 1)
    {
        Gpu().beginScene(g_d3dDevice);
        int r = DrawTiledTextureObject(&tiles_, flag, mode);
        Gpu().endScene(g_d3dDevice);
        return r;
    }
    void TearDown() override
    {
        ReleaseTileTextures(&tiles_);
        GlDeviceFixture::TearDown();
    }
    LayerRecord source_, tiles_;
};

TEST_F(GlTilesTest, TilesAtWholePixelsEqualTheirImagePaddingDrawn)
{
    OpenDevice(64, 64, 64, 64, 2);
    // 40 x 20 with tiles of at most 16: 3 x 2 tiles of 16 x 16, the last column and row padded.
    std::vector<uint8_t> image = RandomPixels(40, 20, 11);
    Tiles(image, 40, 20, 16);
    ASSERT_EQ(tiles_.tilesX, 3);
    tiles_.drawParam[0] = 300;  // at (3, 5)
    tiles_.drawParam[1] = 500;
    GpuHandle target = Target(64, 64, std::vector<uint8_t>(64 * 64 * 4, 0));
    // Lighten at full opacity over black writes the texels themselves, alpha too.
    ASSERT_EQ(DrawTiles(6), 0);
    std::vector<uint8_t> got = Read(target, 64, 64);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            int ix = x - 3, iy = y - 5;
            uint32_t want = 0;
            if (ix >= 0 && iy >= 0 && ix < 48 && iy < 32) want = 0x00808080u;
            if (ix >= 0 && iy >= 0 && ix < 40 && iy < 20) std::memcpy(&want, &image[(size_t(iy) * 40 + ix) * 4], 4);
            uint32_t v;
            std::memcpy(&v, &got[(size_t(y) * 64 + x) * 4], 4);
            ASSERT_EQ(v, want) << "at (" << x << ", " << y << ")";
        }
}

// The source a mode's stages hand to blending (channels 0..2 colour, 3 alpha; values 0..1): texel s,
// opacity o as the vertex colour and the factor, auxiliary textures white (3) and black (5).
void ModeSource(int mode, const double s[4], double o, double src[4])
{
    for (int c = 0; c < 4; c++) src[c] = s[c] * o;
    if (mode == 0 || mode == 1)
        for (int c = 0; c < 3; c++) src[c] = s[c];
    if (mode == 3) {
        src[3] = s[3];
        for (int c = 0; c < 3; c++) src[c] = s[c] * o * s[3] + (1 - s[3]);
    }
    if (mode == 5)
        for (int c = 0; c < 3; c++) src[c] = s[c] * o * src[3];
    if (mode == 7)
        for (int c = 0; c < 3; c++) src[c] = s[c] * o * src[3] + (1 - src[3]);
}

// The destination after one mode, channel c. The source reaches blending as 8-bit values, as the
// framebuffer's blending takes it.
double ModeReference(int mode, const double s[4], const double d[4], double o, int c)
{
    double src[4];
    ModeSource(mode, s, o, src);
    for (double& v : src) v = std::round(v * 255.0) / 255.0;
    double sc = src[c], sa = src[3], dc = d[c];
    switch (mode) {
    case 0: return sc * sa + dc * (1 - sa);
    case 1: return std::min(1.0, sc * sa + dc);
    case 2: return std::max(0.0, dc * (1 - sc));
    case 3: return dc * sc;
    case 5: return std::min(1.0, sc * (1 - dc) + dc);
    case 6: return std::max(sc, dc);
    case 7: return std::min(sc, dc);
    case 9: return std::min(1.0, sc * (1 - dc) + dc * (1 - sc));
    }
    return 0;
}

TEST_F(GlTilesTest, TheModeTableFollowsItsFormulas)
{
    OpenDevice(32, 32, 32, 32, 2);
    const int w = 32, h = 16;
    std::vector<uint8_t> image = RandomPixels(w, h, 21), background = RandomPixels(w, h, 22);
    Tiles(image, w, h);
    for (int mode : {0, 1, 2, 3, 5, 6, 7, 9}) {
        for (int opacity : {255, 128, 37}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " opacity " + std::to_string(opacity));
            tiles_.opacity = int16_t(opacity);
            GpuHandle target = Target(w, h, background);
            ASSERT_EQ(DrawTiles(mode), 0);
            std::vector<uint8_t> got = Read(target, w, h);
            int bad = 0;
            for (size_t i = 0; i < size_t(w) * h && bad < 5; i++) {
                double s[4], d[4];
                for (int c = 0; c < 4; c++) {
                    s[c] = image[i * 4 + c] / 255.0;
                    d[c] = background[i * 4 + c] / 255.0;
                }
                for (int c = 0; c < 4; c++) {
                    double want = ModeReference(mode, s, d, opacity / 255.0, c) * 255.0;
                    if (std::fabs(got[i * 4 + c] - want) > 1.0 && bad++ < 5)
                        ADD_FAILURE() << "pixel " << i << " channel " << c << ": " << int(got[i * 4 + c]) << " for " << want;
                }
            }
            Gpu().setRenderTarget(g_d3dDevice, 0, g_backBufferSurface);
            Gpu().release(target);
        }
    }
}

TEST_F(GlTilesTest, MipLevelsFollowTheSelectorAndTheBoxFilter)
{
    g_mipmapTileTextures = 1;
    g_gpuMinFilter = 0;  // point: each drawn pixel takes one texel of the level
    OpenDevice(64, 64, 64, 64, 2);
    std::vector<uint8_t> image = RandomPixels(32, 32, 31);
    // The box reference: level k is the mean of 2^k x 2^k blocks, by halving steps.
    std::vector<std::vector<double>> levels{std::vector<double>(image.begin(), image.end())};
    for (int k = 1; k < 4; k++) {
        int side = 32 >> k;
        std::vector<double> next(size_t(side) * side * 4);
        const std::vector<double>& prev = levels.back();
        for (int y = 0; y < side; y++)
            for (int x = 0; x < side; x++)
                for (int c = 0; c < 4; c++) {
                    auto at = [&](int px, int py) { return prev[(size_t(py) * side * 2 + px) * 4 + c]; };
                    next[(size_t(y) * side + x) * 4 + c] = (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) +
                                                            at(2 * x + 1, 2 * y + 1)) / 4;
                }
        levels.push_back(next);
    }
    struct Case {
        uint8_t selector;
        int levelCount;
    } cases[] = {{0, 2}, {1, 4}, {7, 4}, {8, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.selector));
        Tiles(image, 32, 32, 0, c.selector);
        for (int k = 1; k < 4; k++) {
            int side = 32 >> k;
            int shown = std::min(k, c.levelCount - 1);  // a level past the last samples the last
            tiles_.drawParam[2] = tiles_.drawParam[3] = 10000 >> k;
            GpuHandle target = Target(64, 64, std::vector<uint8_t>(64 * 64 * 4, 0));
            ASSERT_EQ(DrawTiles(6), 0);
            std::vector<uint8_t> got = Read(target, 64, 64);
            int step = 1 << (k - shown), levelSide = 32 >> shown;
            for (int y = 0; y < side; y++)
                for (int x = 0; x < side; x++)
                    for (int ch = 0; ch < 4; ch++) {
                        // Nearest texel of the level at the pixel's centre; each halving may floor.
                        size_t tx = size_t(x * step + step / 2), ty = size_t(y * step + step / 2);
                        double want = levels[size_t(shown)][(ty * size_t(levelSide) + tx) * 4 + ch];
                        ASSERT_NEAR(got[(size_t(y) * 64 + x) * 4 + ch], want, double(shown))
                            << "level " << k << " at (" << x << ", " << y << ")";
                    }
            Gpu().setRenderTarget(g_d3dDevice, 0, g_backBufferSurface);
            Gpu().release(target);
        }
    }
}

TEST_F(GlTilesTest, ATileOfARemadeDeviceIsStale)
{
    OpenDevice(32, 32, 32, 32, 2);
    Tiles(RandomPixels(16, 16, 41), 16, 16);
    ASSERT_EQ(RecreateDirect3D(), 0);
    EXPECT_EQ(DrawTiles(0), -1);
    ReleaseTileTextures(&tiles_);  // the dead handles are ignored
    EXPECT_EQ(tiles_.tileTextures[0], 0u);
}

TEST_F(GlTilesTest, TheCaptureTakesTheLastPresentedScreenOpaque)
{
    for (int level : {2, 3}) {
        SCOPED_TRACE(level);
        OpenDevice(40, 30, 64, 32, level);
        ObjectNode node;
        LayerRecord target;
        target.width = 80;  // larger than the screen: its old area is marked first
        target.height = 50;
        target.pixels.reset(static_cast<uint8_t*>(std::calloc(size_t(PixelBufferBytes(80, 50)), 1)));
        node.payload = &target;
        ASSERT_EQ(CaptureScreenToLayer(&node), 0);  // nothing presented yet: unchanged
        EXPECT_EQ(target.width, 80);
        std::vector<uint8_t> frame = RandomPixels(40, 30, uint32_t(level));
        std::memcpy(layer_.pixels.get(), frame.data(), frame.size());
        ASSERT_EQ(PresentFrameGpu(layer_.pixels.get(), 40, 30), 0);
        ASSERT_EQ(CaptureScreenToLayer(&node), 0);
        ASSERT_EQ(target.width, 40);
        ASSERT_EQ(target.height, 30);
        HeadlessFrame shown = Frame();
        for (int y = 0; y < 30; y++)
            for (int x = 0; x < 40; x++) {
                const uint8_t* p = target.pixels.get() + (size_t(y) * 40 + x) * 4;
                const uint8_t* s = At(shown, x, y);
                ASSERT_TRUE(p[0] == s[0] && p[1] == s[1] && p[2] == s[2] && p[3] == 255) << "at (" << x << ", " << y << ")";
            }
        node.payload = nullptr;
        ResetDevice();
    }
}

}  // namespace
