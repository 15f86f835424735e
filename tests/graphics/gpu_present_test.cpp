// The GPU path against a scripted device: start-up of the device with its states, layout and effect,
// the failure table with its boxes and results, the present of a frame, the reset cycle, the movie
// case, the release order, and the fall-back to processor drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/startup.h"
#include "shell/process_shell.h"
#include "graphics/gpu_screen.h"
#include "graphics/presentation.h"
#include "core/movie_state.h"
#include "tests/graphics/present_test_support.h"
#include "tests/support/fake_gpu.h"

namespace {

// Null and "" are different captions here: null expects a box shown with no caption at all, "" a
// box with an empty one.
const char* const NO_CAPTION = nullptr;
const char* const ERROR_CAPTION = "\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC";  // エラー, as UTF-8

// Every test gets the fixture's window and layer plus a scripted device. The fake records calls as
// text, keeps texture contents and counts live objects, so a test can check order, pixels and
// leaks without real hardware.
class GpuPresentTest : public PresentFixture {
protected:
    // The texture (16 x 8) is larger than the 10 x 6 game on both axes, so a mix-up of the two
    // sizes shows in the expected numbers.
    void SetUp() override
    {
        PresentFixture::SetUp();
        ChooseGpuDrawing(3);
        g_screenTextureSize[0] = 16;
        g_screenTextureSize[1] = 8;
        Open(0, 10, 6, 10, 6);
    }
    // One box as shown: caption (NULL for none) and the Shift-JIS text.
    static void ExpectBox(const HeadlessDialogRecord& box, const char* caption, const std::string& text)
    {
        // Presence is compared apart from the text, because a box without a caption and one with
        // an empty caption must not pass for each other.
        EXPECT_EQ(box.hasCaption, caption != nullptr);
        // The guard is needed: comparing a std::string with a null pointer is undefined.
        if (caption) { EXPECT_EQ(box.caption, caption); }
        EXPECT_EQ(box.rawText, text);
    }
    // Copies from the start of the layer with no row step, so it is right only when w is the
    // layer's full width. For 10 x 6 that is 240 bytes.
    std::vector<uint8_t> FrameRows(int w, int h) const
    {
        return std::vector<uint8_t>(layer_.pixels.get(), layer_.pixels.get() + size_t(w) * size_t(h) * 4);
    }
    // The top-left w x h of a texture of g_screenTextureSize.
    static std::vector<uint8_t> TextureCorner(const std::vector<uint8_t>& texture, int w, int h)
    {
        std::vector<uint8_t> out;
        for (int y = 0; y < h; y++) {
            // Rows are stepped by the texture's width, not by w: with a 16 wide texture row 1
            // starts at byte 64, and w = 10 takes 40 bytes from it. The result is packed, so it
            // compares directly with FrameRows.
            auto row = texture.begin() + ptrdiff_t(y) * g_screenTextureSize[0] * 4;
            out.insert(out.end(), row, row + ptrdiff_t(w) * 4);
        }
        return out;
    }
    // Must stay declared before gpu_, which binds to a member of it; members are initialised in
    // declaration order.
    FakeGpuScope fake_;
    FakeGpu& gpu_ = fake_.gpu;
};

TEST_F(GpuPresentTest, InitMakesTheDeviceWithItsStatesLayoutAndEffect)
{
    // The quality level chooses the vertex format and whether there is an effect: levels 3 and 2
    // have one, level 1 draws without.
    struct Case {
        int32_t level;
        int64_t vertexFormat;
        bool effect;
    } cases[] = {{3, 0x844, true}, {2, 0x444, true}, {1, 0x144, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Each level starts with no device and an empty call list, so a call recorded for one
        // level cannot satisfy the checks of the next.
        ReleaseDirect3D();
        gpu_.calls.clear();
        // The caps are otherwise read once a run, so the flag is set again to put every level
        // through the same start-up.
        g_deviceCapsPending = 1;
        g_gpuQualityLevel = c.level;
        ASSERT_EQ(InitDirect3D(), 0);
        EXPECT_TRUE(gpu_.Called("createDevice 0 " + std::to_string(record_.hwnd) + " 66"));
        EXPECT_TRUE(gpu_.Called("setVertexFormat " + std::to_string(c.vertexFormat)));
        EXPECT_TRUE(gpu_.Called("createVertexLayout 10"));
        // Level 3 takes binary 0 and level 2 binary 1. For level 1 the index would be 2, so the
        // size is given as 0 without reading the table, and the call is expected to be absent.
        EXPECT_EQ(gpu_.Called("createEffect " + std::to_string(c.level >= 2 ? g_screenEffectBinaries[3 - c.level].size : 0) + " 2"),
                  c.effect);
        EXPECT_EQ(g_screenEffect != 0, c.effect);
        EXPECT_NE(g_backBufferSurface, 0u);
    }
    // These are the parameters of the last device made, the one for level 1.
    const GpuPresentParams& p = gpu_.deviceParams.back();
    EXPECT_EQ(p.windowed, 1);
    EXPECT_EQ(p.swapEffect, 3);
    EXPECT_EQ(p.presentInterval, 0x80000000u);
    EXPECT_EQ(p.backBufferFormat, GPU_FORMAT_A8R8G8B8);
    EXPECT_EQ(p.backBufferWidth, g_monitorSize[0]) << "in a window the back buffer covers the monitor";
    EXPECT_EQ(p.backBufferHeight, g_monitorSize[1]);
    EXPECT_EQ(g_maxTextureSize[0], 4096);
    // Linear magnification and minification and a point mip filter on stages 0 to 2, clamping on 0 and 1.
    for (int stage = 0; stage < 3; stage++) {
        std::string s = "setSamplerState " + std::to_string(stage) + " ";
        EXPECT_TRUE(gpu_.Called(s + std::to_string(GPU_SAMP_MAG_FILTER) + " 2"));
        EXPECT_TRUE(gpu_.Called(s + std::to_string(GPU_SAMP_MIP_FILTER) + " 1"));
        // Asked for stage 2 as well, with the opposite answer: clamping set there would fail the
        // test.
        EXPECT_EQ(gpu_.Called(s + std::to_string(GPU_SAMP_ADDRESS_U) + " 3"), stage < 2);
    }
    EXPECT_TRUE(gpu_.Called("setRenderState " + std::to_string(GPU_RS_ALPHA_BLEND) + " 1"));
    EXPECT_TRUE(gpu_.Called("setRenderState " + std::to_string(GPU_RS_CULL_MODE) + " 1"));
    EXPECT_TRUE(HeadlessDialogs().empty());
}

TEST_F(GpuPresentTest, DeviceCreationTriesTheFlagsInOrder)
{
    // With a count, Fail lets the call succeed again afterwards: two attempts fail and the third,
    // with flags 34, gives the device.
    gpu_.Fail("createDevice", 2);
    ASSERT_EQ(InitDirect3D(), 0);
    EXPECT_EQ(gpu_.Count("createDevice"), 3);
    EXPECT_TRUE(gpu_.Called("createDevice 0 " + std::to_string(record_.hwnd) + " 34"));
    ReleaseDirect3D();
    gpu_.calls.clear();
    // With this set the first attempt already uses 130 instead of 66, and since it succeeds no
    // other flags are tried.
    g_skipHardwareVertexProcessing = 1;
    ASSERT_EQ(InitDirect3D(), 0);
    EXPECT_EQ(gpu_.Count("createDevice"), 1);
    EXPECT_TRUE(gpu_.Called("createDevice 0 " + std::to_string(record_.hwnd) + " 130"));
}

TEST_F(GpuPresentTest, InitFailuresShowTheirBoxAndGiveOne)
{
    // Rows follow the order of start-up. A failure up to device creation gives the context back; a
    // failure of the layout or the effect leaves it in g_direct3D, for ReleaseDirect3D to clean
    // up.
    struct Case {
        const char* failing;
        const char* caption;
        std::string text;
        bool contextKept;
    } cases[] = {
        {"createContext", NO_CAPTION, "[DX]オブジェクトを生成できませんでした。", false},
        {"getDisplayMode", NO_CAPTION, "[DX]現在のディスプレイモードを取得できませんでした。(DispNo.0)", false},
        {"createDevice", NO_CAPTION, "[Direct3Dエラー]頂点処理ソフトウェアエミュレーションに失敗しました。", false},
        {"createVertexLayout", "", "CreateVertexDeclaration エラー.", true},
        {"createEffect", "", "[エラー] Shader Init Error.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        // Needed between rows because the layout and effect failures leave a context behind, which
        // would upset the next row's live count.
        ReleaseDirect3D();
        HeadlessClearDialogs();
        gpu_.failures.clear();
        // Without a count the failure lasts, so createDevice fails for every set of flags and only
        // the box after the last attempt appears.
        gpu_.Fail(c.failing);
        EXPECT_EQ(InitDirect3D(), 1);
        std::vector<HeadlessDialogRecord> boxes = HeadlessDialogs();
        ASSERT_EQ(boxes.size(), 1u);
        ExpectBox(boxes[0], c.caption, c.text);
        EXPECT_EQ(g_direct3D != 0, c.contextKept);
        // The fake's own count backs up the handle: a handle set to 0 without a release would pass
        // the line above but not this one.
        EXPECT_EQ(gpu_.Live("context"), c.contextKept ? 1 : 0);
    }
}

TEST_F(GpuPresentTest, PixelShaderBelow2IsRefusedOnceARun)
{
    // The low two bytes are the major and minor version: 0x0104 is 1.4, below the required 2.0.
    gpu_.caps.pixelShaderVersion = 0xFFFF0104u;
    EXPECT_EQ(InitDirect3D(), 1);
    std::vector<HeadlessDialogRecord> boxes = HeadlessDialogs();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "\xE7\x92\xB0\xE5\xA2\x83\xE3\x83\x81\xE3\x82\xA7\xE3\x83\x83\xE3\x82\xAF");  // 環境チェック
    // Searching backwards from position 0 can match only at the start, so this tests a prefix and
    // leaves the rest of the text open.
    EXPECT_EQ(boxes[0].rawText.rfind("ビデオカードにピクセルシェーダ 2.0以降 が実装されていません。\r\n", 0), 0u);
    // A device made again is not checked again.
    ReleaseDirect3D();
    // The caps still say 1.4, yet start-up succeeds, because the version test ran in the first
    // attempt; getCaps is counted once over both.
    EXPECT_EQ(InitDirect3D(), 0);
    EXPECT_EQ(gpu_.Count("getCaps"), 1);
}

TEST_F(GpuPresentTest, PresentUploadsTheFrameAndDrawsOneQuad)
{
    ASSERT_EQ(InitDirect3D(), 0);
    ASSERT_EQ(PresentFrameGpu(layer_.pixels.get(), layer_.width, layer_.height), 0);
    // Texture and upload surface take the size of g_screenTextureSize, not the game's 10 x 6. The
    // frame is written into the surface's top-left corner and copied to the texture from there.
    EXPECT_TRUE(gpu_.Called("createTexture 16 8 1 0 21 0"));
    EXPECT_TRUE(gpu_.Called("createSurface 16 8 21 2"));
    ASSERT_NE(gpu_.Pixels(g_screenTexture), nullptr);
    EXPECT_EQ(TextureCorner(*gpu_.Pixels(g_screenTexture), 10, 6), FrameRows(10, 6));
    ASSERT_EQ(gpu_.draws.size(), 1u);
    const FakeGpuDraw& d = gpu_.draws[0];
    EXPECT_EQ(d.primitives, 2);
    EXPECT_EQ(d.stride, 84);
    EXPECT_EQ(d.texture, g_screenTexture);
    EXPECT_EQ(d.effectValues.at("OV_TexSize"), (std::vector<float>{16, 8}));
    // Effect values are measured against the texture, not the game: 2 / 16 = 0.125, where the
    // game's width would give 0.2.
    EXPECT_EQ(d.effectValues.at("OV_TexDiffU"), (std::vector<float>{2.0f / 16, 0}));
    // In a window the quad shows the whole texture at game scale: 16 x 8 here, from (0, 0).
    EXPECT_EQ(d.vertices[1].x, 16.0f);
    EXPECT_EQ(d.vertices[1].y, 8.0f);
    EXPECT_TRUE(gpu_.Called("clear " + std::to_string(0xFF000000u)));
    EXPECT_EQ(gpu_.presents, 1);
    // The back buffer covers the monitor in a window, so only the game's 10 x 6 part of it is
    // presented.
    EXPECT_FALSE(gpu_.lastPresentWhole);
    EXPECT_EQ(gpu_.lastPresentSource.right, 10);
    EXPECT_EQ(gpu_.lastPresentDest.bottom, 6);
    // The texture is made once (beside the two auxiliary textures of the device).
    ASSERT_EQ(PresentFrameGpu(layer_.pixels.get(), layer_.width, layer_.height), 0);
    // Two auxiliary textures from start-up and one screen texture; a remake in the second present
    // would make it four.
    EXPECT_EQ(gpu_.Count("createTexture"), 3);
    EXPECT_EQ(gpu_.draws.size(), 2u);
    EXPECT_TRUE(HeadlessDialogs().empty());
}

TEST_F(GpuPresentTest, ScaledOutputPresentsTheWholeBackBuffer)
{
    // Set before InitDirect3D because the back buffer's size is fixed when the device is made: the
    // display's size here, the monitor's in a window.
    g_fullScreen = 1;
    ASSERT_EQ(InitDirect3D(), 0);
    EXPECT_EQ(gpu_.deviceParams.back().backBufferWidth, g_displaySize[0]);
    ASSERT_EQ(PresentFrameGpu(layer_.pixels.get(), layer_.width, layer_.height), 0);
    EXPECT_TRUE(gpu_.lastPresentWhole);
}

TEST_F(GpuPresentTest, PresentFailuresShowTheirBoxAndGiveTheirResult)
{
    // A failed lock or unlock only costs the upload: the box is shown, but the old texture is
    // still drawn and the result is 0. The other failures end the present with -1 before anything
    // is shown.
    struct Case {
        const char* failing;
        bool box;
        const char* caption;
        std::string text;
        int result;
        bool drawn;
    } cases[] = {
        {"createTexture", true, NO_CAPTION, "テクスチャを生成できませんでした。", -1, false},
        {"createSurface", true, ERROR_CAPTION, "オフスクリーンサーフェスを生成できませんでした。", -1, false},
        {"textureLevel", false, nullptr, "", -1, false},
        {"lockSurface", true, ERROR_CAPTION, "CTG 転送できませんでした。", 0, true},
        {"unlockSurface", true, ERROR_CAPTION, "CTG 転送できませんでした。", 0, true},
        {"updateSurface", true, ERROR_CAPTION, "サーフェイス転送できませんでした。", -1, false},
        {"setTexture", false, nullptr, "", -1, false},
        {"drawTriangleStrip", false, nullptr, "", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        ReleaseDirect3D();
        // ReleaseDirect3D leaves the screen texture alone, so it is released by hand. The row then
        // starts with a new, zeroed texture, and createTexture really runs.
        if (g_screenTexture) Gpu().release(g_screenTexture), g_screenTexture = 0;
        g_recreateScreenTexture = 1;
        gpu_.failures.clear();
        gpu_.draws.clear();
        gpu_.presents = 0;
        HeadlessClearDialogs();
        ASSERT_EQ(InitDirect3D(), 0);
        // Set only after start-up, which makes textures and surfaces of its own and would
        // otherwise meet the failure first.
        gpu_.Fail(c.failing);
        EXPECT_EQ(PresentFrameGpu(layer_.pixels.get(), layer_.width, layer_.height), c.result);
        std::vector<HeadlessDialogRecord> boxes = HeadlessDialogs();
        ASSERT_EQ(boxes.size(), c.box ? 1u : 0u);
        if (c.box) ExpectBox(boxes[0], c.caption, c.text);
        EXPECT_EQ(gpu_.draws.size(), c.drawn ? 1u : 0u);
        EXPECT_EQ(gpu_.presents, c.drawn ? 1 : 0);
        if (c.drawn) {
            // The texture keeps what it had: nothing was uploaded.
            std::vector<uint8_t> zeros(size_t(10) * 6 * 4, 0);
            EXPECT_EQ(TextureCorner(*gpu_.Pixels(g_screenTexture), 10, 6), zeros);
        }
        EXPECT_EQ(gpu_.Live("level"), 0) << "the texture's level is given back";
    }
}

// A failed GPU present ends GPU drawing: this frame is not shown, the next goes through the processor.
TEST_F(GpuPresentTest, TextureFailureHandsOverToProcessorDrawing)
{
    ASSERT_EQ(InitDirect3D(), 0);
    gpu_.Fail("createTexture");
    // The result is 0 although the frame is lost; the hand-over shows in the globals and in the
    // headless present count, which stays 0.
    EXPECT_EQ(PresentWindow(&record_), 0);
    ASSERT_EQ(HeadlessDialogs().size(), 1u);
    EXPECT_EQ(g_useGpu, 0);
    EXPECT_EQ(g_gpuQualityLevel, 0);
    EXPECT_EQ(g_bilinearScaling, 1);
    EXPECT_EQ(Frame().presentCount, 0);
    PresentWindow(&record_);
    HeadlessFrame f = Frame();
    ASSERT_EQ(f.presentCount, 1);
    ExpectLayerShown(f);
    EXPECT_EQ(gpu_.Count("createTexture"), 3);  // the two auxiliary textures and the failed screen texture
    EXPECT_EQ(HeadlessDialogs().size(), 1u);
}

TEST_F(GpuPresentTest, ResetRecreatesDeviceAndTextureBeforeDrawing)
{
    // The device's state and the window code's request are separate triggers, and either one is
    // enough. A lost device is neither reset nor treated as an error: the frame is still drawn.
    struct Case {
        const char* name;
        int state;
        bool request;
        bool reset;
    } cases[] = {
        {"device asks for a reset", GPU_DEVICE_NOT_RESET, false, true},
        {"window code asked for one", GPU_DEVICE_OK, true, true},
        {"a lost device goes on", GPU_DEVICE_LOST, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseDirect3D();
        if (g_screenTexture) Gpu().release(g_screenTexture), g_screenTexture = 0;
        g_recreateScreenTexture = 1;
        ASSERT_EQ(InitDirect3D(), 0);
        ASSERT_EQ(PresentFrameGpu(layer_.pixels.get(), layer_.width, layer_.height), 0);
        // Cleared after the first present, so the counts below belong to the present that meets
        // the reset.
        gpu_.calls.clear();
        gpu_.draws.clear();
        gpu_.deviceStates = {c.state};
        g_deviceResetRequested = c.request ? 1 : 0;
        ASSERT_EQ(PresentFrameGpu(layer_.pixels.get(), layer_.width, layer_.height), 0);
        EXPECT_EQ(gpu_.Count("createDevice"), c.reset ? 1 : 0);
        // With the device come the read-back surface and the two 1 x 1 auxiliary textures.
        EXPECT_EQ(gpu_.Count("createTexture"), c.reset ? 3 : 0);
        // Three surfaces are made but one is live afterwards, so at least two of them are released
        // within the same present.
        EXPECT_EQ(gpu_.Count("createSurface"), c.reset ? 3 : 0);
        EXPECT_EQ(gpu_.Count("createRenderTarget"), c.reset ? 1 : 0);
        EXPECT_EQ(gpu_.draws.size(), 1u);
        EXPECT_EQ(g_deviceResetRequested, 0);
        EXPECT_EQ(gpu_.Live("device"), 1);
        // The same three as before the reset: the old screen texture and both auxiliary ones were
        // released when their replacements were made.
        EXPECT_EQ(gpu_.Live("texture"), 3);
        EXPECT_EQ(gpu_.Live("surface"), 1);
        EXPECT_EQ(g_useGpu, 1);
    }
    EXPECT_TRUE(HeadlessDialogs().empty());
}

TEST_F(GpuPresentTest, FailedRecreateFallsBackWithItsBoxes)
{
    for (bool request : {false, true}) {
        SCOPED_TRACE(request ? "reset requested" : "device asks for a reset");
        // The fall-back in the first pass changes these settings, so the second pass must put GPU
        // drawing back before it can start a device.
        g_useGpu = 1;
        g_gpuQualityLevel = 3;
        g_bilinearScaling = 0;
        g_recreateScreenTexture = 1;
        HeadlessClearDialogs();
        gpu_.failures.clear();
        ASSERT_EQ(InitDirect3D(), 0);
        ASSERT_EQ(PresentFrameGpu(layer_.pixels.get(), layer_.width, layer_.height), 0);
        gpu_.draws.clear();
        // Set after a good first present, so that the failure strikes the remake and not the
        // start-up.
        gpu_.Fail("createDevice");
        gpu_.deviceStates = {request ? GPU_DEVICE_OK : GPU_DEVICE_NOT_RESET};
        g_deviceResetRequested = request ? 1 : 0;
        // The result is 0, not -1: the fall-back has already been made inside the call, with a box
        // from device creation and then one of its own.
        EXPECT_EQ(PresentFrameGpu(layer_.pixels.get(), layer_.width, layer_.height), 0);
        std::vector<HeadlessDialogRecord> boxes = HeadlessDialogs();
        ASSERT_EQ(boxes.size(), 2u);
        ExpectBox(boxes[0], NO_CAPTION, "[Direct3Dエラー]頂点処理ソフトウェアエミュレーションに失敗しました。");
        ExpectBox(boxes[1], "", "GPU描画が出来ませんでした。CPU描画に移行します。");
        EXPECT_EQ(g_useGpu, 0);
        EXPECT_EQ(g_gpuQualityLevel, 0);
        EXPECT_EQ(g_bilinearScaling, 1);
        EXPECT_TRUE(gpu_.draws.empty());
        // Live() without a kind counts everything, the screen texture included, so the fall-back
        // releases more than ReleaseDirect3D does.
        EXPECT_EQ(gpu_.Live(), 0) << "every object is released";
        EXPECT_EQ(g_d3dDevice, 0u);
    }
}

TEST_F(GpuPresentTest, MoviePlayingUploadsButDrawsNothing)
{
    ASSERT_EQ(InitDirect3D(), 0);
    g_moviePlaying = 1;
    ASSERT_EQ(PresentFrameGpu(layer_.pixels.get(), layer_.width, layer_.height), 0);
    g_moviePlaying = 0;
    // The upload is not skipped during a movie: the texture holds the current frame though no
    // scene was begun.
    EXPECT_EQ(TextureCorner(*gpu_.Pixels(g_screenTexture), 10, 6), FrameRows(10, 6));
    EXPECT_TRUE(gpu_.draws.empty());
    EXPECT_FALSE(gpu_.Called("beginScene"));
    EXPECT_EQ(gpu_.presents, 0);
}

// A game larger than the screen texture uploads what fits and writes nothing past the surface.
TEST_F(GpuPresentTest, LargerGameUploadsOnlyWhatFits)
{
    // Replaces the 10 x 6 game from SetUp; the texture stays 16 x 8, so the game is too large both
    // ways.
    Open(0, 20, 10, 20, 10);
    ASSERT_EQ(InitDirect3D(), 0);
    ASSERT_EQ(PresentFrameGpu(layer_.pixels.get(), layer_.width, layer_.height), 0);
    std::vector<uint8_t> want;
    // Each wanted row is the first 16 of 20 pixels, 64 of 80 bytes, and rows 8 and 9 are dropped.
    // The source must still be stepped by its full width, or the picture would shear.
    for (int y = 0; y < 8; y++) want.insert(want.end(), Pixel(0, y), Pixel(0, y) + 16 * 4);
    EXPECT_EQ(TextureCorner(*gpu_.Pixels(g_screenTexture), 16, 8), want);
}

TEST_F(GpuPresentTest, ReleaseGoesInItsOrderAndKeepsTheScreenTexture)
{
    g_tilePixelShaders[4] = Gpu().createContext();  // any object stands for a tile shader
    ASSERT_EQ(InitDirect3D(), 0);
    ASSERT_EQ(PresentFrameGpu(layer_.pixels.get(), layer_.width, layer_.height), 0);
    gpu_.calls.clear();
    EXPECT_EQ(ReleaseDirect3D(), 0);
    EXPECT_EQ(gpu_.calls, (std::vector<std::string>{"release context", "release effect", "release layout",
                                                    "release backbuffer", "release surface", "release target",
                                                    "release texture", "release texture", "release device",
                                                    "release context"}));
    // The one object left is the screen texture, which outlives the device here.
    EXPECT_EQ(gpu_.Live(), 1);
    EXPECT_EQ(gpu_.Live("texture"), 1);
    // The handles must be zeroed as well as released: that is what makes the second
    // ReleaseDirect3D below do nothing.
    for (GpuHandle h : {g_direct3D, g_d3dDevice, g_backBufferSurface, g_screenUploadSurface, g_screenEffect,
                        g_screenVertexDecl, g_tilePixelShaders[4]})
        EXPECT_EQ(h, 0u);
    gpu_.calls.clear();
    ReleaseDirect3D();
    EXPECT_TRUE(gpu_.calls.empty()) << "nothing is released twice";
}

// The platform's own backends have no GPU device: the context cannot be made.
TEST(GpuNoDevice, InitShowsTheObjectBoxAndGivesOne)
{
    HeadlessPlatform platform;
    // This test does not use the fixture, so it installs the driver and sets the GPU settings
    // itself. The outcome matches the createContext row of the failure table: one box without a
    // caption, result 1 and no context.
    GpuInstallDriver(GpuNoDeviceDriver());
    g_useGpu = 1;
    g_gpuQualityLevel = 3;
    EXPECT_EQ(InitDirect3D(), 1);
    std::vector<HeadlessDialogRecord> boxes = HeadlessDialogs();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(boxes[0].hasCaption);
    EXPECT_EQ(boxes[0].rawText, "[DX]オブジェクトを生成できませんでした。");
    EXPECT_EQ(g_direct3D, 0u);
}

}  // namespace
