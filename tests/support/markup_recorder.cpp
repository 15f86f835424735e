/*
 * Plain callbacks that find their MarkupRecorder through the context pointer and store what they
 * are given: runs pile up in call order, while a rectangle is replaced by the next one.
 */
#include "tests/support/markup_recorder.h"

namespace {

void Restore(void* ctx, int x, int y, int w, int h)
{
    auto& r = *static_cast<MarkupRecorder*>(ctx);
    r.restored = true;
    r.restore = {x, y, w, h};
}

void Draw(void* ctx, const MarkupRun& run)
{
    static_cast<MarkupRecorder*>(ctx)->runs.push_back(RecordedRun{run.x, run.y, std::string(run.bytes, size_t(run.length)),
                                                                   run.charWidth, run.charHeight, run.advance, run.bold,
                                                                   run.italic, run.colour});
}

void Present(void* ctx, int x, int y, int w, int h)
{
    auto& r = *static_cast<MarkupRecorder*>(ctx);
    r.presented = true;
    r.present = {x, y, w, h};
}

}  // namespace

// The sink holds this recorder's address, so the recorder must outlive it and stay in place.
MarkupSink MarkupRecorder::Sink() { return MarkupSink{Restore, Draw, Present, this}; }
