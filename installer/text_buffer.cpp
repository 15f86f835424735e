/*
 * Keeps a text in one heap block and either cuts it into tokens or builds it by appending and
 * writes it out. Both uses share pos: it is the read position after LoadTextFile and the end of
 * the written text for AppendText and SaveTextFile. Appending right after a load therefore
 * overwrites the text from its start, and saving after reading writes only the part already read.
 * ReadToken hands quoted strings and comments to helpers that move the same pos.
 */
#include "installer/text_buffer.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "installer/sjis_text.h"
#include "platform/files.h"

TextBuffer::TextBuffer() { InitTextBuffer(); }

TextBuffer::~TextBuffer() { FreeTextBuffer(); }

void TextBuffer::InitTextBuffer()
{
    FreeTextBuffer();
    atEnd = 0;
    line = 1;
    pos = 0;
    size = 0;
}

void TextBuffer::FreeTextBuffer()
{
    // Clearing owns makes a repeated call harmless. pos and size keep their old values here, so
    // callers that go on using the object reset them.
    if (owns) std::free(data);
    data = nullptr;
    owns = 0;
}

void TextBuffer::ResetTextBuffer()
{
    FreeTextBuffer();
    line = 1;
    // The text is gone with its memory: nothing is left to read.
    pos = 0;
    size = 0;
}

int TextBuffer::AllocTextBuffer(int n)
{
    if (owns) return 0;
    if (n < 0) n = 0;
    char* block = static_cast<char*>(std::calloc(size_t(n) + 1, 1));
    if (!block) return 0;
    data = block;
    owns = 1;
    size = n;
    pos = 0;
    atEnd = 0;
    line = 1;
    return 1;
}

int TextBuffer::LoadTextFile(const char* path)
{
    // The old text goes first, so a failed load leaves the buffer empty, not with its former
    // contents.
    FreeTextBuffer();
    pos = 0;
    size = 0;
    if (!path) return 0;
    std::vector<uint8_t> bytes;
    if (FilesReadWhole(path, bytes) != 0 || bytes.size() >= size_t(INT_MAX)) return 0;
    char* block = static_cast<char*>(std::malloc(bytes.size() + 1));
    if (!block) return 0;
    if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    block[bytes.size()] = '\0';
    data = block;
    owns = 1;
    size = int(bytes.size());
    pos = 0;
    atEnd = 0;
    line = 1;
    return 1;
}

int TextBuffer::SaveTextFile(const char* path)
{
    if (!path) return 0;
    // In a write buffer size is the capacity: with 300 bytes appended to 1024, only 300 are
    // written.
    int n = pos < size ? pos : size;
    if (n < 0 || !data) n = 0;
    return FilesWriteAtomic(path, data, size_t(n)) == 0 ? 1 : 0;
}

int TextBuffer::GrowTo(long long needed)
{
    // Capacity doubles from at least 1024: a need of 3000 bytes gives 4096. Both failure returns
    // leave the old block and its text valid.
    long long capacity = owns ? size : 0;
    if (capacity < 1024) capacity = 1024;
    while (capacity < needed) capacity *= 2;
    if (capacity >= INT_MAX) return 0;
    char* block = static_cast<char*>(std::realloc(owns ? data : nullptr, size_t(capacity) + 1));
    if (!block) return 0;
    int kept = owns ? size : 0;
    // Zeroes everything past the old size, including the extra byte, so the text stays terminated
    // wherever appending stops.
    std::memset(block + kept, 0, size_t(capacity) + 1 - size_t(kept));
    data = block;
    owns = 1;
    size = int(capacity);
    return 1;
}

int TextBuffer::AppendText(const char* s)
{
    if (!s) return 1;
    size_t n = std::strlen(s);
    if (!owns || pos < 0) pos = 0;
    long long needed = static_cast<long long>(pos) + static_cast<long long>(n);
    // An unowned buffer needs a block even for an empty string. needed == size still fits, since
    // the terminator lies outside size.
    if (!owns || needed > size) {
        if (!GrowTo(needed)) return 0;
    }
    std::memcpy(data + pos, s, n);
    pos += int(n);
    return 1;
}

// Bytes of a quoted string up to its closing quote. Line breaks are dropped and not counted; "@\"" stands
// for one double quote; a double-byte character is taken whole, so that its trail byte is never read as
// an at sign. Bytes past the limit are read and dropped, so a string that is too long is cut and never
// spills into the next token.
int TextBuffer::ReadQuoted(char* dst, int len, int limit)
{
    auto put = [&](char c) {
        if (len < limit) dst[len++] = c;
    };
    while (pos < size) {
        unsigned char b = static_cast<unsigned char>(data[pos]);
        if (b == '\0') {
            pos++;
            atEnd = 1;
            return len;
        }
        if (b == '"') {
            pos++;
            return len;
        }
        if (b == '\r' || b == '\n') {
            pos++;
        } else if (b == '@' && pos + 1 < size && data[pos + 1] == '"') {
            put('"');
            pos += 2;
        } else if (IsSjisLeadByte(b) && pos + 1 < size && data[pos + 1] != '\0') {
            // For the bytes 83 40 22, the pair 83 40 is one character and 22 closes the string;
            // read singly, 40 22 would pass for an escaped quote.
            put(char(b));
            put(data[pos + 1]);
            pos += 2;
        } else {
            put(char(b));
            pos++;
        }
    }
    return len;
}

void TextBuffer::SkipLineComment()
{
    while (pos < size && data[pos] != '\n') pos++;
    if (pos < size) {
        line++;
        pos++;
    }
}

void TextBuffer::SkipBlockComment()
{
    pos += 2;
    while (pos < size) {
        if (data[pos] == '*' && pos + 1 < size && data[pos + 1] == '/') {
            pos += 2;
            return;
        }
        if (data[pos] == '\n') line++;
        pos++;
    }
}

static bool IsSeparator(unsigned char b)
{
    return b == '\n' || b == '\t' || b == '\r' || b == ' ' || b == ',' || b == ';';
}

// An unquoted token that is too long is split, not cut: with maxLen 4, "abcdef" comes back as
// "abc" and then "def".
char* TextBuffer::ReadToken(char* dst, int maxLen)
{
    if (!dst || maxLen <= 0) return dst;
    dst[0] = '\0';
    if (maxLen < 2) return dst;
    if (!data || pos < 0 || pos >= size) {
        atEnd = 1;
        return dst;
    }
    const int limit = maxLen - 1;
    int len = 0;
    while (pos < size && len < limit) {
        unsigned char b = static_cast<unsigned char>(data[pos]);
        if (b == '\0') {
            pos++;
            atEnd = 1;
            break;
        }
        if (IsSeparator(b)) {
            if (b == '\n') line++;
            pos++;
            if (len > 0) break;
            continue;
        }
        // A quote does not start a new token: ab"cd" is read as the single token abcd.
        if (b == '"') {
            pos++;
            len = ReadQuoted(dst, len, limit);
            break;
        }
        if (b == '/' && pos + 1 < size && (data[pos + 1] == '/' || data[pos + 1] == '*')) {
            if (data[pos + 1] == '/') SkipLineComment();
            else SkipBlockComment();
            if (len > 0) break;
            continue;
        }
        dst[len++] = char(b);
        pos++;
    }
    // atEnd can be set together with the last token, so a caller must use the token before it
    // tests IsAtEnd. With two separators after the last word, the end shows only on the next call,
    // with an empty token.
    if (pos >= size) atEnd = 1;
    dst[len] = '\0';
    return dst;
}
