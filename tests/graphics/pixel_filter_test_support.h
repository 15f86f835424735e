// Shared by the pixel filter tests: source and output layers made in the layer world, the images and
// regions of the case tables, and the run of one filter compared byte for byte with its reference.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "graphics/pixel_filters.h"
#include "tests/graphics/compositor_test_support.h"
#include "tests/graphics/pixel_filter_reference.h"

struct ImageSize {
    int32_t w, h;
};
// The sizes of the random images.
inline const ImageSize FILTER_IMAGE_SIZES[] = {{1, 1}, {2, 2}, {5, 3}, {25, 25}, {64, 17}};

// The regions of a W x H image: whole, inside, one row, one column, the last pixel.
inline std::vector<std::pair<const char*, ref::Region>> FilterRegions(int32_t w, int32_t h)
{
    const int32_t ix1 = w > 2 ? 1 : 0, iy1 = h > 2 ? 1 : 0;
    const int32_t ix2 = w > 2 ? w - 2 : w - 1, iy2 = h > 2 ? h - 2 : h - 1;
    return {{"whole", {0, 0, w - 1, h - 1}},
            {"inside", {ix1, iy1, ix2, iy2}},
            {"one row", {0, h / 2, w - 1, h / 2}},
            {"one column", {w / 2, 0, w / 2, h - 1}},
            {"the last pixel", {w - 1, h - 1, w - 1, h - 1}}};
}

struct PixelFilterWorld : LayerWorld {
    // A layer at path with the image's pixels and the alpha flag.
    static ObjectNode* AddPictureLayer(const char* path, const ref::Image& image, uint8_t hasAlpha, int64_t x = 0,
                                       int64_t y = 0)
    {
        ObjectNode* node = AddImage(path, image.w, image.h, x, y);
        if (!node) return nullptr;
        LayerRecord* r = Rec(node);
        std::memcpy(r->pixels.get(), image.px.data(), image.px.size());
        r->hasAlpha = hasAlpha;
        return node;
    }

    // A new layer as the image-operation command makes its output: 1 x 1 without pixels.
    static ObjectNode* AddEmptyLayer(const char* path)
    {
        ObjectNode* node = CreateNode(g_treeRoots[TREE_LAYERS], path, 1, 0);
        EXPECT_NE(node, nullptr);
        if (node) {
            EXPECT_NE(CreateLayerRecord(node), nullptr);
        }
        return node;
    }

    // The record's image as a reference image.
    static ref::Image ImageOf(const LayerRecord* r)
    {
        ref::Image im{r->width, r->height, {}};
        if (r->pixels) im.px.assign(r->pixels.get(), r->pixels.get() + size_t(r->width) * size_t(r->height) * 4);
        return im;
    }

    // Where two images first differ, or "" when they are equal.
    static std::string FirstDifference(const ref::Image& got, const ref::Image& want)
    {
        char text[160];
        if (got.w != want.w || got.h != want.h) {
            std::snprintf(text, sizeof text, "size %d x %d, want %d x %d", got.w, got.h, want.w, want.h);
            return text;
        }
        for (size_t i = 0; i < want.px.size(); ++i)
            if (got.px[i] != want.px[i]) {
                const size_t pixel = i / 4;
                std::snprintf(text, sizeof text, "pixel (%zu, %zu) byte %zu: %d, want %d", pixel % size_t(want.w),
                              pixel / size_t(want.w), i % 4, got.px[i], want.px[i]);
                return text;
            }
        return "";
    }

    // The expected image of a filter and the alpha flag a fill computes (-1 when it computes none).
    using Reference = std::function<ref::Image(const ref::Image& source, const ref::Region& region, int32_t value,
                                               uint8_t alphaFlag, int* computedFlag)>;

    // Runs the filter on every random image, region, value and alpha flag, without and with an output
    // layer, and compares result, size and alpha flags with the reference.
    void ExpectMatchesReference(int32_t filter, const std::vector<int32_t>& values, const Reference& reference,
                                int32_t fillType = 0, const std::vector<uint8_t>& alphaFlags = {0, 1})
    {
        uint32_t seed = 1;
        for (const ImageSize& size : FILTER_IMAGE_SIZES)
            for (const auto& [regionName, region] : FilterRegions(size.w, size.h))
                for (int32_t value : values)
                    for (uint8_t flag : alphaFlags)
                        for (int32_t mode : {0, 1}) {
                            SCOPED_TRACE(testing::Message() << size.w << " x " << size.h << ", " << regionName
                                                            << ", value " << value << ", alpha flag " << int(flag)
                                                            << ", layer mode " << mode);
                            const ref::Image image = ref::RandomImage(size.w, size.h, seed++);
                            int computed = -1;
                            const ref::Image want = reference(image, region, value, flag, &computed);
                            ObjectNode* src = AddPictureLayer("W0/src", image, flag);
                            ObjectNode* out = mode ? AddEmptyLayer("W0/out") : nullptr;
                            ASSERT_EQ(ApplyPixelFilter(filter, src, out, region.x1, region.y1, region.x2, region.y2,
                                                       value, mode, fillType),
                                      0);
                            const LayerRecord* target = Rec(mode ? out : src);
                            EXPECT_EQ(FirstDifference(ImageOf(target), want), "");
                            const uint8_t wantFlag = computed >= 0 ? uint8_t(computed) : flag;
                            EXPECT_EQ(target->hasAlpha, wantFlag);
                            if (mode) {
                                EXPECT_EQ(Rec(src)->hasAlpha, flag) << "the source keeps its own flag";
                                EXPECT_EQ(FirstDifference(ImageOf(Rec(src)), image), "") << "the source is unchanged";
                                FreeLayerNode(out);
                            }
                            FreeLayerNode(src);
                        }
    }
};
