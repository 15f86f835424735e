/*
 * Writes a compiled project as the binary files the engine loads, each built in memory from a
 * plain description and then put on disk. WriteProjectTo is the top and calls the builder for each
 * file. EncodeScript turns instructions into four sections, and BuildScriptFileFromSections
 * scrambles each and puts a header before them. Label checksums and buckets are worked out from
 * the content unless the description gives its own.
 */
#include "tests/support/project_writer.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "resource/checksum.h"
#include "resource/pack_format.h"
#include "script/variables.h"
#include "tests/support/byte_writer.h"
#include "tests/support/config_writers.h"
#include "tests/support/error_text_writer.h"
#include "tests/support/game_folder.h"
#include "tests/support/pack_writer.h"

namespace {

// The command file holds no count for these texts, so exactly this many must be written for the
// key map behind them to sit at its place.
constexpr int ERRNO_TEXTS = 37;

// The CRC leaves out the text's closing zero, and its highest byte comes first in the key whatever
// the machine's byte order.
std::array<uint8_t, 4> ScriptKey()
{
    uint32_t key = ComputeCrc32(SCRIPT_KEY_TEXT, sizeof SCRIPT_KEY_TEXT - 1);
    return {uint8_t(key >> 24), uint8_t(key >> 16), uint8_t(key >> 8), uint8_t(key)};
}

void WriteNative(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace

std::vector<uint8_t> BuildCommandFile(const CommandFile& file)
{
    const std::vector<CommandDef>& commands = file.commands.empty() ? CanonicalCommandTable() : file.commands;
    ByteWriter w;
    w.Zeros(8).U32(uint32_t(commands.size())).Zeros(4);
    for (const CommandDef& c : commands) {
        w.CString(c.name).U8(uint8_t(c.params.size()));
        for (const ParamDef& p : c.params) w.CString(p.name).U8(p.type).U8(p.check);
    }
    for (int i = 0; i < ERRNO_TEXTS; i++)
        w.CString(i < int(file.errnoTexts.size()) ? file.errnoTexts[size_t(i)] : "errno " + std::to_string(i));
    // Slots past the given map stand for themselves: with a map of 3 entries, slot 3 holds 3.
    for (int i = 0; i < 256; i++) w.U8(i < int(file.keySlotMap.size()) ? file.keySlotMap[size_t(i)] : uint8_t(i));
    return w.bytes;
}

std::vector<uint8_t> BuildVariableTableFile(const VariableTableFile& file)
{
    ByteWriter w;
    w.Zeros(4).U32(file.version).U32(file.highestId).U32(file.totalsWord);
    return w.bytes;
}

// Names carry their length and no closing zero: "a.txt" makes a record of 4 + 4 + 5 + 16 = 29
// bytes.
std::vector<uint8_t> BuildScriptListFile(const ScriptListFile& file)
{
    ByteWriter w;
    w.Zeros(8).U32(file.count.value_or(uint32_t(file.entries.size())));
    for (const ScriptListEntry& e : file.entries) w.U32(e.number).U32(uint32_t(e.name.size())).Bytes(e.name).Zeros(16);
    return w.bytes;
}

InitialValue DeclaredVariable(uint16_t id, uint8_t type, std::vector<uint32_t> dims)
{
    InitialValue v;
    v.id = id;
    v.type = type;
    v.dims = std::move(dims);
    return v;
}

InitialValue IntegerVariable(uint16_t id, int64_t value)
{
    InitialValue v = DeclaredVariable(id, 1);
    v.intValue = value;
    return v;
}

// A record is 7 fixed bytes, 4 for each dimension, then the value by type: 1 is a 64-bit integer,
// 2 the bits of a double, 3 a text with a 16-bit length. An integer with one dimension takes 7 + 4
// + 8 = 19 bytes, as an array has one value too, not one per element.
std::vector<uint8_t> BuildInitialValueFile(const std::vector<InitialValue>& records)
{
    ByteWriter w;
    w.Zeros(8).U16(uint16_t(records.size()));
    for (const InitialValue& r : records) {
        w.U8(r.scope).U16(r.file).U16(r.id).U8(r.type).U8(uint8_t(r.dims.size()));
        for (uint32_t d : r.dims) w.U32(d);
        if (r.type == 1) w.U64(uint64_t(r.intValue));
        if (r.type == 2) {
            uint64_t bits = 0;
            std::memcpy(&bits, &r.realValue, sizeof bits);
            w.U64(bits);
        }
        if (r.type == 3) w.U16(uint16_t(r.text.size())).Bytes(r.text.bytes);
    }
    return w.bytes;
}

std::vector<InitialValue> SystemVariablePreset()
{
    std::vector<InitialValue> preset;
    auto add = [&](uint16_t id, uint8_t type, uint32_t elements) {
        InitialValue v;
        v.id = id;
        v.type = type;
        // One element means a plain variable without dimensions; 11 makes an array of one
        // dimension.
        if (elements > 1) v.dims = {elements};
        if (type == 3) v.text.Text("");
        preset.push_back(v);
    };
    for (uint16_t id : {48, 49, 76, 89, 91}) add(id, 1, 1);
    add(50, 1, 11);
    add(51, 2, 11);
    add(52, 3, 11);
    add(54, 1, 11);
    add(55, 2, 11);
    add(56, 3, 11);
    add(90, 3, 1);
    return preset;
}

// The top byte of a label's CRC picks its bucket, which holds the lowest index among its labels.
// Running backwards lets the lower index overwrite the higher: with three labels, 0 and 2 sharing
// a top byte, their bucket gets 2 and then 0. Empty buckets hold the label count, 3 here, which is
// no valid index.
std::vector<int32_t> DefaultLabelBuckets(const std::vector<LabelDef>& labels)
{
    std::vector<int32_t> buckets(256, int32_t(labels.size()));
    for (size_t i = labels.size(); i-- > 0;) {
        const LabelDef& l = labels[i];
        uint32_t crc = l.crc.value_or(ComputeCrc32(l.name.data(), l.name.size()));
        buckets[crc >> 24] = int32_t(i);
    }
    return buckets;
}

std::vector<uint8_t> BuildLabelFile(const LabelFile& file)
{
    std::vector<int32_t> buckets = file.buckets.value_or(DefaultLabelBuckets(file.labels));
    // A given list of another length is cut or filled to 256, as the file has no bucket count.
    buckets.resize(256, int32_t(file.labels.size()));
    ByteWriter w;
    w.Zeros(8).U32(uint32_t(file.labels.size()));
    for (int32_t b : buckets) w.U32(uint32_t(b));
    for (const LabelDef& l : file.labels) {
        uint32_t crc = l.crc.value_or(ComputeCrc32(l.name.data(), l.name.size()));
        w.U8(uint8_t(l.name.size())).Bytes(l.name).U32(crc).U32(l.ip).U16(l.file).U8(l.ifDepth).U8(l.loopDepth);
    }
    return w.bytes;
}

// Running this twice restores the bytes. The key starts anew in each section, so sections are
// scrambled one by one: after 6 data bytes, a joined run would start the lines at key byte 2.
void ScrambleSection(std::vector<uint8_t>& bytes)
{
    const std::array<uint8_t, 4> key = ScriptKey();
    for (size_t j = 0; j < bytes.size(); j++) bytes[j] ^= key[j % 4];
}

ScriptSections EncodeScript(const std::vector<AsmInstruction>& code)
{
    ScriptSections s;
    ByteWriter ins, args, lines;
    for (const AsmInstruction& i : code) {
        // The instruction holds only its number of arguments, not where they start, so the
        // argument records must follow in instruction order.
        ins.U8(i.command).U8(uint8_t(i.args.size())).U16(0);
        for (const AsmArg& a : i.args) {
            uint32_t offset = uint32_t(s.data.size());
            // A jump puts its target in the length field and adds no data. Others point into the
            // data section: codes of 3 and 5 bytes get offsets 0 and 3.
            uint32_t length = a.jump ? a.target : a.code.size();
            if (!a.jump) s.data.insert(s.data.end(), a.code.bytes.begin(), a.code.bytes.end());
            args.U8(a.param).U8(0).U8(a.kind).U8(a.op).U32(length).U32(a.jump ? 0 : offset);
        }
        lines.U32(uint32_t(i.line));
    }
    s.instructions = ins.bytes;
    s.arguments = args.bytes;
    s.lines = lines.bytes;
    return s;
}

// The instruction count is a parameter of its own, so it can differ from what the sections hold.
std::vector<uint8_t> BuildScriptFileFromSections(const ScriptSections& sections, uint32_t instructionCount)
{
    ByteWriter w;
    w.Zeros(8).U32(instructionCount);
    w.U32(uint32_t(sections.instructions.size())).U32(uint32_t(sections.arguments.size()));
    w.U32(uint32_t(sections.data.size())).U32(uint32_t(sections.lines.size())).Zeros(4);
    for (const std::vector<uint8_t>* section :
         {&sections.instructions, &sections.arguments, &sections.data, &sections.lines}) {
        std::vector<uint8_t> scrambled = *section;
        ScrambleSection(scrambled);
        w.Bytes(scrambled);
    }
    return w.bytes;
}

std::vector<uint8_t> BuildScriptFile(const std::vector<AsmInstruction>& code)
{
    return BuildScriptFileFromSections(EncodeScript(code), uint32_t(code.size()));
}

// Only these codes get a text in ove.obn, the "#code" that ProjectWorld::LastError reads back.
std::vector<int32_t> ScriptErrorCodes()
{
    return {100010, 101000, 101010, 101020, 101030, 101100, 101110, 101140, 101150, 101210, 101220,
            101300, 101600, 104060, 105000, 107010, 108010, 108120, 108180, 108210, 160010, 900030,
            900050, 900070, 900310, 900320, 900330, 900340, 901030,
            100230, 101293, 101400, 101420, 102130, 104010, 900000, 900090};
}

void WriteReleaseMarkerTo(const std::string& nativeFolder)
{
    std::vector<uint8_t> config = ProjectConfigBytes(ProjectConfigFile{});
    PackSpec spec = SimplePack({{"ovbin\\ovcfg.obn", std::string(config.begin(), config.end())}});
    WriteNative(nativeFolder + "/release.opf", BuildPack(spec).bytes);
}

void WriteProjectTo(const std::string& nativeFolder, const CompiledProject& project)
{
    if (project.releaseMarker) WriteReleaseMarkerTo(nativeFolder);
    const std::string bin = nativeFolder + "/ovbin/";
    WriteNative(bin + "ovc.obn", BuildCommandFile(project.commands));
    WriteNative(bin + "ovt.obn", BuildVariableTableFile(project.variables));
    WriteNative(bin + "ovt_list.obn", BuildScriptListFile(project.list));
    WriteNative(bin + "ovv.obn", BuildInitialValueFile(project.initialValues));
    WriteNative(bin + "ovl.obn", BuildLabelFile(project.labels));
    for (size_t n = 0; n < project.scripts.size(); n++) {
        char name[32];
        // The index in project.scripts is also the number AddScript gives labels and list entries:
        // script 3 is "ovt00003.obn".
        std::snprintf(name, sizeof name, "ovt%05u.obn", unsigned(n));
        WriteNative(bin + name, project.scripts[n]);
    }
    if (project.writeErrorTexts) {
        ErrorTextFile texts;
        for (int32_t code : ScriptErrorCodes()) texts.records.push_back({code, "#" + std::to_string(code)});
        WriteNative(bin + "ove.obn", BuildErrorTextFile(texts));
    }
}

void WriteProject(GameFolder& folder, const CompiledProject& project)
{
    std::string native = folder.native;
    if (!native.empty() && native.back() == '/') native.pop_back();
    WriteProjectTo(native, project);
}
