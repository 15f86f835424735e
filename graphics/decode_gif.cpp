// The GIF reader: GIF87a and GIF89a streams. Every image of the file is decoded into a frame of the
// layer's frame table; the first one is drawn into the layer over transparent black.
#include <cstdlib>
#include <cstring>

#include "core/errors.h"
#include "graphics/error_codes.h"
#include "graphics/gif_lzw.h"
#include "graphics/image_decode.h"
#include "graphics/layer.h"
#include "resource/loader.h"

namespace {

constexpr uint8_t BLOCK_IMAGE = 0x2C;
constexpr uint8_t BLOCK_EXTENSION = 0x21;
constexpr uint8_t BLOCK_TRAILER = 0x3B;
constexpr uint8_t LABEL_GRAPHIC_CONTROL = 0xF9;
constexpr uint8_t LABEL_COMMENT = 0xFE;
constexpr uint8_t LABEL_PLAIN_TEXT = 0x01;
constexpr uint8_t LABEL_APPLICATION = 0xFF;

// The values of the last graphic control and application blocks, given to every following image, and
// the logical screen's sides, to which every frame is cut.
struct GifRunning {
    int32_t disposal = 0, transparentFlag = 0, delay = 0, transparentIndex = 0, loopCount = 1;
    int32_t frameCount = 0;
    int32_t screenWidth = 0, screenHeight = 0;
};

void ReadPalette(GifReader* in, uint8_t* palette, uint8_t packed)
{
    size_t entries = size_t(1) << ((packed & 7) + 1);
    for (size_t i = 0; i < entries * 3; i++) palette[i] = ReadGifByte(in);
}

// The frame block of a slot resized for width × height indices, header and indices zeroed; NULL when
// it cannot be had (the slot keeps what it held).
GifFrame* PrepareFrame(GifFrame** slot, int32_t width, int32_t height)
{
    size_t count = size_t(width) * size_t(height);
    void* block = std::realloc(*slot, sizeof(GifFrame) + count);
    if (!block) return nullptr;
    *slot = static_cast<GifFrame*>(block);
    std::memset(block, 0, sizeof(GifFrame) + count);
    return *slot;
}

// The lines of `side` indices that a frame at `start` keeps on a screen side of `screen`.
int32_t SideOnScreen(int32_t start, int32_t side, int32_t screen)
{
    if (start >= screen) return 0;
    return side < screen - start ? side : screen - start;
}

// Decodes the image's rows of width × height indices (in the four interlace passes when asked); the
// frame keeps the start of each row and the rows that lie on the screen (frame->width × frame->height).
void DecodeFrameIndices(GifFrame* frame, int32_t width, int32_t height, bool interlaced, LzwState* lzw)
{
    uint8_t line[MAX_IMAGE_SIDE];
    auto decodeRow = [&](int32_t y) {
        std::memset(line, 0, size_t(width));
        DecodeLzwLine(lzw, line, width);
        if (y < frame->height) std::memcpy(frame->indices + size_t(frame->width) * size_t(y), line, size_t(frame->width));
    };
    if (!interlaced) {
        for (int32_t y = 0; y < frame->height; y++) decodeRow(y);
        return;
    }
    static const int32_t START[4] = {0, 4, 2, 1}, STEP[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; pass++)
        for (int32_t y = START[pass]; y < height; y += STEP[pass]) decodeRow(y);
}

// An image descriptor and its data, the frame cut to the screen. 0, or -1 when it cannot be kept (a side
// above MAX_IMAGE_SIDE, out of memory, a code size the tables cannot hold).
int ReadGifImage(GifReader* in, LayerRecord* layer, const uint8_t* globalPalette, GifRunning* run)
{
    int32_t left = ReadGifU16(in), top = ReadGifU16(in), width = ReadGifU16(in), height = ReadGifU16(in);
    uint8_t packed = ReadGifByte(in);
    uint8_t localPalette[256 * 3];
    const uint8_t* palette = globalPalette;
    if (packed & 0x80) {
        std::memset(localPalette, 0, sizeof localPalette);
        ReadPalette(in, localPalette, packed);
        palette = localPalette;
    }
    if (width > MAX_IMAGE_SIDE || height > MAX_IMAGE_SIDE) return -1;
    const int32_t keptWidth = SideOnScreen(left, width, run->screenWidth);
    const int32_t keptHeight = SideOnScreen(top, height, run->screenHeight);
    bool keep = run->frameCount < GIF_FRAME_SLOTS;
    GifFrame* frame = nullptr;
    if (keep) {
        frame = PrepareFrame(&layer->gifFrames[run->frameCount], keptWidth, keptHeight);
        if (!frame) return -1;
    } else {
        // Past the table's slots the image is read through and dropped.
        frame = static_cast<GifFrame*>(std::calloc(1, sizeof(GifFrame) + size_t(keptWidth) * size_t(keptHeight)));
        if (!frame) return -1;
    }
    frame->left = left;
    frame->top = top;
    frame->width = keptWidth;
    frame->height = keptHeight;
    frame->disposal = run->disposal;
    frame->transparentFlag = run->transparentFlag;
    frame->delay = run->delay;
    frame->transparentIndex = run->transparentIndex;
    frame->loopCount = run->loopCount;
    std::memcpy(frame->palette, palette, sizeof frame->palette);

    int32_t minCodeSize = ReadGifByte(in);
    auto* lzw = static_cast<LzwState*>(std::calloc(1, sizeof(LzwState)));
    int status = -1;
    if (lzw && minCodeSize <= LZW_MAX_MIN_CODE_SIZE) {
        LzwStart(lzw, in, minCodeSize);
        DecodeFrameIndices(frame, width, height, (packed & 0x40) != 0, lzw);
        SkipImageData(lzw);
        run->frameCount++;
        status = 0;
    }
    std::free(lzw);
    if (!keep) std::free(frame);
    return status;
}

// An extension block after its 0x21. 0, or -1 for an unknown label.
int ReadGifExtension(GifReader* in, GifRunning* run)
{
    switch (ReadGifByte(in)) {
    case LABEL_GRAPHIC_CONTROL: {
        ReadGifByte(in);  // block size
        uint8_t packed = ReadGifByte(in);
        run->disposal = (packed >> 2) & 7;
        run->transparentFlag = packed & 1;
        run->delay = ReadGifU16(in);
        run->transparentIndex = ReadGifByte(in);
        ReadGifByte(in);  // terminator
        return 0;
    }
    case LABEL_COMMENT:
        SkipSubBlocks(in);
        return 0;
    case LABEL_PLAIN_TEXT:
        SkipGifBytes(in, 13);
        SkipSubBlocks(in);
        return 0;
    case LABEL_APPLICATION: {
        // Block size and identifier (not checked); a first sub-block of 3 bytes carries the loop count.
        SkipGifBytes(in, 12);
        uint8_t length = ReadGifByte(in);
        if (length == 0) return 0;
        if (length == 3) {
            ReadGifByte(in);  // sub-block id
            run->loopCount = ReadGifU16(in);
        } else {
            SkipGifBytes(in, length);
        }
        SkipSubBlocks(in);
        return 0;
    }
    default:
        return -1;
    }
}

// Frame 0 onto the layer, over transparent black; only what lies on the screen is drawn.
void DrawFirstFrame(LayerRecord* layer, const GifFrame* frame)
{
    uint8_t* pixels = layer->pixels.get();
    std::memset(pixels, 0, size_t(layer->width) * 4 * size_t(layer->height));
    layer->hasAlpha = frame->transparentFlag ? 1 : 0;
    for (int32_t y = 0; y < frame->height; y++) {
        int64_t ly = int64_t(frame->top) + y;
        if (ly >= layer->height) break;
        for (int32_t x = 0; x < frame->width; x++) {
            int64_t lx = int64_t(frame->left) + x;
            if (lx >= layer->width) break;
            uint8_t index = frame->indices[size_t(frame->width) * y + x];
            uint8_t* out = pixels + (size_t(ly) * size_t(layer->width) + size_t(lx)) * 4;
            out[0] = frame->palette[index * 3 + 2];
            out[1] = frame->palette[index * 3 + 1];
            out[2] = frame->palette[index * 3];
            out[3] = frame->transparentFlag && index == frame->transparentIndex ? 0 : 0xFF;
        }
    }
}

// Reads blocks up to the trailer. 0, or -1 for a failure (an unknown block or label, also the 0 that
// reads past the end of the data, or an image that cannot be kept).
int ReadGifBlocks(GifReader* in, LayerRecord* layer, const uint8_t* globalPalette, GifRunning* run)
{
    for (;;) {
        uint8_t block = ReadGifByte(in);
        if (block == BLOCK_TRAILER) return 0;
        if (block == BLOCK_IMAGE) {
            if (ReadGifImage(in, layer, globalPalette, run) != 0) return -1;
        } else if (block != BLOCK_EXTENSION || ReadGifExtension(in, run) != 0) {
            return -1;
        }
    }
}

int DecodeGifData(GifReader* in, LayerRecord* layer, const char* fileName)
{
    SkipGifBytes(in, 6);
    int32_t screenWidth = ReadGifU16(in), screenHeight = ReadGifU16(in);
    uint8_t packed = ReadGifByte(in);
    SkipGifBytes(in, 2);  // background index, aspect
    uint8_t globalPalette[256 * 3] = {};
    if (packed & 0x80) ReadPalette(in, globalPalette, packed);
    if (screenWidth > MAX_IMAGE_SIDE || screenHeight > MAX_IMAGE_SIDE) {
        ReportErrorAtLineF(ERR_IMAGE_TOO_LARGE, 1, fileName);
        return -1;
    }
    if (!layer->gifFrames) {
        layer->gifFrames = static_cast<GifFrame**>(std::calloc(GIF_FRAME_SLOTS, sizeof(GifFrame*)));
        if (!layer->gifFrames) return -1;
    }
    GifRunning run;
    run.screenWidth = screenWidth;
    run.screenHeight = screenHeight;
    if (ReadGifBlocks(in, layer, globalPalette, &run) != 0) return -1;
    // A file without an image has nothing to show.
    if (run.frameCount == 0) return -1;
    layer->width = screenWidth;
    layer->height = screenHeight;
    if (!AllocLayerPixels(layer->pixels, screenWidth, screenHeight, fileName)) return -1;
    DrawFirstFrame(layer, layer->gifFrames[0]);
    return 0;
}

}  // namespace

void FreeGifFrames(LayerRecord* layer)
{
    if (!layer || !layer->gifFrames) return;
    for (int i = 0; i < GIF_FRAME_SLOTS; i++) std::free(layer->gifFrames[i]);
    std::free(layer->gifFrames);
    layer->gifFrames = nullptr;
}

int DecodeGifIntoLayer(FileRecord* file, LayerRecord* layer, const char* fileName)
{
    if (LoadWholeFile(file, fileName, 1, 0) != 0) return -1;
    GifReader in;
    in.data = file->data.data();
    in.size = file->data.size();
    return DecodeGifData(&in, layer, fileName);
}
