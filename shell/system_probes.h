// The start-up probes: the DirectX version from the file versions of the system's libraries, and the
// system-information probe of GPU runs.
#pragma once
#include <cstdint>

// Results of GetFileVersion besides 0.
constexpr int32_t E_INVALIDARG = int32_t(0x80070057u);
constexpr int32_t E_FAIL = int32_t(0x80004005u);
// The buffer for a version record could not be had. The platform answers version records without a
// buffer of ours, so this never arises here.
constexpr int32_t E_OUTOFMEMORY = int32_t(0x8007000Eu);

// Writes whichever outputs are given (major, minor, letter ' ', 'a' or 'b') and answers 0.
int DetectDirectXVersion(int32_t* major, int32_t* minor, char* letter);
// The file's fixed version words: out[0] the least, out[1] the most significant. 0, E_INVALIDARG for a
// missing path or output, E_FAIL when the file has no readable version.
int32_t GetFileVersion(const char* path, uint32_t* out);
// a.b.c.d as a << 48 | b << 32 | c << 16 | d.
uint64_t PackFileVersion64(uint16_t a, uint16_t b, uint16_t c, uint16_t d);
// -1, 0 or 1 as x is below, equal to or above y (unsigned).
int CompareFileVersion64(uint64_t x, uint64_t y);
// Deletes the regular file "info.txt" of the current folder, its name matched as every file name is
// (a missing file is no error). Answers 0.
int ProbeSystemInfo();
