/*
 * Walks the bytes once, tracking where the current field starts and which quotes are open, and
 * passes finished fields to the sink through Emit; the CR element of a line end goes to the sink
 * directly. CsvScan carries the sink, its context and the running count. For the bytes "a, b" and
 * an LF the sink gets a, b and CR, and the result is 3.
 */
#include "resource/csv_scan.h"

#include "common/sjis_lead.h"

namespace {

struct CsvScan {
    const uint8_t* data;
    CsvElementSink sink;
    void* ctx;
    int64_t count = 0;
};

// Hands on data[start, end), cut to CSV_ELEMENT_BYTES without splitting a character. 0, or -1 when the
// sink stopped.
int Emit(CsvScan& s, size_t start, size_t end)
{
    size_t length = 0;
    while (start + length < end) {
        // A lead byte at the field's very end counts as one byte. With 4094 bytes taken, a
        // double-byte character would make 4096, so the cut falls at 4094.
        const size_t step = IsSjisLead(s.data[start + length]) && start + length + 1 < end ? 2 : 1;
        if (length + step > CSV_ELEMENT_BYTES) break;
        length += step;
    }
    s.count++;
    return s.sink(s.ctx, reinterpret_cast<const char*>(s.data + start), length) != 0 ? -1 : 0;
}

}  // namespace

int64_t ScanCsv(const uint8_t* data, size_t size, CsvElementSink sink, void* ctx)
{
    CsvScan s{data, sink, ctx};
    size_t fieldStart = 0;
    bool inDouble = false, inSingle = false, leading = true, lineContent = false, afterComma = false;
    size_t i = 0;
    while (i < size) {
        const uint8_t c = data[i];
        if (c == '\n' || c == '\r') {
            // Without a comma before it the field is not handed on: the line abc alone gives just
            // the CR.
            if (afterComma && Emit(s, fieldStart, i) != 0) return -1;
            afterComma = false;
            if (lineContent) {
                static const uint8_t CR = '\r';
                s.count++;
                if (sink(ctx, reinterpret_cast<const char*>(&CR), 1) != 0) return -1;
            }
            i += c == '\r' && i + 1 < size && data[i + 1] == '\n' ? 2 : 1;
            fieldStart = i;
            inDouble = false;
            leading = true;
            lineContent = false;
            continue;
        }
        if (c == ',' && !inDouble && !inSingle) {
            if (Emit(s, fieldStart, i) != 0) return -1;
            fieldStart = ++i;
            afterComma = true;
            leading = true;
            continue;
        }
        if (c == '"' || c == '\'') {
            if (c == '"') inDouble = !inDouble;
            else inSingle = !inSingle;
            leading = false;
        } else if ((c == ' ' || c == '\t') && leading) {
            fieldStart = i + 1;
        } else if (c != ' ' && c != '\t') {
            leading = false;
            // Quotes, blanks and splitting commas leave lineContent unset, so a line of only these
            // gives no CR.
            lineContent = true;
            if (IsSjisLead(c) && i + 1 < size) i++;
        }
        i++;
    }
    return s.count;
}
