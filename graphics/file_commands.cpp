// The file command (slot 15): its parts run in a fixed order, each when its arguments ask for it:
// preload, export, make folder, copy, delete, shell. Copy, delete, folder, shell and preload failures go
// unreported; a failed export ends the command with -1 and skips the later parts.
#include <algorithm>
#include <string>

#include "core/errors.h"
#include "core/object_tree.h"
#include "graphics/file_commands.h"
#include "graphics/layer.h"
#include "graphics/layer_export.h"
#include "graphics/save_data.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/text.h"
#include "resource/file_paths.h"
#include "resource/loader.h"
#include "resource/memory_sources.h"
#include "resource/names.h"
#include "script/arg_access.h"

namespace {

constexpr int ID_FILE = 0, ID_DEST = 1, ID_FOLDER = 2, ID_MAKE_FOLDER = 3, ID_COPY = 4, ID_DELETE = 5,
              ID_OPEN = 6, ID_RUN = 7, ID_PARAMS = 8, ID_LEVEL = 9, ID_LAYER = 10, ID_BMP = 11, ID_PNG = 12,
              ID_JPEG = 13, ID_PRELOAD_IMAGE = 14, ID_PRELOAD_SOUND = 15;
constexpr int32_t ERR_FILE_NO_LAYER = 101250;  // command, path

enum ExportFormat { EXPORT_BMP, EXPORT_PNG, EXPORT_JPEG };

// Preloads id 0 into the bank that id `id` names (1..4; 0 preloads nothing). 0, or -1 after 101000.
int Preload(int id, const char* name, uint8_t kind)
{
    const int64_t bank = ArgInt(id);
    if (bank == 0) return 0;
    if (bank < 1 || bank > PRELOAD_BANK_COUNT) {
        ReportErrorAtLineF(ERR_ARG_RANGE, 1, CommandNameOf(SLOT_FILE), SaveParamName(SLOT_FILE, id), bank, int64_t(1),
                           int64_t(PRELOAD_BANK_COUNT));
        return -1;
    }
    PreloadIntoBank(int(bank - 1), name, kind);
    return 0;
}

// The layer of id 10 (a group layer when the path ends in '/'): its record, or NULL after the resolver's report, 100230 or 101250.
LayerRecord* ExportLayer()
{
    char path[PATH_SCRATCH_BYTES];
    const int32_t kind = ResolveNodePath(path, sizeof path, ArgText(ID_LAYER), g_treeBasePaths[TREE_LAYERS], 0);
    if (kind < 0) return nullptr;
    ObjectNode* node = FindNodeByPath(g_treeRoots[TREE_LAYERS], path, kind);
    if (!node || !node->payload) {
        ReportErrorAtLineF(ERR_FILE_NO_LAYER, 1, CommandNameOf(SLOT_FILE), path);
        return nullptr;
    }
    return static_cast<LayerRecord*>(node->payload);
}

// Of ids 11, 12, 13 the highest with value 1; PNG when none.
ExportFormat FormatAsked()
{
    if (ArgGiven(ID_JPEG) && ArgInt(ID_JPEG) == 1) return EXPORT_JPEG;
    if (ArgGiven(ID_PNG) && ArgInt(ID_PNG) == 1) return EXPORT_PNG;
    if (ArgGiven(ID_BMP) && ArgInt(ID_BMP) == 1) return EXPORT_BMP;
    return EXPORT_PNG;
}

// Exports the layer of id 10 to id 0 with the format's extension. 0 written, -1 failed (reported).
int Export()
{
    LayerRecord* layer = ExportLayer();
    if (!layer) return -1;
    const ExportFormat format = FormatAsked();
    static const char* const EXTENSIONS[] = {".bmp", ".png", ".jpg"};
    const char* ext = EXTENSIONS[format];
    const char* name = ArgText(ID_FILE);
    char path[MAX_FILE_NAME_BYTES];
    if (TakeFileName(path, sizeof path, name, HasSuffixNoCase(name, ext) ? "" : ext) != 0) return -1;
    const int64_t level = ArgInt(ID_LEVEL);
    switch (format) {
    case EXPORT_BMP: return WriteLayerBmp(layer, path) == LAYER_WRITE_DONE ? 0 : -1;
    case EXPORT_PNG:
        return WriteLayerPng(layer, path, ArgGiven(ID_LEVEL) ? int(std::clamp<int64_t>(level, 0, 9)) : 5) ==
                       LAYER_WRITE_DONE
                   ? 0
                   : -1;
    case EXPORT_JPEG:
        return WriteLayerJpeg(layer, path, ArgGiven(ID_LEVEL) ? int(std::clamp<int64_t>(level, 1, 100)) : 90) ==
                       LAYER_WRITE_DONE
                   ? 0
                   : -1;
    }
    return -1;
}

// Opens or runs id 0 through the desktop: a URL as given with its '\' turned back into '/', else the
// resolved path.
void Shell(const char* name, bool wait)
{
    std::string target = name;
    if (ProcessIsUrl(target)) std::replace(target.begin(), target.end(), '\\', '/');
    else target = FilesResolvePath(target);
    ProcessShellOpen(TextCp932ToUtf8(target), TextCp932ToUtf8(ArgText(ID_PARAMS)), wait);
}

}  // namespace

int CmdFile()
{
    if (FetchCommandArgs(SLOT_FILE) != 0) return -1;
    const bool hasFile = ArgGiven(ID_FILE), hasFolder = ArgGiven(ID_FOLDER);
    char file[MAX_FILE_NAME_BYTES] = "", folder[MAX_FILE_NAME_BYTES] = "";
    if (hasFile && TakeFileName(file, sizeof file, ArgText(ID_FILE)) != 0) return -1;
    if (hasFolder) {
        const char* text = ArgText(ID_FOLDER);
        if (TakeFileName(folder, sizeof folder, text, EndsWithSeparator(text) ? "" : "\\") != 0) return -1;
    }
    if (hasFile && ArgGiven(ID_PRELOAD_IMAGE) && Preload(ID_PRELOAD_IMAGE, file, 0) != 0) return -1;
    if (hasFile && ArgGiven(ID_PRELOAD_SOUND) && Preload(ID_PRELOAD_SOUND, file, 1) != 0) return -1;
    if (hasFile && ArgGiven(ID_LAYER) && Export() != 0) return -1;
    if (hasFolder && ArgGiven(ID_MAKE_FOLDER)) MakeFolderPath(folder);
    if (ArgGiven(ID_COPY) && hasFile && ArgGiven(ID_DEST)) {
        char dest[MAX_FILE_NAME_BYTES];
        if (TakeFileName(dest, sizeof dest, ArgText(ID_DEST)) != 0) return -1;
        FilesCopy(file, dest);
    }
    if (ArgGiven(ID_DELETE)) {
        if (hasFile) {
            char doomed[MAX_FILE_NAME_BYTES];
            if (TakeFileName(doomed, sizeof doomed, file, HasSuffixNoCase(file, ".sd") ? "" : ".sd") != 0) return -1;
            FilesDelete(doomed);
        }
        if (hasFolder) FilesRemoveFolder(folder);
    }
    if (hasFile && file[0] && (ArgGiven(ID_OPEN) || ArgGiven(ID_RUN))) Shell(file, !ArgGiven(ID_OPEN));
    return 0;
}
