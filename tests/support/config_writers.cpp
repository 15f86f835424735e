#include "tests/support/config_writers.h"

#include "tests/support/byte_writer.h"
#include "tests/support/game_folder.h"

std::vector<uint8_t> EngineSettingsBytes(const std::vector<uint32_t>& words)
{
    ByteWriter w;
    for (uint32_t word : words) w.U32(word);
    return w.bytes;
}

std::vector<uint32_t> NeutralEngineSettingWords()
{
    // Each word holds the value that gives its global's default: DirectShow 1, word 1 1, SSE 1, SSE2 1,
    // two workers (any nonzero word 4), DirectDraw 0, resolution change 1 (word 6 = 0), aspect 1 (word 7 =
    // 0), drawing as without the file (word 8 = 9 acts on nothing), double-click 0, flag 10 0.
    std::vector<uint32_t> words(32, 0);
    words[0] = 1;
    words[1] = 1;
    words[2] = 1;
    words[3] = 1;
    words[4] = 1;
    words[5] = 0;
    words[6] = 0;
    words[7] = 0;
    words[8] = 9;
    words[9] = 0;
    words[10] = 0;
    return words;
}

void WriteEngineSettings(GameFolder& folder, const std::vector<uint32_t>& words)
{
    folder.Write("ovcfg.dat", EngineSettingsBytes(words));
}

std::vector<uint8_t> ProjectConfigBytes(const ProjectConfigFile& c)
{
    ByteWriter w;
    w.Zeros(16);
    w.U32(c.width).U32(c.height).U32(c.showFlag);
    for (uint8_t b : c.imageOrder) w.U8(b);
    for (uint8_t b : c.soundOrder) w.U8(b);
    w.U32(c.engineThread).U32(c.debug).U32(c.sound).U32(c.resizable).U32(c.framed);
    w.U32(0);  // offset 60: not read
    w.U16(c.titleLength ? *c.titleLength : uint16_t(c.title.size()));
    w.Bytes(c.title);
    if (c.truncateTo && *c.truncateTo < w.bytes.size()) w.bytes.resize(*c.truncateTo);
    return w.bytes;
}

void WriteProjectConfig(GameFolder& folder, const ProjectConfigFile& config)
{
    folder.Write("ovbin\\ovcfg.obn", ProjectConfigBytes(config));
}
