// The file query (slot 16): whether a folder, file, image or sound exists, the size of a file on disk, or
// the program associated with a file, stored into the variable of id 7. The name is the last given of ids
// 0..3; the question the first given of ids 4, 5 and 6.
#include <string>

#include "core/errors.h"
#include "graphics/file_commands.h"
#include "platform/files.h"
#include "platform/process.h"
#include "resource/file_paths.h"
#include "resource/loader.h"
#include "resource/names.h"
#include "script/arg_access.h"
#include "script/variables.h"

namespace {

constexpr int ID_FOLDER = 0, ID_FILE = 1, ID_IMAGE = 2, ID_SOUND = 3, ID_EXISTS = 4, ID_SIZE = 5, ID_PROGRAM = 6,
              ID_OUT = 7;

const char* const IMAGE_CANDIDATES[] = {"", ".bmp", ".png", ".jpg", ".gif", ".psd", nullptr};
const char* const SOUND_CANDIDATES[] = {"", ".ogg", ".wav", nullptr};

// Whether the name (of id `from`) exists: 0 or 1, or -1 after 900090 for a candidate too long.
int Exists(int from, const char* name)
{
    if (from < 0) return 0;
    if (from == ID_FOLDER) return QueryFileExists(name, 1);
    if (from == ID_FILE) return QueryFileExists(name, 0);
    for (const char* const* ext = from == ID_IMAGE ? IMAGE_CANDIDATES : SOUND_CANDIDATES; *ext; ext++) {
        char candidate[MAX_FILE_NAME_BYTES];
        if (TakeFileName(candidate, sizeof candidate, name, *ext) != 0) return -1;
        if (QueryFileExists(candidate, 0)) return 1;
    }
    return 0;
}

// The associated program of the name, in logical form; "" for a folder name or none.
std::string ProgramOf(int from, const char* name)
{
    if (from < 0 || from == ID_FOLDER) return "";
    const std::string program = ProcessAssociatedProgram(FilesResolvePath(name));
    return program.empty() ? "" : FilesLogicalFromNative(program);
}

}  // namespace

int CmdFileQuery()
{
    if (FetchCommandArgs(SLOT_FILE_QUERY) != 0) return -1;
    int from = -1;
    for (int id = ID_FOLDER; id <= ID_SOUND; id++)
        if (ArgGiven(id)) from = id;
    char name[MAX_FILE_NAME_BYTES] = "";
    if (from >= 0 && TakeFileName(name, sizeof name, ArgText(from)) != 0) return -1;
    if (!ArgGiven(ID_OUT)) return 0;
    const int32_t var = ArgVarId(ID_OUT), element = ArgVarElement(ID_OUT);
    if (ArgGiven(ID_EXISTS)) {
        const int exists = Exists(from, name);
        if (exists < 0) return -1;
        const ScriptVariable* v = FindVariable(var);
        if (v && v->type == VAR_TEXT && element >= 0 && element < v->elementCount) {
            ReportErrorAtLine(ERR_WRONG_VALUE_TYPE, 1);
            return -1;
        }
        SetVarElementInt(var, element, exists);
    } else if (ArgGiven(ID_SIZE)) {
        uint64_t size = 0;
        if (from != ID_FILE || FilesKindOf(name, &size) != FILE_KIND_FILE) size = 0;
        SetVarElementInt(var, element, int64_t(size));
    } else if (ArgGiven(ID_PROGRAM)) {
        const ScriptVariable* v = FindVariable(var);
        if (v && v->type == VAR_TEXT) SetVarElementString(var, element, ProgramOf(from, name).c_str());
        else SetVarElementInt(var, element, 0);
    }
    return 0;
}
