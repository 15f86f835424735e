/*
 * Lays out error-text records as the bytes of ovbin\ove.obn and writes them into a game folder.
 */
#include "tests/support/error_text_writer.h"

#include "tests/support/byte_writer.h"
#include "tests/support/game_folder.h"

std::vector<uint8_t> BuildErrorTextFile(const ErrorTextFile& file)
{
    ByteWriter w;
    w.Bytes("OVE\x1a").U32(1);  // not read by the engine
    // A given count is written as it is, so the header can promise more or fewer records than
    // follow.
    w.U32(file.count ? *file.count : uint32_t(file.records.size()));
    w.U32(0);  // not read
    for (size_t i = 0; i < file.records.size(); i++) {
        w.U32(uint32_t(file.records[i].code));
        if (file.lastWithoutNul && i + 1 == file.records.size()) w.Bytes(file.records[i].text);
        else w.CString(file.records[i].text);
    }
    return w.bytes;
}

void AddNumberedTexts(ErrorTextFile& file, int32_t first, int32_t end)
{
    // `end` is excluded: first 100 and end 120 give codes 100 and 110.
    for (int32_t code = first; code < end; code += 10) file.records.push_back({code, "#" + std::to_string(code)});
}

std::string WriteErrorTextFile(GameFolder& folder, const ErrorTextFile& file)
{
    return folder.Write("ovbin\\ove.obn", BuildErrorTextFile(file));
}
