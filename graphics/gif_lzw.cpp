// The GIF read cursor and the LZW decoder: codes packed least significant bit first across the data
// sub-blocks, a table of 4096 strings built as the codes arrive.
#include "graphics/gif_lzw.h"

#include <cstring>

#include "common/le_load.h"

// Turns the data sub-blocks of a GIF image into colour indices, one line per call. After LzwStart,
// DecodeLzwLine takes codes from ReadLzwCode, which collects bits from ReadSubBlockByte, which
// loads blocks through the GifReader. Each code's string goes onto a stack last character first
// and is popped into the line; what the line has no room for waits there for the next call. A read
// past the end gives 0, which also counts as the block terminator, so truncated data ends the
// decoding.
uint8_t ReadGifByte(GifReader* in)
{
    if (in->pos >= in->size) return 0;
    return in->data[in->pos++];
}

uint16_t ReadGifU16(GifReader* in)
{
    // A braced list is evaluated left to right, so the low byte is read first.
    const uint8_t bytes[2] = {ReadGifByte(in), ReadGifByte(in)};
    return LoadU16Le(bytes);
}

void SkipGifBytes(GifReader* in, size_t count)
{
    // Clamping to what is left keeps pos from passing size or wrapping round.
    size_t left = in->pos < in->size ? in->size - in->pos : 0;
    in->pos += count < left ? count : left;
}

namespace {

void ResetLzwTable(LzwState* s)
{
    // With a minimum code size of 8, clear is 256, end is 257, the first free code is 258 and
    // codes start 9 bits wide.
    s->nextCode = s->clearCode + 2;
    s->codeWidth = s->minCodeSize + 1;
    s->codeLimit = 1 << s->codeWidth;
    s->prevCode = LZW_NO_CODE;
    for (uint16_t& p : s->prefix) p = LZW_NO_CODE;
}

// Pushes the string of a table code (or a literal) onto the output stack, last character first; the
// first character of the string, now on top.
uint8_t PushString(LzwState* s, int32_t code)
{
    // If entry 258 has prefix 65 and suffix 66, this pushes 66 and the literal 65 follows below,
    // so they pop as 65, 66. The link count bounds the walk.
    for (int32_t links = 0; code > s->clearCode && code < LZW_MAX_CODES && links < LZW_MAX_CODES; links++) {
        if (s->stackDepth < LZW_MAX_CODES) s->stack[s->stackDepth++] = s->suffix[code];
        code = s->prefix[code];
    }
    uint8_t first = uint8_t(code < s->clearCode ? code : 0);
    if (s->stackDepth < LZW_MAX_CODES) s->stack[s->stackDepth++] = first;
    return first;
}

void AddLzwEntry(LzwState* s, uint8_t first)
{
    // A full table takes no more entries; codes stay 12 bits wide until a clear code.
    if (s->nextCode >= LZW_MAX_CODES) return;
    s->prefix[s->nextCode] = uint16_t(s->prevCode);
    s->suffix[s->nextCode] = first;
    s->nextCode++;
    // Storing entry 511 makes nextCode 512, so the next code is read with 10 bits.
    if (s->nextCode >= s->codeLimit && s->codeWidth < 12) {
        s->codeWidth++;
        s->codeLimit <<= 1;
    }
}

}  // namespace

void LzwStart(LzwState* s, GifReader* in, int32_t minCodeSize)
{
    s->in = in;
    s->minCodeSize = minCodeSize;
    s->clearCode = 1 << minCodeSize;
    s->endCode = s->clearCode + 1;
    // The bit buffer, block position, stack and ended flag are not reset here, so each image needs
    // a freshly zeroed state.
    ResetLzwTable(s);
}

uint8_t ReadSubBlockByte(LzwState* s)
{
    if (s->blockPos >= s->blockLength) {
        if (s->ended) return 0;
        s->blockLength = ReadGifByte(s->in);
        s->blockPos = 0;
        if (s->blockLength == 0) {
            s->ended = 1;
            return 0;
        }
        // The whole block is loaded at once, which leaves the cursor on the next length byte,
        // where SkipImageData can carry on.
        for (int32_t i = 0; i < s->blockLength; i++) s->block[i] = ReadGifByte(s->in);
    }
    return s->block[s->blockPos++];
}

int32_t ReadLzwCode(LzwState* s)
{
    while (s->bitCount < s->codeWidth) {
        const uint8_t byte = ReadSubBlockByte(s);
        if (s->ended) return -1;
        s->bitBuffer |= uint32_t(byte) << s->bitCount;
        s->bitCount += 8;
    }
    // With 9-bit codes, the bytes 0x00 0x03 give 0x300: the code is 0x100, and 7 bits holding 1
    // remain for the next.
    int32_t code = int32_t(s->bitBuffer & ((1u << s->codeWidth) - 1));
    s->bitBuffer >>= s->codeWidth;
    s->bitCount -= s->codeWidth;
    return code;
}

uint8_t FollowIndexChain(const LzwState* s, int32_t code)
{
    for (int32_t links = 0; code > s->clearCode && code < LZW_MAX_CODES && links < LZW_MAX_CODES; links++)
        code = s->prefix[code];
    return uint8_t(code < s->clearCode ? code : 0);
}

int DecodeLzwLine(LzwState* s, uint8_t* out, int32_t width)
{
    int32_t pos = 0;
    while (pos < width) {
        if (s->stackDepth > 0) {
            out[pos++] = s->stack[--s->stackDepth];
            continue;
        }
        int32_t code = ReadLzwCode(s);
        if (code < 0) return -1;
        if (code == s->clearCode) {
            ResetLzwTable(s);
            continue;
        }
        if (code == s->endCode) return -1;
        if (s->prevCode == LZW_NO_CODE) {
            // The first code after a clear is a literal; the table is still empty.
            if (code > s->clearCode) return -1;
            PushString(s, code);
            s->prevCode = code;
            continue;
        }
        uint8_t first = 0;
        if (code < s->clearCode || code < s->nextCode) {
            first = PushString(s, code);
        } else if (code == s->nextCode && s->nextCode < LZW_MAX_CODES) {
            // The string of the previous code and its own first character.
            first = FollowIndexChain(s, s->prevCode);
            // Pushed first because it comes out last: with previous code 65 and next free code
            // 258, code 258 yields 65, 65.
            if (s->stackDepth < LZW_MAX_CODES) s->stack[s->stackDepth++] = first;
            PushString(s, s->prevCode);
        } else {
            return -1;
        }
        // The new entry is the previous code's string plus this one's first character, so it must
        // be added before prevCode moves on.
        AddLzwEntry(s, first);
        s->prevCode = code;
    }
    return 0;
}

void SkipSubBlocks(GifReader* in)
{
    for (;;) {
        uint8_t length = ReadGifByte(in);
        if (length == 0) return;
        SkipGifBytes(in, length);
    }
}

void SkipImageData(LzwState* s)
{
    // Once the terminator has been read, skipping again would swallow the data that follows the
    // image.
    if (!s->ended) SkipSubBlocks(s->in);
}
