// Named object trees: layers, menus, script threads and sounds are nodes of four trees, addressed by
// '/'-separated Shift-JIS paths relative to a per-tree base path. Siblings are kept in ascending order of a
// signed 64-bit sort key; lookups are linear scans of the sibling lists, the 31-bit name hash compared
// before the name. Nothing here frees a node: what becomes of an unlinked node is its payload owner's call.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>

// The four trees, as indices of g_treeRoots and g_treeBasePaths.
constexpr int TREE_LAYERS = 0;
constexpr int TREE_MENUS = 1;
constexpr int TREE_THREADS = 2;
constexpr int TREE_SOUNDS = 3;
constexpr int TREE_COUNT = 4;

constexpr size_t TREE_BASE_PATH_BYTES = 256;
constexpr size_t PATH_SCRATCH_BYTES = 272;

// Bit 31 of a name hash marks a folder; bits 0..30 are the Adler-32 of the name.
constexpr uint32_t NODE_FOLDER_BIT = 0x80000000u;
constexpr uint32_t NODE_HASH_MASK = 0x7fffffffu;

// Internal error (fatal): a path or name that does not fit its buffer is refused, never cut (a cut path
// names another object). The file loader uses it for over-long file names too.
constexpr int32_t ERROR_PATH_TOO_LONG = 900090;

// A tree node. Made by AllocTreeNode (zeroed, with its own copy of the name) and released, once unlinked,
// by FreeTreeNode; the payload is the typed record of its tree (LayerRecord, MenuItemRecord,
// ScriptThread, SoundChannel) and belongs to the payload's owner.
struct ObjectNode {
    ObjectNode* firstChild = nullptr;   // lowest sort key
    ObjectNode* lastChild = nullptr;    // highest sort key
    ObjectNode* prevSibling = nullptr;
    ObjectNode* nextSibling = nullptr;
    ObjectNode* parent = nullptr;       // NULL for a root and for a node that is not linked
    char* name = nullptr;               // NUL-terminated; the last component of the path it was made with
    int32_t nameLength = 0;
    uint32_t nameHash = 0;              // NodeNameHash of the name and kind
    int32_t childCount = 0;
    int64_t sortKey = 0;
    uint8_t isFolder = 0;
    void* payload = nullptr;
};

// Roots of the layer, menu, script-thread and sound trees: unnamed nodes with a payload of their tree's
// type, made by CreateRootObjects.
extern ObjectNode* g_treeRoots[TREE_COUNT];
// Base paths that relative paths are resolved against: "W0", "M0", "" and "S0" at start. Each points at
// a buffer of TREE_BASE_PATH_BYTES that commands may rewrite.
extern char* g_treeBasePaths[TREE_COUNT];
// 1 for '.', '/' and ':', 0 for every other byte (InitPathSpecialChars).
extern uint8_t g_pathSpecialChars[256];
// Counts every link and unlink of a node in any tree, so that a walk can tell whether the lists it
// walks have changed.
extern uint64_t g_treeChangeCount;

// Marks the path characters in g_pathSpecialChars; part of the engine's one-time table set-up.
void InitPathSpecialChars();

// (Adler-32 of the name from the start value 0, masked to 31 bits) + the folder bit for a folder.
uint32_t NodeNameHash(const char* name, size_t length, uint8_t isFolder);

// Resolves a script's path against a base path into `out` (outSize bytes), without a trailing '/':
// 1 the path names a folder (it ended in '/'), 0 a plain node path, -1 refused after a fatal report
// (100242 a blank inside a component unless allowBlanks; ERROR_PATH_TOO_LONG when the joined path does not
// fit PATH_SCRATCH_BYTES or the result does not fit `out`). `out` may be the base path's own buffer.
int32_t ResolveNodePath(char* out, size_t outSize, const char* path, const char* base, uint8_t allowBlanks);

// The node named by a resolved path under `root`: mode 0 a leaf, 1 a folder, any other either kind.
// A missing folder on the way is reported (100230, fatal, naming it); a missing last component is not.
ObjectNode* FindNodeByPath(ObjectNode* root, const char* path, int32_t mode);
// The node that is to hold the path's last component: the root for an empty path or one without '/';
// NULL after 100230 (fatal) for a missing folder on the way.
ObjectNode* FindParentNodeByPath(const char* path, ObjectNode* root);
// The folder child of `node` with that name, or NULL.
ObjectNode* FindChildFolder(ObjectNode* node, const char* name, size_t length);
// The text after the path's last '/' (a trail byte never splits), and its length through *length.
const char* LastPathComponent(const char* path, size_t* length);

// A zeroed node, not linked, with a copy of the name, its length, hash and kind; NULL after 100010
// (fatal) when memory runs out.
ObjectNode* AllocTreeNode(const char* name, size_t length, uint8_t isFolder);
// Releases an unlinked node's name and the node itself (not its payload, not its children).
void FreeTreeNode(ObjectNode* node);

// Reports memory for a node, its name or a payload record that could not be had (100010, fatal).
void ReportNodeOutOfMemory();
// A new zeroed record for a node's payload, or NULL after ReportNodeOutOfMemory.
template <class Record>
Record* NewZeroedRecord()
{
    Record* record = new (std::nothrow) Record{};
    if (!record) ReportNodeOutOfMemory();
    return record;
}

// Makes a node named after the path's last component under the folder the path names, inserted by its
// sort key. It does not look for an existing node of that name. NULL after a fatal report: 900020 for a
// NULL path, 100230 for a missing folder, 100010 when memory runs out.
ObjectNode* CreateNode(ObjectNode* root, const char* path, int64_t sortKey, uint8_t isFolder);
// Links an unlinked node under `parent` before the first child with a greater key (after all children
// with an equal key), stores the key and counts the child.
void InsertChildSorted(ObjectNode* parent, ObjectNode* node, int64_t sortKey);
// Takes a linked node out of its parent's list and clears its parent and sibling links; its name, key,
// payload and children stay. A NULL node or one that is not linked is left alone.
void UnlinkTreeNode(ObjectNode* node);
// Moves a linked node to its place for the new key under the same parent: 1, or 0 (nothing changed) for
// a NULL node or one that is not linked.
int32_t SetNodeSortKey(ObjectNode* node, int64_t sortKey);
// The n-th child in sibling order counting from 1 (n <= 1 gives the first), or NULL when there are fewer.
ObjectNode* GetNthChildNode(ObjectNode* node, int64_t n);
