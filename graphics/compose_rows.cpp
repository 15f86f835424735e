// The row routines of the compose jobs: each draws its band of the blit rectangle, one blend span per
// row, from the child's image (and its mask) into the group's canvas.
#include <cstddef>

#include "core/startup.h"
#include "graphics/blend_tables.h"
#include "graphics/compositor.h"
#include "graphics/layer.h"
#include "graphics/render_worker.h"

namespace {

struct RowPointers {
    uint8_t* dst;
    const uint8_t* src;
    const uint8_t* mask;
};

RowPointers RowsOf(const RenderJob& job, int32_t r)
{
    const LayerRecord* d = job.dstLayer;
    const LayerRecord* s = job.srcLayer;
    RowPointers rows;
    rows.dst = d->pixels.get() + (size_t(job.dstY + r) * size_t(d->width) + size_t(job.dstX)) * 4;
    rows.src = s->pixels.get() + (size_t(job.srcY + r) * size_t(s->width) + size_t(job.srcX)) * 4;
    rows.mask = job.maskPixels ? job.maskPixels + (size_t(job.srcY + r) * size_t(job.maskLayer->width) +
                                                   size_t(job.srcX)) * 4
                               : nullptr;
    return rows;
}

int32_t SlotOf(const LayerRecord* child, int32_t opacity) { return EffectiveBlendMode(child) * 2 + (opacity >> 8); }

// One table of opacity spans over the job's band.
int ComposeWithSpans(const RenderJob& job, BlendSpanFn const* table)
{
    int32_t opacity = EffectiveOpacity(job.srcLayer);
    BlendSpanFn span = table[SlotOf(job.srcLayer, opacity)];
    size_t len = size_t(job.spanWidth) * 4;
    for (int32_t r = job.firstRow; r < job.endRow; r++) {
        RowPointers rows = RowsOf(job, r);
        span(rows.dst, rows.src, opacity, len);
    }
    return 0;
}

int ComposeWithMaskSpans(const RenderJob& job, BlendMaskSpanFn span)
{
    const LayerRecord* child = job.srcLayer;
    size_t len = size_t(job.spanWidth) * 4;
    for (int32_t r = job.firstRow; r < job.endRow; r++) {
        RowPointers rows = RowsOf(job, r);
        span(rows.dst, rows.src, rows.mask, child->maskProgress, child->maskVague, len);
    }
    return 0;
}

}  // namespace

int ComposeRowsOpaque(const RenderJob& job) { return ComposeWithSpans(job, g_blendSpansOpaque); }

int ComposeRowsAlpha(const RenderJob& job) { return ComposeWithSpans(job, g_blendSpansAlpha); }

int ComposeRowsOpaqueMask(const RenderJob& job)
{
    const LayerRecord* child = job.srcLayer;
    return ComposeWithMaskSpans(job, g_blendSpansMask[SlotOf(child, EffectiveOpacity(child))]);
}

// The alpha-mask table is read at column 0 whatever the opacity: the mask weights carry it.
int ComposeRowsAlphaMask(const RenderJob& job)
{
    return ComposeWithMaskSpans(job, g_blendSpansAlphaMask[EffectiveBlendMode(job.srcLayer) * 2]);
}
