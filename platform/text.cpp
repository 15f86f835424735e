#include "text.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>
#include <vector>

#include "common/sjis_lead.h"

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

uint32_t TextNextCodepoint(std::string_view utf8, size_t& pos)
{
    auto byte = [&](size_t k) { return uint32_t(static_cast<unsigned char>(utf8[k])); };
    uint32_t c = byte(pos);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || pos + len > utf8.size()) {
        pos++;
        return 0xFFFD;
    }
    uint32_t value = len == 1 ? c : c & (0x7Fu >> len);
    for (size_t k = 1; k < len; k++) {
        uint32_t b = byte(pos + k);
        if ((b >> 6) != 2) {
            pos++;
            return 0xFFFD;
        }
        value = (value << 6) | (b & 0x3F);
    }
    static const uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kLeast[len] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        pos++;
        return 0xFFFD;
    }
    pos += len;
    return value;
}

namespace {

// Index: a single byte b at b, a pair (lead, trail) at 256 + lead x 256 + trail. 0 for no character.
std::vector<uint32_t> g_cp932Codepoints;
std::once_flag g_cp932CodepointsOnce;

// The one character a converted text holds, or 0 when it holds none, several or a replacement.
uint32_t SoleCodepoint(std::string_view utf8)
{
    size_t pos = 0;
    if (utf8.empty()) return 0;
    uint32_t c = TextNextCodepoint(utf8, pos);
    return pos == utf8.size() && c != 0xFFFD ? c : 0;
}

void BuildCp932Codepoints()
{
    g_cp932Codepoints.assign(256 + 65536, 0);
    for (int b = 0; b < 256; b++) {
        if (IsSjisLead(uint8_t(b))) continue;
        char one = char(b);
        g_cp932Codepoints[size_t(b)] = b == 0 ? 0 : SoleCodepoint(TextCp932ToUtf8(std::string_view(&one, 1)));
    }
    // One conversion per lead byte: every pair followed by a line feed, which no pair swallows (0x0A is no
    // trail byte), so the output splits back into one piece per pair.
    for (int lead = 0x81; lead <= 0xFC; lead++) {
        if (!IsSjisLead(uint8_t(lead))) continue;
        std::string pairs;
        for (int trail = 0x40; trail <= 0xFC; trail++) {
            pairs += char(lead);
            pairs += char(trail);
            pairs += '\n';
        }
        std::string out = TextCp932ToUtf8(pairs);
        size_t start = 0;
        for (int trail = 0x40; trail <= 0xFC && start <= out.size(); trail++) {
            size_t end = out.find('\n', start);
            if (end == std::string::npos) break;
            g_cp932Codepoints[256 + size_t(lead) * 256 + size_t(trail)] =
                SoleCodepoint(std::string_view(out).substr(start, end - start));
            start = end + 1;
        }
    }
}

}  // namespace

uint32_t TextCp932CharCodepoint(std::string_view character)
{
    if (character.empty()) return 0;
    std::call_once(g_cp932CodepointsOnce, BuildCp932Codepoints);
    uint8_t first = uint8_t(character[0]);
    if (!IsSjisLead(first)) return character.size() == 1 ? g_cp932Codepoints[first] : 0;
    if (character.size() != 2) return 0;
    return g_cp932Codepoints[256 + size_t(first) * 256 + uint8_t(character[1])];
}
