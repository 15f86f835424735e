// Shared by the layer-to-layer operation tests: layers with random pixels (alpha bytes from a chosen set)
// and guard bytes in the spare row, new records without pixels, and reading pixels back.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "graphics/layer_ops.h"
#include "tests/graphics/compositor_test_support.h"

// Alpha bytes of random test images: the extremes and their neighbours, and a middle value.
inline const std::vector<uint8_t> ALPHAS_ANY = {0, 1, 128, 254, 255};

struct LayerOpsWorld : LayerWorld {
    std::mt19937 random{20261216};

    // Fills the image with random colours whose alpha bytes come from `alphas`, and the spare row and
    // bytes with 0xA7.
    void Randomize(LayerRecord* r, const std::vector<uint8_t>& alphas)
    {
        uint8_t* p = r->pixels.get();
        const size_t count = size_t(r->width) * size_t(r->height);
        for (size_t i = 0; i < count; i++) {
            p[i * 4 + 0] = uint8_t(random());
            p[i * 4 + 1] = uint8_t(random());
            p[i * 4 + 2] = uint8_t(random());
            p[i * 4 + 3] = alphas[random() % alphas.size()];
        }
        std::memset(p + count * 4, 0xA7, size_t(PixelBufferBytes(r->width, r->height)) - count * 4);
    }

    // An image layer under W0 with random pixels.
    ObjectNode* AddRandomImage(const char* path, int32_t width, int32_t height, const std::vector<uint8_t>& alphas)
    {
        ObjectNode* node = AddImage(path, width, height, 0, 0);
        Randomize(Rec(node), alphas);
        return node;
    }

    // A layer under W0 with a new record: 1 x 1 without pixels.
    static ObjectNode* AddBareLayer(const char* path)
    {
        ObjectNode* node = CreateNode(g_treeRoots[TREE_LAYERS], path, 0, 0);
        EXPECT_NE(node, nullptr) << path;
        if (node) {
            EXPECT_NE(CreateLayerRecord(node), nullptr);
        }
        return node;
    }

    // Every byte of the image with its spare row and bytes.
    static std::vector<uint8_t> AllBytes(const LayerRecord* r)
    {
        const uint8_t* p = r->pixels.get();
        return std::vector<uint8_t>(p, p + PixelBufferBytes(r->width, r->height));
    }

    static uint32_t Pixel(const std::vector<uint8_t>& bytes, int64_t width, int64_t x, int64_t y)
    {
        uint32_t v;
        std::memcpy(&v, bytes.data() + size_t((y * width + x) * 4), 4);
        return v;
    }
    static void SetPixel(std::vector<uint8_t>& bytes, int64_t width, int64_t x, int64_t y, uint32_t v)
    {
        std::memcpy(bytes.data() + size_t((y * width + x) * 4), &v, 4);
    }
};
