// Incremental composition against a naive full recomposition written here: random trees of nested
// groups with every blend mode, masks, alpha, out-of-range opacities and modes, negative and off-canvas
// positions, changed over several frames with a moving cover, composed with no, one and two workers.
// After every frame each group's canvas must equal, byte for byte, the canvas the naive composer draws
// from nothing.
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "graphics/blend_tables.h"
#include "graphics/compositor.h"
#include "tests/graphics/compositor_test_support.h"

namespace {

using Canvas = std::vector<uint8_t>;

// Builds random layer trees from a seed, changes them frame by frame and checks the compositor's
// canvases against a slow composer that ignores dirty rectangles. RandomScene makes the layers and
// marks the area of each change dirty; ComposeWindowLayers then updates the real canvases, and
// CompareGroups redraws each group with NaiveCompose and looks for the first differing byte. Both
// sides draw with the same blend spans, so a difference points to clipping, occlusion, ordering or
// dirty areas rather than to blend arithmetic. Dirty rectangles are reset after the comparison, so
// that the next frame starts from its own changes.
int32_t ClampOpacity(int32_t v) { return v < 0 ? 0 : v > 256 ? 256 : v; }
// A mode number past the last one is drawn as normal, so 40 gives BLEND_NORMAL.
int32_t DrawnMode(int32_t mode) { return mode < BLEND_MODE_COUNT ? mode : BLEND_NORMAL; }

LayerRecord* RecordOf(const ObjectNode* n) { return static_cast<LayerRecord*>(n->payload); }

// The mask layer a path names (from the root of the layer tree, ':' stripped), or NULL.
const LayerRecord* MaskNamed(const char* name)
{
    if (!name || !name[0]) return nullptr;
    const ObjectNode* node = FindNodeByPath(g_treeRoots[TREE_LAYERS], name + (name[0] == ':' ? 1 : 0), 0);
    // A layer without pixels counts as no mask, and the child is then drawn unmasked, just as when
    // the path finds nothing.
    return node && RecordOf(node)->pixels ? RecordOf(node) : nullptr;
}

// Draws the whole group from nothing: every child in sibling order, clipped to the canvas only.
Canvas NaiveCompose(const ObjectNode* group)
{
    const LayerRecord* g = RecordOf(group);
    // The canvas starts as transparent black and has one row and one pixel more than the picture:
    // 64 x 48 takes 12288 + 256 + 4 bytes. Comparisons must therefore use width * height * 4 and
    // not the vector's size.
    Canvas canvas(size_t(g->width) * size_t(g->height) * 4 + size_t(g->width) * 4 + 4, 0);
    for (const ObjectNode* n = group->firstChild; n; n = n->nextSibling) {
        const LayerRecord* c = RecordOf(n);
        // Declared outside the folder branch because src points into it until the last row is
        // drawn.
        Canvas own;
        const uint8_t* src = c->pixels.get();
        bool alpha = c->hasAlpha;
        if (n->isFolder) {
            // A nested group is composed in full before its parent draws it, and it is drawn as
            // opaque whatever its hasAlpha says. This also has to come before FillMaskWeights
            // below, since the recursion may fill the weights for its own children.
            own = NaiveCompose(n);
            src = own.data();
            alpha = false;
        }
        bool named = c->maskName && c->maskName[0];
        int32_t opacity = ClampOpacity(c->opacity);
        // The progress test looks at the name's text, not at what it finds: with progress 0 a
        // child naming a nonexistent mask is skipped too, while a child with no name is drawn.
        if (!c->visible || opacity == 0 || (named && c->maskProgress == 0) || !src) continue;
        int64_t left = std::max<int64_t>(c->x, 0), top = std::max<int64_t>(c->y, 0);
        int64_t right = std::min<int64_t>(c->x + c->width, g->width);
        int64_t bottom = std::min<int64_t>(c->y + c->height, g->height);
        // A child wholly off the canvas must stop here; a negative width would turn into a huge
        // size_t length below.
        if (left >= right || top >= bottom) continue;
        // From progress 256 on the mask is not looked up and the child is drawn plainly.
        const LayerRecord* mask = c->maskProgress < 256 ? MaskNamed(c->maskName.get()) : nullptr;
        // Each mode has two neighbouring slots, the second for full opacity. opacity >> 8 is 1
        // only at 256, so mode 3 uses slot 7 at 256 and slot 6 at 255.
        int32_t slot = DrawnMode(c->blendMode) * 2;
        // The masked spans take no opacity argument, so it has to go in here, before the first row
        // is drawn.
        if (mask) FillMaskWeights(c->maskProgress, c->maskVague, opacity);
        size_t len = size_t(right - left) * 4;
        for (int64_t y = top; y < bottom; y++) {
            uint8_t* d = canvas.data() + (size_t(y) * size_t(g->width) + size_t(left)) * 4;
            // Offset of the first visible pixel in the child. For a child 10 wide at (-3, 2),
            // canvas row 4 starts at (2 * 10 + 3) * 4 = 92. The mask is read at the same offset,
            // which holds because it has the child's size.
            size_t at = (size_t(y - c->y) * size_t(c->width) + size_t(left - c->x)) * 4;
            if (mask && alpha)
                g_blendSpansAlphaMask[slot](d, src + at, mask->pixels.get() + at, c->maskProgress, c->maskVague, len);
            else if (mask)
                g_blendSpansMask[slot + (opacity >> 8)](d, src + at, mask->pixels.get() + at, c->maskProgress,
                                                         c->maskVague, len);
            else if (alpha)
                g_blendSpansAlpha[slot + (opacity >> 8)](d, src + at, opacity, len);
            else
                g_blendSpansOpaque[slot + (opacity >> 8)](d, src + at, opacity, len);
        }
    }
    return canvas;
}

// Compares every group below and including `group` with its naive canvas; "" when all agree.
std::string CompareGroups(const ObjectNode* group)
{
    const LayerRecord* g = RecordOf(group);
    Canvas want = NaiveCompose(group);
    size_t bytes = size_t(g->width) * size_t(g->height) * 4;
    for (size_t i = 0; i < bytes; i++)
        if (g->pixels[i] != want[i])
            return std::string("group '") + group->name + "' pixel (" + std::to_string(i / 4 % size_t(g->width)) +
                   ", " + std::to_string(i / 4 / size_t(g->width)) + ") byte " + std::to_string(i % 4) + ": " +
                   std::to_string(g->pixels[i]) + ", naive " + std::to_string(want[i]);
    // Hidden groups are compared as well, so their canvases must be kept up to date too. A parent
    // is checked before its children, so the outermost differing group is the one reported.
    for (const ObjectNode* n = group->firstChild; n; n = n->nextSibling) {
        if (!n->isFolder) continue;
        std::string fault = CompareGroups(n);
        if (!fault.empty()) return fault;
    }
    return "";
}

// The node pointers are borrowed from the layer tree and dangle once its children are freed, so
// each seed gets a new scene. Every random choice draws from the one generator, so adding or
// reordering a draw changes everything after it for that seed.
struct RandomScene {
    std::mt19937 rng;
    std::vector<ObjectNode*> layers;           // every image and group below W0
    std::vector<ObjectNode*> masks;            // mask images under the undrawn folder "M"
    std::map<ObjectNode*, ObjectNode*> maskOf; // layer -> its mask
    ObjectNode* cover = nullptr;
    ObjectNode* curtain = nullptr;  // over the whole window while shown
    // Shared by layers and masks, so no two generated names are alike.
    int names = 0;

    explicit RandomScene(uint32_t seed) : rng(seed) {}

    // Both ends are included, and lo must not exceed hi.
    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    bool Chance(int percent) { return Uniform(1, 100) <= percent; }

    // Fills the half-open area from (x0, y0) up to but not including (x1, y1). About a third of
    // the bytes are forced to the ends and the middle of the range, which plain random bytes would
    // seldom hit together.
    void Paint(LayerRecord* r, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    {
        static const uint8_t edges[] = {0, 1, 127, 128, 254, 255};
        for (int32_t y = y0; y < y1; y++)
            for (int32_t x = x0; x < x1; x++)
                for (int k = 0; k < 4; k++)
                    r->pixels[(size_t(y) * size_t(r->width) + size_t(x)) * 4 + size_t(k)] =
                        Chance(30) ? edges[Uniform(0, 5)] : uint8_t(Uniform(0, 255));
    }

    void SetAttributes(ObjectNode* node)
    {
        LayerRecord* r = RecordOf(node);
        static const int16_t opacities[] = {256, 256, 256, 255, 128, 1, 0, 300, -5};
        // Some shown layers get 2 instead of 1, since any nonzero value counts as visible.
        r->visible = Chance(85) ? uint8_t(Chance(90) ? 1 : 2) : 0;
        // The list favours 256, which the opaque copy and occlusion need, and includes 300 and -5
        // to exercise clamping at both ends.
        r->opacity = Chance(30) ? int16_t(Uniform(0, 256)) : opacities[Uniform(0, 8)];
        r->blendMode = Chance(40) ? 0 : uint8_t(Chance(90) ? Uniform(0, 18) : Uniform(19, 255));
        r->hasAlpha = uint8_t(Chance(50));
        // The normal mode's alpha spans work on pixel pairs with their own arithmetic, so their bytes
        // depend on where a span starts and ends, that is on the dirty rectangle: an incremental frame
        // and a full recomposition differ there by design. Every other span is exact per pixel.
        if (r->hasAlpha && DrawnMode(r->blendMode) == BLEND_NORMAL) r->blendMode = uint8_t(Uniform(1, 18));
        static const int16_t progresses[] = {0, 256, 1, 255, 128};
        r->maskProgress = Chance(50) ? progresses[Uniform(0, 4)] : int16_t(Uniform(0, 256));
        static const int16_t vagues[] = {0, 256, 255, 1, 300};
        r->maskVague = Chance(50) ? vagues[Uniform(0, 4)] : int16_t(Uniform(0, 256));
        // The name is cleared first, so a layer that takes neither branch below ends up without a
        // mask.
        r->maskName[0] = '\0';
        auto mask = maskOf.find(node);
        if (mask != maskOf.end() && Chance(80))
            std::snprintf(r->maskName.get(), LAYER_TEXT_BYTES, ":M/%s", mask->second->name);
        else if (Chance(5))
            std::snprintf(r->maskName.get(), LAYER_TEXT_BYTES, ":M/nowhere");
    }

    // The mask copies the layer's size because the compositor stops with an error on any other
    // size. It must be added before SetAttributes runs, which can only name a mask already in
    // maskOf.
    void AddMask(ObjectNode* node)
    {
        const LayerRecord* r = RecordOf(node);
        std::string path = "M/k" + std::to_string(names++);
        ObjectNode* mask = LayerWorld::AddImage(path.c_str(), r->width, r->height, 0, 0);
        Paint(RecordOf(mask), 0, 0, r->width, r->height);
        masks.push_back(mask);
        maskOf[node] = mask;
    }

    void Place(LayerRecord* r, int32_t parentWidth, int32_t parentHeight)
    {
        // The ordinary range runs from just outside one edge to just outside the other: at -width
        // or at parentWidth no column is visible. One draw in ten puts the layer far away instead.
        r->x = Chance(10) ? (Chance(50) ? -1000 : 1000) : Uniform(-r->width, parentWidth);
        r->y = Chance(10) ? (Chance(50) ? -1000 : 1000) : Uniform(-r->height, parentHeight);
    }

    // Groups are made at depths 0 to 2, so a branch holds at most three nested groups and the
    // recursion ends with images.
    void Build(const std::string& path, int depth)
    {
        const LayerRecord* parent = RecordOf(FindNodeByPath(g_treeRoots[TREE_LAYERS], path.c_str(), 1));
        int children = Uniform(2, 5);
        for (int i = 0; i < children; i++) {
            std::string child = path + "/n" + std::to_string(names++);
            // Seven possible priorities for up to five siblings make ties common, so the order
            // among equals is tested too.
            int64_t priority = Uniform(-3, 3);
            ObjectNode* node;
            if (depth < 3 && Chance(30)) {
                node = LayerWorld::AddGroup(child.c_str(), Uniform(6, 40), Uniform(4, 30), 0, 0, priority);
                Build(child, depth + 1);
            } else {
                node = LayerWorld::AddImage(child.c_str(), Uniform(1, 40), Uniform(1, 30), 0, 0, priority);
                Paint(RecordOf(node), 0, 0, RecordOf(node)->width, RecordOf(node)->height);
            }
            Place(RecordOf(node), parent->width, parent->height);
            if (Chance(35)) AddMask(node);
            SetAttributes(node);
            layers.push_back(node);
        }
    }

    // The cover and the curtain stay out of the layers list, so Change cannot alter them and they
    // remain plain images that can hide what lies below. Priorities 100 and 101 put them above the
    // scene's -3 to 3.
    void MakeCover()
    {
        cover = LayerWorld::AddImage("W0/cover", 30, 25, 0, 0, 100);
        Paint(RecordOf(cover), 0, 0, 30, 25);
        MoveCover();
        // Spans columns -3 to 66 and rows -2 to 49, so it overlaps every edge of the 64 x 48
        // window.
        curtain = LayerWorld::AddImage("W0/curtain", 70, 52, -3, -2, 101);
        Paint(RecordOf(curtain), 0, 0, 70, 52);
        RecordOf(curtain)->visible = uint8_t(Chance(50));
    }

    void ToggleCurtain()
    {
        RecordOf(curtain)->visible = uint8_t(!RecordOf(curtain)->visible);
        // One mark is enough because the area is the same whether the curtain was just shown or
        // hidden.
        MarkLayerDirty(curtain);
    }

    void MoveCover()
    {
        // The old place needs redrawing as much as the new one; without this mark the cover's
        // former pixels would stay on the canvas.
        MarkLayerDirty(cover);
        RecordOf(cover)->x = Uniform(-10, 44);
        RecordOf(cover)->y = Uniform(-10, 30);
        MarkLayerDirty(cover);
    }

    // One change as a command makes it: the old area marked, the change, the new area marked.
    void Change()
    {
        ObjectNode* node = layers[size_t(Uniform(0, int(layers.size()) - 1))];
        LayerRecord* r = RecordOf(node);
        MarkLayerDirty(node);
        switch (Uniform(0, 4)) {
        case 0: Place(r, RecordOf(node->parent)->width, RecordOf(node->parent)->height); break;
        case 1: SetAttributes(node); break;
        case 2:
            // A group's pixels come from its children, so painting them directly would be
            // meaningless.
            if (!node->isFolder) {
                int32_t x0 = Uniform(0, r->width - 1), y0 = Uniform(0, r->height - 1);
                // Starting the far corner at x0 + 1 and y0 + 1 guarantees at least one painted
                // pixel.
                Paint(r, x0, y0, Uniform(x0 + 1, r->width), Uniform(y0 + 1, r->height));
            }
            break;
        case 3:
            if (!masks.empty()) {
                ObjectNode* mask = masks[size_t(Uniform(0, int(masks.size()) - 1))];
                LayerRecord* m = RecordOf(mask);
                Paint(m, 0, 0, m->width, m->height);
                // The layers drawn through this mask change where the mask does.
                for (auto& [layer, itsMask] : maskOf)
                    if (itsMask == mask) MarkLayerDirty(layer);
            }
            break;
        // Both 1 and 2 turn into 0, and 0 turns into 1.
        default: r->visible = uint8_t(!r->visible); break;
        }
        MarkLayerDirty(node);
    }
};

struct CompositorDiff : LayerWorld, ::testing::WithParamInterface<int> {};

TEST_P(CompositorDiff, IncrementalFramesEqualFullRecomposition)
{
    TestRenderWorkers workers(GetParam());
    if (GetParam() == 0) g_workerThreadCount = 0;
    // The mask folder sits beside W0, not below it, so its images are not drawn as layers. It is
    // made once, and its children are replaced for every seed.
    ASSERT_NE(CreateGroupLayer("M", 1, 1, 50), nullptr);
    for (uint32_t seed = 1; seed <= 12; seed++) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        FreeLayerChildren(W0());
        FreeLayerChildren(FindNodeByPath(g_treeRoots[TREE_LAYERS], "M", 1));
        // W0's canvas still holds the last seed's picture, so W0 is marked dirty before the new
        // scene is composed.
        MarkLayerChainDirty(W0());
        RandomScene scene(seed);
        scene.Build("W0", 0);
        scene.MakeCover();
        for (int frame = 0; frame < 12; frame++) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            // Frame 0 checks the freshly built scene; the 11 after it check incremental updates.
            if (frame > 0) {
                int changes = scene.Uniform(1, 6);
                for (int i = 0; i < changes; i++) scene.Change();
                if (scene.Chance(70)) scene.MoveCover();
                if (scene.Chance(40)) scene.ToggleCurtain();
            }
            ASSERT_EQ(ComposeWindowLayers(g_windowRecords[0]), 0) << g_errorMessageText;
            std::string fault = CompareGroups(W0());
            if (!fault.empty()) {
                for (const ObjectNode* n = W0()->firstChild; n; n = n->nextSibling) {
                    // n0 is the first name Build hands out, so it is always a direct child of W0.
                    // When it is a group, its children's attributes are printed as well.
                    if (std::string(n->name) != "n0") continue;
                    const LayerRecord* g = RecordOf(n);
                    fprintf(stderr, "n0 %dx%d at %ld,%ld\n", g->width, g->height, (long)g->x, (long)g->y);
                    for (const ObjectNode* c = n->firstChild; c; c = c->nextSibling) {
                        const LayerRecord* r = RecordOf(c);
                        fprintf(stderr, "  %s%s key %ld %dx%d at %ld,%ld vis %d op %d mode %d alpha %d mask '%s' p %d v %d\n", c->name, c->isFolder ? "/" : "", (long)c->sortKey, r->width, r->height, (long)r->x, (long)r->y, r->visible, r->opacity, r->blendMode, r->hasAlpha, r->maskName.get(), r->maskProgress, r->maskVague);
                    }
                }
            }
            ASSERT_EQ(fault, "");
            // Must follow the comparison and run every frame; otherwise old dirty areas would pile
            // up and hide an area that a later change failed to mark.
            ResetLayerDirtyRects(g_treeRoots[TREE_LAYERS]->firstChild);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Workers, CompositorDiff, ::testing::Values(0, 1, 2),
                         [](const auto& info) { return "Workers" + std::to_string(info.param); });

}  // namespace
