// The project-wide compiled files: command definitions (ovc.obn), the variable table (ovt.obn), the
// script file list (ovt_list.obn) and the initial values (ovv.obn). Every read is bounds-checked; a file
// that ends early or holds a value the engine cannot take fails the boot with a report naming it.
#include <cstdio>
#include <cstring>

#include "core/errors.h"
#include "core/reader.h"
#include "resource/loader.h"
#include "script/dispatch.h"
#include "script/project.h"
#include "script/variables.h"

const char* g_errnoTexts[ERRNO_TEXT_COUNT] = {};
uint8_t g_keySlotMap[256] = {};
uint32_t g_scriptTotalsWord = 0;
std::vector<std::unique_ptr<ScriptFile>> g_scriptFiles;
std::vector<uint8_t> g_initialValueFile;
char** g_scriptFileNames = nullptr;
int32_t g_scriptFileCount = 0;

std::vector<const char*> g_commandNames;
std::vector<uint8_t> g_commandParamCounts;
std::vector<std::vector<const char*>> g_commandParamNames;
std::vector<std::vector<uint8_t>> g_commandParamTypes;
std::vector<std::vector<uint8_t>> g_commandParamChecks;

namespace {

// The command file's image: its tables stay loaded.
std::vector<uint8_t> g_commandFileImage;

std::vector<std::string> g_scriptFileNameStore;
std::vector<char*> g_scriptFileNamePointers;

constexpr char COMMAND_FILE[] = "ovbin\\ovc.obn";
constexpr char TOTALS_FILE[] = "ovbin\\ovt.obn";
constexpr char LIST_FILE[] = "ovbin\\ovt_list.obn";
constexpr char VALUE_FILE[] = "ovbin\\ovv.obn";

int LoadProjectFile(const char* name, std::vector<uint8_t>* out)
{
    FileRecord record;
    if (LoadWholeFile(&record, name, 1, 1) != 0) return -1;
    *out = std::move(record.data);
    return 0;
}

int Damaged(const char* name)
{
    ReportErrorF(ERR_FILE_UNREADABLE, 1, name);
    return -1;
}

// A NUL-terminated text inside the kept command image.
int ReadImageText(ByteReader& r, const char** out)
{
    std::string_view text;
    if (ReadCString(r, &text) != 0) return -1;
    *out = text.data();
    return 0;
}

int ReadCommandRecord(ByteReader& r, uint32_t slot)
{
    const char* name = nullptr;
    uint8_t count = 0;
    if (ReadImageText(r, &name) != 0 || ReadU8(r, &count) != 0) return -1;
    g_commandNames[slot] = name;
    g_commandParamCounts[slot] = count;
    for (int p = 0; p < count; p++) {
        const char* param = nullptr;
        uint8_t type = 0, check = 0;
        if (ReadImageText(r, &param) != 0 || ReadU8(r, &type) != 0 || ReadU8(r, &check) != 0) return -1;
        g_commandParamNames[slot].push_back(param);
        g_commandParamTypes[slot].push_back(type);
        g_commandParamChecks[slot].push_back(check);
    }
    return 0;
}

}  // namespace

int LoadCommandTable()
{
    if (LoadProjectFile(COMMAND_FILE, &g_commandFileImage) != 0) return -1;
    ByteReader r = MakeReader(g_commandFileImage.data(), g_commandFileImage.size(), 8);
    uint32_t count = 0;
    if (ReadU32(r, &count) != 0 || SkipBytes(r, 4) != 0) return Damaged(COMMAND_FILE);
    // Every definition takes at least two bytes: a count the file cannot hold is damage.
    if (count > g_commandFileImage.size() / 2) return Damaged(COMMAND_FILE);
    const size_t slots = count > uint32_t(COMMAND_SLOTS) ? count : size_t(COMMAND_SLOTS);
    g_commandNames.assign(slots, nullptr);
    g_commandParamCounts.assign(slots, 0);
    g_commandParamNames.assign(slots, {});
    g_commandParamTypes.assign(slots, {});
    g_commandParamChecks.assign(slots, {});
    for (uint32_t slot = 0; slot < count; slot++)
        if (ReadCommandRecord(r, slot) != 0) return Damaged(COMMAND_FILE);
    for (const char*& text : g_errnoTexts)
        if (ReadImageText(r, &text) != 0) return Damaged(COMMAND_FILE);
    if (ReadBytes(r, g_keySlotMap, sizeof g_keySlotMap) != 0) return Damaged(COMMAND_FILE);
    FillCommandHandlers();
    return 0;
}

int LoadScriptTotals()
{
    std::vector<uint8_t> image;
    if (LoadProjectFile(TOTALS_FILE, &image) != 0) return -1;
    ByteReader r = MakeReader(image.data(), image.size(), 4);
    uint32_t version = 0, highest = 0, totals = 0;
    if (ReadU32(r, &version) != 0 || ReadU32(r, &highest) != 0 || ReadU32(r, &totals) != 0)
        return Damaged(TOTALS_FILE);
    if (version != SCRIPT_DATA_VERSION) {
        ReportError(ERR_DATA_VERSION, 1);
        return -1;
    }
    // Variable ids are 16-bit in the compiled code; a larger N would also wrap N + 1.
    if (highest > 0xFFFFu) return Damaged(TOTALS_FILE);
    g_scriptTotalsWord = totals;
    return AllocVariableTable(int32_t(highest) + 1) != 0 ? -1 : 0;
}

int AllocScriptFileTable()
{
    g_scriptFiles.clear();
    g_scriptFiles.resize(size_t(g_scriptFileCount));
    return 0;
}

int LoadScriptFileList()
{
    std::vector<uint8_t> image;
    if (LoadProjectFile(LIST_FILE, &image) != 0) return -1;
    ByteReader r = MakeReader(image.data(), image.size(), 8);
    uint32_t count = 0;
    if (ReadU32(r, &count) != 0) return Damaged(LIST_FILE);
    // A record takes 24 bytes at least, and file numbers are 16-bit.
    if (count > image.size() / 24 || count > 0x10000u) return Damaged(LIST_FILE);
    g_scriptFileCount = int32_t(count);
    AllocScriptFileTable();
    // A number the list does not name keeps an empty name, never a null pointer.
    g_scriptFileNameStore.assign(count, std::string());
    g_scriptFileNamePointers.assign(count + 1, nullptr);
    for (uint32_t i = 0; i < count; i++) {
        uint32_t number = 0, length = 0;
        if (ReadU32(r, &number) != 0 || ReadU32(r, &length) != 0) return Damaged(LIST_FILE);
        if (number >= count) {
            ReportError(ERR_SCRIPT_LIST_NUMBER, 1);
            return -1;
        }
        if (!ReaderHas(r, size_t(length) + 16)) return Damaged(LIST_FILE);
        g_scriptFileNameStore[number].assign(reinterpret_cast<const char*>(r.data + r.pos), length);
        SkipBytes(r, size_t(length) + 16);
    }
    for (uint32_t i = 0; i < count; i++) g_scriptFileNamePointers[i] = g_scriptFileNameStore[i].data();
    g_scriptFileNames = g_scriptFileNamePointers.data();
    return 0;
}

int LoadVariableFile() { return LoadProjectFile(VALUE_FILE, &g_initialValueFile); }

std::string ScriptFileDisplayName(uint16_t n)
{
    if (g_scriptFileNames && n < g_scriptFileCount && g_scriptFileNames[n] && g_scriptFileNames[n][0])
        return g_scriptFileNames[n];
    char name[32];
    std::snprintf(name, sizeof name, "ovbin\\ovt%05u.obn", unsigned(n));
    return name;
}
