// The image-operation command (slot 2): resolves the source, output and third layers, reads the region,
// sizes and value, and carries out the first selector the instruction gives in the order of precedence;
// selectors 46 (text slot) and 47 (text) do their work and let the walk go on.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string_view>

#include "core/errors.h"
#include "core/sjis.h"
#include "graphics/compositor.h"
#include "graphics/fonts.h"
#include "graphics/glyph_draw.h"
#include "graphics/image_op_state.h"
#include "graphics/image_ops.h"
#include "graphics/layer.h"
#include "graphics/layer_commands.h"
#include "script/args.h"
#include "script/types.h"

namespace {

const char* CommandName()
{
    return SLOT_LAYER_IMAGE_OP < g_commandNames.size() && g_commandNames[SLOT_LAYER_IMAGE_OP]
               ? g_commandNames[SLOT_LAYER_IMAGE_OP]
               : "";
}

// A group source: its whole canvas marked and composed now, so that its pixels are current.
int ComposeGroupSource(ObjectNode* node, LayerRecord* group)
{
    group->fullRedraw = 1;
    group->dirtyRect = {0, 0, int64_t(group->width) - 1, int64_t(group->height) - 1};
    group->dirtyRectValid = 1;
    return ComposeLayerChildren(node, 1);
}

// The image layer of arg `id`, made at priority 1 when missing and marked dirty: NULL after a report.
ObjectNode* OutputLayer(int id)
{
    char path[PATH_SCRATCH_BYTES];
    ObjectNode* node = nullptr;
    const int32_t kind = ResolveLayerPath(LayerArgText(id), path, &node);
    if (kind < 0) return nullptr;
    if (kind == 1) {
        ReportErrorAtLineF(ERR_IMAGE_OP_GROUP_OUTPUT, 1, CommandName(), path);
        return nullptr;
    }
    if (!node) {
        node = CreateNode(g_treeRoots[TREE_LAYERS], path, 1, 0);
        if (!node) return nullptr;
        if (!CreateLayerRecord(node)) {
            FreeLayerNode(node);
            return nullptr;
        }
    } else if (!node->payload && !CreateLayerRecord(node)) {
        return nullptr;
    }
    MarkLayerDirty(node);
    return node;
}

// Arg 4, evaluated as an integer by its kind's evaluator (0 when absent): false after a report.
bool EvaluateValue(int64_t* value)
{
    *value = 0;
    const int position = g_commandArgs.argPosition[4];
    if (position == 0 || !g_commandArgs.rawExpr[position]) return true;
    IntExprEval eval = IntEvaluatorFor(g_commandArgs.exprKind[position]);
    if (!eval) return false;
    *value = eval(g_commandArgs.rawExpr[position], uint32_t(g_commandArgs.exprLength[position]));
    return true;
}

int64_t ArgOr(int id, int64_t fallback) { return LayerArgGiven(id) ? LayerArgInt(id) : fallback; }

void ReadRegion(ImageOpState& s)
{
    const int64_t defaults[4] = {0, 0, s.width - 1, s.height - 1};
    const int64_t limits[4] = {s.width - 1, s.height - 1, s.width - 1, s.height - 1};
    for (int k = 0; k < 4; k++) {
        s.region[k] = ArgOr(6 + k, defaults[k]);
        s.clamped[k] = std::max<int64_t>(0, std::min(s.region[k], limits[k]));
        s.rect100[k] = ArgOr(12 + k, int64_t(uint64_t(s.region[k]) * 100));
    }
    for (int k = 0; k < 2; k++) {
        s.size[k] = ArgOr(10 + k, 0);
        s.size100[k] = ArgOr(16 + k, int64_t(uint64_t(s.size[k]) * 100));
    }
}

// The conditions of a selector in their order: the value range, region arguments that must be absent,
// the output layer that must be present. 0, or -1 after the report.
int CheckSelector(const ImageOpState& s, const ImageOpSelector& row)
{
    if (row.hasRange && (s.value < row.min || s.value > row.max))
        return ImageOpRangeError(4, s.value, row.min, row.max);
    if (row.regionError)
        for (int id = 6; id <= 9; id++)
            if (LayerArgGiven(id)) return ImageOpSelectorError(row.regionError, row.id);
    if (row.outputError && !s.output) return ImageOpSelectorError(row.outputError, row.id);
    return 0;
}

// Selector 47: each character of arg 5 drawn in the current slot's style, the pen moving right by each
// advance. A lone lead byte before the text's end ends it.
void DrawText(const ImageOpState& s, const int64_t* region)
{
    const TextStyle& style = g_textStyles[g_currentFontSlot];
    const char* text = LayerArgText(5);
    int64_t x = region[0];
    const int64_t y = region[1];
    for (size_t i = 0; text[i];) {
        const size_t n = IsSjisLeadByte(text[i]) ? 2 : 1;
        if (n == 2 && !text[i + 1]) break;
        x += DrawOutlinedGlyph(std::string_view(text + i, n), style.topColour, style.bottomColour, style.fontSize,
                               style.lineHeight, style.bold, style.smooth, int32_t(uint32_t(uint64_t(s.value))), x,
                               y, style.glyphOnly, s.source);
        i += n;
    }
}

// The first selector given other than 46 and 47, or NULL.
const ImageOpSelector* ChosenSelector()
{
    for (int32_t k = 0; k < IMAGE_OP_SELECTOR_COUNT; k++) {
        const ImageOpSelector& row = IMAGE_OP_SELECTORS[k];
        if (row.run && LayerArgGiven(row.id)) return &row;
    }
    return nullptr;
}

int WalkSelectors(ImageOpState& s)
{
    const ImageOpSelector* chosen = ChosenSelector();
    const int64_t* penRegion = !chosen || chosen->clamped ? s.clamped : s.region;
    for (int32_t k = 0; k < IMAGE_OP_SELECTOR_COUNT; k++) {
        const ImageOpSelector& row = IMAGE_OP_SELECTORS[k];
        if (!LayerArgGiven(row.id)) continue;
        if (row.id == 46) {
            const int64_t slot = LayerArgInt(46);
            if (slot < 0 || slot >= FONT_SLOTS) return ImageOpRangeError(46, slot, 0, FONT_SLOTS - 1);
            SelectFontSlot(int32_t(slot));
            continue;
        }
        if (row.id == 47) {
            if (!LayerArgGiven(5)) return -1;
            DrawText(s, penRegion);
            continue;
        }
        if (CheckSelector(s, row)) return -1;
        return row.run(s, row);
    }
    SelectFontSlot(0);
    return 0;
}

}  // namespace

int32_t SaturateInt32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

const char* ImageOpParamName(int param)
{
    if (SLOT_LAYER_IMAGE_OP >= g_commandParamNames.size()) return "";
    const std::vector<const char*>& names = g_commandParamNames[SLOT_LAYER_IMAGE_OP];
    return size_t(param) < names.size() && names[size_t(param)] ? names[size_t(param)] : "";
}

int ImageOpRangeError(int param, int64_t value, int64_t min, int64_t max)
{
    ReportErrorAtLineF(ERR_ARG_RANGE, 1, CommandName(), ImageOpParamName(param), value, min, max);
    return -1;
}

int ImageOpSelectorError(int32_t code, int selector)
{
    ReportErrorAtLineF(code, 1, CommandName(), ImageOpParamName(selector));
    return -1;
}

int CmdLayerImageOp()
{
    if (FetchCommandArgs(SLOT_LAYER_IMAGE_OP)) return -1;
    ImageOpState s;
    char path[PATH_SCRATCH_BYTES];
    const int32_t kind = ResolveLayerPath(LayerArgText(0), path, &s.source);
    if (kind < 0) return -1;
    s.record = LayerRecordOf(s.source);
    if (!s.record) return 0;
    if (kind == 1 && ComposeGroupSource(s.source, s.record)) return -1;
    if (LayerArgGiven(1)) {
        s.layerMode = LayerArgGiven(2) ? 2 : 1;
        if (!(s.output = OutputLayer(1))) return -1;
        if (s.layerMode == 2 && !(s.third = OutputLayer(2))) return -1;
    }
    s.width = s.record->width;
    s.height = s.record->height;
    ReadRegion(s);
    if (!EvaluateValue(&s.value)) return -1;
    return WalkSelectors(s);
}
