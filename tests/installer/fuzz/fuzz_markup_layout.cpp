// Fuzzes the markup layout through the recording sink: runs stay within their buffer and the layout ends.
// The first byte sets the box's hanging flag and sizes; the rest is the text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "installer/markup_text.h"
#include "tests/support/markup_recorder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    TextBox box;
    box.x = 8;
    box.y = 8;
    box.width = 40 + (data[0] & 0x3F) * 8;
    box.height = 30 + (data[0] >> 6) * 100;
    box.hanging = data[0] & 1;
    MarkupRecorder rec;
    int result = LayoutMarkupText(box, text.c_str(), 1, 1, rec.Sink());
    if (result != 0 && result != 1) std::abort();
    for (const RecordedRun& run : rec.runs)
        if (run.bytes.empty() || run.bytes.size() >= size_t(MARKUP_RUN_SIZE) || run.charWidth < 0 ||
            run.charWidth > 8192 || run.charHeight < 0 || run.charHeight > 8192)
            std::abort();
    return 0;
}
