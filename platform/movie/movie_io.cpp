// The reader FFmpeg decodes from: an I/O context of ours over the one regular file the movie opened.
// Every other file a format asks for (a playlist's entry, a reference inside the file) is refused, so
// nothing inside a movie reaches another file or the network.
#include <algorithm>
#include <cerrno>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

#include "movie_ffmpeg.h"

namespace {

constexpr int IO_BUFFER_BYTES = 64 * 1024;

int ReadPacket(void* opaque, uint8_t* out, int size)
{
    Movie& m = *static_cast<Movie*>(opaque);
    if (size <= 0) return 0;
    int64_t left = m.fileSize - m.filePos;
    if (left <= 0) return AVERROR_EOF;
    size_t count = size_t(std::min<int64_t>(left, size));
    if (FilesReadAt(m.file, uint64_t(m.filePos), out, count) != 0) return AVERROR(EIO);
    m.filePos += int64_t(count);
    return int(count);
}

int64_t SeekPacket(void* opaque, int64_t offset, int whence)
{
    Movie& m = *static_cast<Movie*>(opaque);
    int64_t to = 0;
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return m.fileSize;
    case SEEK_SET: to = offset; break;
    case SEEK_CUR: to = m.filePos + offset; break;
    case SEEK_END: to = m.fileSize + offset; break;
    default: return AVERROR(EINVAL);
    }
    if (to < 0) return AVERROR(EINVAL);
    m.filePos = to;
    return to;
}

int RefuseOtherFiles(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR(EPERM);
}

}  // namespace

int MovieOpenReader(Movie& m)
{
    m.fileSize = FilesSize(m.file);
    if (m.fileSize <= 0) return -1;
    uint8_t* buffer = static_cast<uint8_t*>(av_malloc(IO_BUFFER_BYTES));
    if (!buffer) return -1;
    m.io = avio_alloc_context(buffer, IO_BUFFER_BYTES, 0, &m, ReadPacket, nullptr, SeekPacket);
    if (!m.io) {
        av_free(buffer);
        return -1;
    }
    m.format = avformat_alloc_context();
    if (!m.format) return -1;
    m.format->pb = m.io;
    m.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    m.format->io_open = RefuseOtherFiles;
    m.format->protocol_whitelist = av_strdup("");
    // On failure avformat_open_input frees the context.
    if (avformat_open_input(&m.format, nullptr, nullptr, nullptr) < 0) {
        m.format = nullptr;
        return -1;
    }
    if (avformat_find_stream_info(m.format, nullptr) < 0) return -1;
    return 0;
}

void MovieCloseReader(Movie& m)
{
    if (m.format) avformat_close_input(&m.format);
    if (m.io) {
        av_freep(&m.io->buffer);
        avio_context_free(&m.io);
    }
    FilesClose(m.file);
}
