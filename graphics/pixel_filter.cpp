// The filter table and ApplyPixelFilter: the region check, the result buffer, and how the result and
// the alpha flag reach the source or the output layer.
#include <cstring>
#include <new>

#include "core/object_tree.h"
#include "graphics/image_decode.h"
#include "graphics/pixel_filters.h"

namespace {

// What one filter run works with.
struct FilterJob {
    uint8_t* out;        // the result buffer (NULL for threshold and fill in place)
    uint8_t* src;        // the source's pixels
    FilterRegion region;
    int32_t value;
    uint8_t alphaFlag;        // the source's
    LayerRecord* flagRecord;  // the record that takes a fill's alpha flag
    int32_t fillType;
};

struct PixelFilterEntry {
    int32_t filter;
    uint8_t wholeImage;  // the result is a W x H image holding the source, changed in the region
    int (*run)(const FilterJob& job);
};

const PixelFilterEntry PIXEL_FILTERS[] = {
    {FILTER_BRIGHTNESS, 0, [](const FilterJob& j) { return AdjustBrightness(j.out, j.src, j.region, j.value); }},
    {FILTER_BOX_BLUR, 0, [](const FilterJob& j) { return BoxBlur(j.out, j.src, j.region, j.value, j.alphaFlag); }},
    {FILTER_COPY_WITH_ATTRIBUTES, 0, [](const FilterJob& j) { return CopyRegionPixels(j.out, j.src, j.region); }},
    {FILTER_COPY, 0, [](const FilterJob& j) { return CopyRegionPixels(j.out, j.src, j.region); }},
    {FILTER_DIFFUSE, 0, [](const FilterJob& j) { return DiffusePixels(j.out, j.src, j.region, j.value); }},
    {FILTER_MIRROR, 0, [](const FilterJob& j) { return MirrorHorizontal(j.out, j.src, j.region); }},
    {FILTER_COLOR_BALANCE, 0, [](const FilterJob& j) { return ApplyColorBalance(j.out, j.src, j.region, j.value); }},
    {FILTER_THRESHOLD, 1, [](const FilterJob& j) { return ThresholdMono(j.out, j.src, j.region, j.value); }},
    {FILTER_MOSAIC, 0, [](const FilterJob& j) { return ApplyMosaic(j.out, j.src, j.region, j.value); }},
    {FILTER_FILL, 1,
     [](const FilterJob& j) { return FillLayerRect(j.out, j.src, j.region, j.value, j.flagRecord, j.fillType); }},
    {FILTER_NEGATIVE, 0, [](const FilterJob& j) { return InvertColors(j.out, j.src, j.region); }},
    {FILTER_SATURATION, 0, [](const FilterJob& j) { return AdjustSaturation(j.out, j.src, j.region, j.value); }},
    {FILTER_FLIP, 0, [](const FilterJob& j) { return FlipVertical(j.out, j.src, j.region); }},
    {FILTER_SEPIA, 0, [](const FilterJob& j) { return ApplySepia(j.out, j.src, j.region, j.value); }},
};

const PixelFilterEntry* FindPixelFilter(int32_t filter)
{
    for (const PixelFilterEntry& entry : PIXEL_FILTERS)
        if (entry.filter == filter) return &entry;
    return nullptr;
}

LayerRecord* RecordOf(ObjectNode* node) { return node ? static_cast<LayerRecord*>(node->payload) : nullptr; }

// Copies a layer text of at most 260 bytes into the record's buffer, allocating it when missing.
void CopyLayerText(std::unique_ptr<char[]>& to, const std::unique_ptr<char[]>& from)
{
    if (!to) to.reset(new (std::nothrow) char[LAYER_TEXT_BYTES]());
    if (!to) return;
    const size_t length = from ? strnlen(from.get(), LAYER_TEXT_BYTES - 1) : 0;
    if (length) std::memcpy(to.get(), from.get(), length);
    to[length] = '\0';
}

// The source's attributes as filter 3 gives them to the output; the output's GIF frames are released.
void CopyLayerAttributes(LayerRecord* to, const LayerRecord* from)
{
    to->visible = from->visible;
    to->opacity = from->opacity;
    to->x = from->x;
    to->y = from->y;
    to->maskProgress = from->maskProgress;
    to->maskVague = from->maskVague;
    to->blendMode = from->blendMode;
    to->hasAlpha = from->hasAlpha;
    CopyLayerText(to->maskName, from->maskName);
    CopyLayerText(to->attrText, from->attrText);
    FreeGifFrames(to);
}

// The region when it is neither empty nor reversed and lies inside the W x H source.
bool MakeRegion(const LayerRecord* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2, FilterRegion* region)
{
    const int64_t m = int64_t(x2) - x1 + 1, n = int64_t(y2) - y1 + 1;
    if (m < 1 || n < 1 || x1 < 0 || y1 < 0 || x2 >= source->width || y2 >= source->height) return false;
    *region = {x1, y1, x2, y2, source->width, source->height, int32_t(m), int32_t(n)};
    return true;
}

}  // namespace

int ApplyPixelFilter(int32_t filter, ObjectNode* sourceNode, ObjectNode* outputNode, int32_t x1, int32_t y1,
                     int32_t x2, int32_t y2, int32_t value, int32_t layerMode, int32_t fillType)
{
    LayerRecord* source = RecordOf(sourceNode);
    if (!source || !source->pixels) return 0;
    const PixelFilterEntry* entry = FindPixelFilter(filter);
    if (!entry) return 0;
    if (filter == FILTER_FILL && (fillType < FILL_OPAQUE_COLOUR || fillType > FILL_PIXEL)) return 0;
    FilterRegion region;
    if (!MakeRegion(source, x1, y1, x2, y2, &region)) return 0;
    LayerRecord* output = nullptr;
    if (layerMode == 1 || layerMode == 2) {
        output = RecordOf(outputNode);
        if (!output) return 0;
    } else if (layerMode != 0) {
        return 0;
    }

    FilterJob job = {nullptr,          source->pixels.get(),      region, value,
                     source->hasAlpha, output ? output : source, fillType};
    if (!output && entry->wholeImage) {
        entry->run(job);
        MarkLayerDirty(sourceNode);
        return 0;
    }

    const int32_t width = entry->wholeImage ? region.width : region.m;
    const int32_t height = entry->wholeImage ? region.height : region.n;
    PixelBuffer result;
    if (!AllocLayerPixels(result, width, height, nullptr)) return -1;  // 104030 reported
    if (entry->wholeImage) std::memcpy(result.get(), job.src, size_t(width) * size_t(height) * 4);
    job.out = result.get();
    if (entry->run(job) != 0) return -1;

    ObjectNode* targetNode = output ? outputNode : sourceNode;
    LayerRecord* target = output ? output : source;
    if (!output) MarkLayerDirty(sourceNode);
    target->pixels = std::move(result);
    target->width = width;
    target->height = height;
    MarkLayerDirty(targetNode);
    if (!output) return 0;

    if (filter == FILTER_COPY_WITH_ATTRIBUTES && output != source) {
        CopyLayerAttributes(output, source);
        MarkLayerDirty(outputNode);
    }
    const bool fillFlag = filter == FILTER_FILL && (fillType == FILL_ALPHA_BYTE || fillType == FILL_PIXEL);
    if (!fillFlag) output->hasAlpha = source->hasAlpha;
    return 0;
}
