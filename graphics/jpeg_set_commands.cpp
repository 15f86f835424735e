// The JPEG-set commands of the scripts: slot 92 loads a container and shows a part in a layer, slot 93
// releases the container, slot 94 answers its part count or a header value.
#include "core/errors.h"
#include "core/object_tree.h"
#include "graphics/jpeg_set.h"
#include "resource/names.h"
#include "script/arg_access.h"
#include "script/variables.h"

namespace {

constexpr int32_t ERR_JPEG_SET_NO_LAYER = 101250;  // fatal: command, resolved path

// Slot 92's arguments by id.
constexpr int SHOW_LAYER = 0, SHOW_FILE = 1, SHOW_INDEX = 2;
// Slot 94's: the receiving variable, then the answers in their order of precedence.
constexpr int QUERY_OUT = 0, QUERY_COUNT = 1, QUERY_VALUE_FIRST = 2, QUERY_VALUE_LAST = 4;

// The existing image layer at the path: the node, or NULL after the resolver's report, 100230 for a
// missing folder or 101250 for no layer there (a folder, or a node without a record).
ObjectNode* FindShowLayer(const char* path)
{
    char resolved[PATH_SCRATCH_BYTES];
    if (ResolveNodePath(resolved, sizeof resolved, path, g_treeBasePaths[TREE_LAYERS], 0) < 0) return nullptr;
    ObjectNode* node = FindNodeByPath(g_treeRoots[TREE_LAYERS], resolved, 0);
    if (!node || !node->payload) {
        ReportErrorAtLineF(ERR_JPEG_SET_NO_LAYER, 1, CommandNameOf(SLOT_JPEG_SET_SHOW), resolved);
        return nullptr;
    }
    return node;
}

}  // namespace

int CmdJpegContainerShow()
{
    if (FetchCommandArgs(SLOT_JPEG_SET_SHOW) != 0) return -1;
    ObjectNode* node = nullptr;
    if (ArgGiven(SHOW_LAYER)) {
        node = FindShowLayer(ArgText(SHOW_LAYER));
        if (!node) return -1;
    }
    if (ArgGiven(SHOW_FILE)) {
        // The name is a logical path: lower case, '\' between folders, changed in the argument's buffer.
        char* name = g_commandArgs.text[g_commandArgs.argPosition[SHOW_FILE]];
        if (name) {
            LowerCaseAscii(name);
            SlashesToBackslashes(name);
            LoadJpegSet(name);
        }
    }
    if (ArgGiven(SHOW_INDEX) && node) ShowJpegSetPart(node, int32_t(uint32_t(uint64_t(ArgInt(SHOW_INDEX)))));
    return 0;
}

int CmdJpegContainerRelease()
{
    if (FetchCommandArgs(SLOT_JPEG_SET_RELEASE) != 0) return -1;
    ReleaseJpegSet();
    return 0;
}

int CmdJpegContainerQuery()
{
    if (FetchCommandArgs(SLOT_JPEG_SET_QUERY) != 0) return -1;
    // Without a receiving variable there is nowhere to store.
    if (!ArgGiven(QUERY_OUT)) return 0;
    int32_t answer = 0;
    if (ArgGiven(QUERY_COUNT)) {
        answer = g_jpegSetCount;
    } else {
        int id = QUERY_VALUE_FIRST;
        while (id <= QUERY_VALUE_LAST && !ArgGiven(id)) id++;
        if (id > QUERY_VALUE_LAST) return 0;
        answer = g_jpegSetValues[id - QUERY_VALUE_FIRST];
    }
    SetVarElementInt(ArgVarId(QUERY_OUT), ArgVarElement(QUERY_OUT), answer);
    return 0;
}
