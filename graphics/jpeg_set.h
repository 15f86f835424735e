// The JPEG-set container: one file of many JPEG pictures, each with an optional one-component JPEG of
// its alpha, scrambled with the mask of graphics/jpeg_set_format.h. One container is loaded at a time and
// unscrambled whole when it is loaded; a show decodes one part into an existing layer with one libjpeg
// decompressor made on the first show and kept for the run. Script commands: slot 92 loads and shows,
// 93 releases, 94 answers the part count or a header value.
#pragma once
#include <cstdint>
#include <vector>

struct ObjectNode;

constexpr uint8_t SLOT_JPEG_SET_SHOW = 92;
constexpr uint8_t SLOT_JPEG_SET_RELEASE = 93;
constexpr uint8_t SLOT_JPEG_SET_QUERY = 94;

// The loaded container's file image (unscrambled), NULL when none is loaded; its part count (0 after a
// release), alpha flag and the three header values at 16, 20 and 24. The three tables point at arrays of
// this module, decoded from the file, valid until the next successful load.
extern uint8_t* g_jpegSetData;
extern int32_t g_jpegSetCount;
extern int32_t g_jpegSetAlphaFlag;
extern int32_t g_jpegSetValues[3];
extern uint32_t* g_jpegSetOffsets;
extern int32_t* g_jpegSetColourSizes;
extern int32_t* g_jpegSetAlphaSizes;
// The decompressor of every show with its error manager, jump buffer and source record, made once by the
// first show (NULL before); g_jpegSetDecoderReady is set once it and its source record exist.
struct JpegSetDecompressor;
extern JpegSetDecompressor* g_jpegSetDecompressor;
extern uint8_t g_jpegSetDecoderReady;

// Releases the loaded container, then loads the named file (a lower-case logical path) from the preload
// banks, the compiler's files, the packs or the disk and takes it as the container. 0, or -1 after 104010
// (with whatever the loader reported first): nothing is loaded.
int LoadJpegSet(const char* fileName);
// The same over a file image already in memory (which it takes): the header, the tables and every
// stream's range are checked against the image before a byte changes; a container that breaks them is
// refused with 104010 naming `fileName`, nothing loaded and the header values of the last good load kept.
int LoadJpegSetImage(std::vector<uint8_t> image, const char* fileName);
// The file name of the last container loaded ("" before any), for the decoders' reports.
const char* JpegSetFileName();
// Frees the container: no data, count 0; flag, header values, tables and the decompressor stay.
void ReleaseJpegSet();

// Decodes part `index` (clamped to 0..n-1) into the node's layer and marks it changed; with no container,
// or n <= 0, nothing happens. The alpha picture is decoded when the flag is not 0 and the colour decode
// succeeded; the layer carries alpha when the flag is 1.
void ShowJpegSetPart(ObjectNode* node, int32_t index);
// One colour stream into the node's layer, resized to the picture when it differs (both areas marked).
// 0; -1 no memory for the layer's image (104030 reported, the layer unchanged); -2 the decompressor could
// not be made, the stream is refused (100091) or libjpeg reported an error (the rows written stay).
int DecodeJpegToLayer(const uint8_t* stream, int32_t size, ObjectNode* node);
// One one-component stream into the alpha bytes of the node's layer, over the part of the picture that
// overlaps the layer from the top-left; a stream of another component count changes nothing. 0, or -2.
int DecodeAlphaJpegToLayer(const uint8_t* stream, int32_t size, ObjectNode* node);

int CmdJpegContainerShow();
int CmdJpegContainerRelease();
int CmdJpegContainerQuery();
