// Shift-JIS byte texts of the installer: the lead-byte test and bounded copies into fixed buffers.
#pragma once
#include <cstddef>

#include "common/sjis_lead.h"

inline bool IsSjisLeadByte(unsigned char b) { return IsSjisLead(b); }

// Copies src into dst of dstSize bytes, cut at dstSize - 1 bytes; a null src gives the empty text.
void CopyTextBounded(char* dst, size_t dstSize, const char* src);
// Appends src to the text in dst, cut so that dst never holds more than dstSize - 1 bytes.
void AppendTextBounded(char* dst, size_t dstSize, const char* src);
template <size_t N> void CopyText(char (&dst)[N], const char* src) { CopyTextBounded(dst, N, src); }
template <size_t N> void AppendTextTo(char (&dst)[N], const char* src) { AppendTextBounded(dst, N, src); }

// Compares two texts with the ASCII letters folded to one case.
bool EqualsNoCase(const char* a, const char* b);
// True when the text's last character (double-byte characters stepped over) is the single byte c.
bool EndsWithChar(const char* text, char c);
