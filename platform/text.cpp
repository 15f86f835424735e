#include "text.h"

#include <iconv.h>

#include <cerrno>

namespace {

// Length of the UTF-8 sequence that starts at s, or 1 when it is not a whole sequence.
size_t Utf8SequenceLength(const char* s, size_t left)
{
    unsigned char c = static_cast<unsigned char>(s[0]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (len > left) return 1;
    for (size_t k = 1; k < len; k++)
        if ((static_cast<unsigned char>(s[k]) >> 6) != 2) return 1;
    return len;
}

// Converts with iconv, putting `replacement` in place of every byte that does not convert. A byte that
// cannot start a character is skipped alone, so the rest of the text still comes through.
std::string Convert(const char* to, const char* from, std::string_view in, std::string_view replacement,
                    bool* replaced)
{
    std::string out;
    bool fromUtf8 = std::string_view(from) == "UTF-8";
    if (replaced) *replaced = false;
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) {
        if (replaced) *replaced = !in.empty();
        return std::string(in);
    }
    out.reserve(in.size() * 2 + 8);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buffer[512];
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, size_t(dst - buffer));
        if (r != size_t(-1)) continue;
        if (errno == E2BIG) continue;
        // EILSEQ: an invalid or unmappable sequence; EINVAL: a sequence cut at the end.
        out.append(replacement);
        if (replaced) *replaced = true;
        // A sequence cut at the end is one character's worth of replacement.
        size_t skip = errno == EINVAL ? srcLeft : fromUtf8 ? Utf8SequenceLength(src, srcLeft) : 1;
        src += skip;
        srcLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    out.append(buffer, size_t(dst - buffer));
    iconv_close(cd);
    return out;
}

}  // namespace

std::string TextCp932ToUtf8(std::string_view cp932)
{
    return Convert("UTF-8", "CP932", cp932, "\xEF\xBF\xBD", nullptr);
}

std::string TextUtf8ToCp932(std::string_view utf8)
{
    // An invalid UTF-8 byte, or a whole character without a CP932 form, becomes one '?'.
    return Convert("CP932", "UTF-8", utf8, "?", nullptr);
}

bool TextIsValidCp932(std::string_view cp932)
{
    bool replaced = false;
    Convert("UTF-8", "CP932", cp932, "", &replaced);
    return !replaced;
}
