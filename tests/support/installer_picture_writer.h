// Writers of the installer's picture files: ".cwd" (a 56-byte header, then x1r5g5b5 words top row first),
// ".cwl" (a ".cwd" in the expand format, or as it stands) and 16-bit ".bmp" (rows bottom first). Sizes are
// stored less the size adjustment and the installer's size offset, PICTURE_SIZE_OFFSET.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// `pixels` holds w x h words, top row first.
std::string BuildCwd(int w, int h, const std::vector<uint16_t>& pixels, int adjust = 0);
// The expand format of any bytes: the "SZDD" header and an LZSS stream that a small compressor makes.
std::string BuildLzExpand(const std::string& bytes);
// A ".bmp" with the given bit count in its header (16 for an installer picture).
std::string BuildBmp16(int w, int h, const std::vector<uint16_t>& pixels, int bitCount = 16);
// w x h words of a pattern that differs from pixel to pixel: seed, x and y mixed into each channel.
std::vector<uint16_t> PatternPixels(int w, int h, int seed);
