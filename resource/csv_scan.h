// The comma-separated text scan of the CSV commands: one pass over a file's bytes that hands each element
// to a sink, so loading and counting see the same elements.
#pragma once
#include <cstddef>
#include <cstdint>

// The longest element handed on: longer ones are cut to this many bytes at a character boundary.
constexpr size_t CSV_ELEMENT_BYTES = 4095;

// Receives one element (not NUL-terminated); nonzero stops the scan.
using CsvElementSink = int (*)(void* ctx, const char* bytes, size_t length);

// Splits the bytes into elements: a comma outside quotes ends a field; double quotes and single quotes
// toggle their quoting and stay in the field; blanks and tabs before a field's first other byte are
// dropped; a Shift-JIS lead byte takes the byte after it. At a line end (LF, CR, CR LF) a field after a
// comma is an element, then a line with content gives an element of the one character CR; double quotes
// close there, single quotes stay open. A field still open at the end of the data is dropped.
// The number of elements, or -1 when the sink stopped the scan.
int64_t ScanCsv(const uint8_t* data, size_t size, CsvElementSink sink, void* ctx);
