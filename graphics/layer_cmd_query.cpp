// The layer-query command: one property of a layer, a pixel under a window point or of the image, or
// an edge of the box around the image's visible pixels, stored into the variable of argument 19.
#include <algorithm>
#include <cstring>

#include "core/errors.h"
#include "core/window_record.h"
#include "graphics/layer.h"
#include "graphics/layer_commands.h"
#include "script/args.h"
#include "script/types.h"
#include "script/variables.h"

namespace {

constexpr int OUT_ID = 19;
constexpr int ARG_X = 20;
constexpr int ARG_Y = 21;

uint32_t PixelOf(const LayerRecord* r, int64_t x, int64_t y)
{
    uint32_t v;
    std::memcpy(&v, r->pixels.get() + (size_t(y) * size_t(r->width) + size_t(x)) * 4, 4);
    return v;
}

bool InsideImage(const LayerRecord* r, int64_t x, int64_t y)
{
    return r->pixels && x >= 0 && y >= 0 && x < r->width && y < r->height;
}

// The layer's pixel under a point of window number `selector` (clamped to 0..3), or false when the
// point is outside the window or the layer.
bool PixelUnderWindowPoint(const ObjectNode* node, const LayerRecord* r, int64_t selector, uint32_t* pixel)
{
    const WindowRecord* w = g_windowRecords[std::clamp<int64_t>(selector, 0, WINDOW_COUNT - 1)];
    if (!w) return false;
    const int64_t px = LayerArgGiven(ARG_X) ? LayerArgInt(ARG_X) : w->mouseX;
    const int64_t py = LayerArgGiven(ARG_Y) ? LayerArgInt(ARG_Y) : w->mouseY;
    if (px < 0 || py < 0 || px >= w->width || py >= w->height) return false;
    int64_t x = 0, y = 0;
    for (const ObjectNode* n = node; n; n = n->parent) {
        if (!n->name || !n->name[0] || !n->payload) continue;
        const LayerRecord* level = static_cast<const LayerRecord*>(n->payload);
        x += level->x;
        y += level->y;
    }
    if (!InsideImage(r, px - x, py - y)) return false;
    *pixel = PixelOf(r, px - x, py - y);
    return true;
}

// Selector 18: 1 top row, 2 bottom row, 3 left column, 4 right column of the pixels whose alpha is not
// 0; -1 without such a pixel; 0 for any other edge.
int64_t AlphaBoxEdge(const LayerRecord* r, int64_t edge)
{
    if (edge < 1 || edge > 4) return 0;
    int64_t top = -1, bottom = -1, left = -1, right = -1;
    for (int64_t y = 0; r->pixels && y < r->height; y++) {
        for (int64_t x = 0; x < r->width; x++) {
            if ((PixelOf(r, x, y) >> 24) == 0) continue;
            if (top < 0) top = y;
            bottom = y;
            if (left < 0 || x < left) left = x;
            right = std::max(right, x);
        }
    }
    const int64_t edges[4] = {top, bottom, left, right};
    return edges[edge - 1];
}

const char* ParamName(int param)
{
    if (SLOT_LAYER_QUERY >= g_commandParamNames.size()) return "";
    const std::vector<const char*>& names = g_commandParamNames[SLOT_LAYER_QUERY];
    return size_t(param) < names.size() && names[size_t(param)] ? names[size_t(param)] : "";
}

const char* CommandName()
{
    return SLOT_LAYER_QUERY < g_commandNames.size() && g_commandNames[SLOT_LAYER_QUERY]
               ? g_commandNames[SLOT_LAYER_QUERY]
               : "";
}

// The selectors in the order they are tested; the first one given wins.
const int SELECTORS[] = {1, 2, 3, 8, 9, 10, 4, 5, 6, 11, 12, 13, 14, 15, 16, 17, 18};

// The integer result of a selector other than 9: 0, or -1 after a report.
int SelectorResult(int selector, const ObjectNode* node, const LayerRecord* r, int64_t* result)
{
    const int64_t v = LayerArgInt(selector);
    uint32_t pixel = 0;
    switch (selector) {
    case 1: *result = 1; break;
    case 2: *result = r->visible; break;
    case 3: *result = r->opacity; break;
    case 8: *result = r->maskProgress; break;
    case 10: *result = r->maskVague; break;
    case 4: *result = r->x; break;
    case 5: *result = r->y; break;
    case 6: *result = node->sortKey; break;
    case 11: *result = r->blendMode; break;
    case 12: *result = r->width; break;
    case 13: *result = r->height; break;
    case 14: *result = PixelUnderWindowPoint(node, r, v, &pixel) ? int64_t(pixel & 0xFFFFFFu) : -1; break;
    case 15: *result = PixelUnderWindowPoint(node, r, v, &pixel) ? int64_t(pixel >> 24) : -1; break;
    case 16: *result = PixelUnderWindowPoint(node, r, v, &pixel) ? int64_t(int32_t(pixel)) : -1; break;
    case 17:
        if (!LayerArgGiven(ARG_X) || !LayerArgGiven(ARG_Y)) {
            ReportErrorAtLineF(ERR_LAYER_QUERY_POINT, 1, CommandName(), ParamName(17));
            return -1;
        }
        *result = InsideImage(r, LayerArgInt(ARG_X), LayerArgInt(ARG_Y))
                      ? int64_t(PixelOf(r, LayerArgInt(ARG_X), LayerArgInt(ARG_Y)) & 0xFFFFFFu)
                      : -1;
        break;
    case 18: *result = AlphaBoxEdge(r, LayerArgInt(ARG_X)); break;
    default: *result = 0; break;
    }
    return 0;
}

}  // namespace

int CmdLayerQuery()
{
    if (FetchCommandArgs(SLOT_LAYER_QUERY) != 0) return -1;
    char path[PATH_SCRATCH_BYTES];
    ObjectNode* node = nullptr;
    if (ResolveLayerPath(LayerArgText(0), path, &node) < 0) return -1;
    // Without a receiving variable there is nowhere to store.
    if (!LayerArgGiven(OUT_ID)) return 0;
    const uint8_t out = g_commandArgs.argPosition[OUT_ID];
    const int32_t id = g_commandArgs.varId[out], element = g_commandArgs.varElement[out];
    const LayerRecord* r = node ? static_cast<const LayerRecord*>(node->payload) : nullptr;
    if (!r) {
        SetVarElementEmpty(id, element);
        return 0;
    }
    const int* chosen = std::find_if(std::begin(SELECTORS), std::end(SELECTORS), LayerArgGiven);
    const int selector = chosen == std::end(SELECTORS) ? 0 : *chosen;
    if (selector == 9) {
        SetVarElementString(id, element, r->maskName ? r->maskName.get() : "");
        return 0;
    }
    int64_t result = 0;
    if (SelectorResult(selector, node, r, &result) != 0) return -1;
    SetVarElementInt(id, element, result);
    return 0;
}
