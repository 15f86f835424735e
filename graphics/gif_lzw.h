// The GIF read cursor and the variable-length LZW decoder of GIF image data.
#pragma once
#include <cstddef>
#include <cstdint>

// The read cursor of one decode: the file image being read, the next byte and the size. Reads past the
// end give 0.
struct GifReader {
    const uint8_t* data = nullptr;
    size_t pos = 0;
    size_t size = 0;
};

uint8_t ReadGifByte(GifReader* in);
// Little-endian; with one byte left it gives that byte.
uint16_t ReadGifU16(GifReader* in);
void SkipGifBytes(GifReader* in, size_t count);

constexpr int32_t LZW_MAX_CODES = 4096;
constexpr int32_t LZW_NO_CODE = 4098;
// Codes of 12 bits need 4096 table entries: larger minimum code sizes do not fit.
constexpr int32_t LZW_MAX_MIN_CODE_SIZE = 11;

// Decoder state of one GIF image; made zeroed by the caller, then LzwStart.
struct LzwState {
    GifReader* in;  // the cursor the data sub-blocks are read from
    int32_t minCodeSize;
    int32_t clearCode, endCode;
    int32_t nextCode;
    int32_t codeWidth, codeLimit;
    int32_t prevCode;
    uint32_t bitBuffer;
    int32_t bitCount;
    int32_t blockLength, blockPos;
    uint8_t block[255];
    uint8_t ended;  // the zero-length sub-block was read: every later byte is 0
    uint8_t stack[LZW_MAX_CODES];
    int32_t stackDepth;  // carried from one line to the next
    uint8_t suffix[LZW_MAX_CODES];
    uint16_t prefix[LZW_MAX_CODES];
};

// Sets the cursor and the codes for the minimum code size (at most LZW_MAX_MIN_CODE_SIZE), and clears
// the table.
void LzwStart(LzwState* s, GifReader* in, int32_t minCodeSize);
// The next byte of the image's data sub-blocks, loading the next sub-block when one is used up.
uint8_t ReadSubBlockByte(LzwState* s);
// The next code, least significant bit first; -1 once the data sub-blocks have ended before the code
// was whole (the terminator read: nothing more is read).
int32_t ReadLzwCode(LzwState* s);
// The first character of the string of `code`, following prefix links (at most 4096).
uint8_t FollowIndexChain(const LzwState* s, int32_t code);
// Decodes `width` indices into `out`: 0, or -1 when the line ended early (an end code, the end of the
// data, or a code that is neither in the table nor the next free one); what was not decoded is left as
// it was.
int DecodeLzwLine(LzwState* s, uint8_t* out, int32_t width);
// Skips data sub-blocks up to and including the zero-length terminator.
void SkipSubBlocks(GifReader* in);
// The rest of an image's data after its last line: nothing when the decoder already read the terminator.
void SkipImageData(LzwState* s);
