// The engine's CRC-32: pack-name hashes, label lookup, the math command, the script key and the block
// checks of the pack repair.
#pragma once
#include <cstddef>
#include <cstdint>

// The standard CRC-32 (reflected polynomial 0xEDB88320, start value all ones, result inverted), the one of
// zlib, PNG and IEEE 802.3.
uint32_t ComputeCrc32(const void* bytes, size_t length);
