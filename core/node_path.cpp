// Paths of the named object trees: resolution against a base path, and lookup of nodes by path.
// Every scan steps over Shift-JIS double-byte characters whole; a lead byte right before the terminator
// is a character of its own, so no scan ever steps over the NUL.
#include <cstring>

#include "core/errors.h"
#include "core/object_tree.h"
#include "core/sjis.h"

uint8_t g_pathSpecialChars[256];

namespace {

// Where ResolveNodePath joins the base path and the path.
char g_pathScratch[PATH_SCRATCH_BYTES];

constexpr int32_t ERROR_MISSING_FOLDER = 100230;
constexpr int32_t ERROR_BLANK_IN_PATH = 100242;
constexpr size_t REPORTED_COMPONENT_BYTES = 255;

// Bytes of the character at p: 2 for a lead byte followed by anything but the terminator, else 1.
size_t CharLength(const char* p)
{
    return IsSjisLeadByte(p[0]) && p[1] != '\0' ? 2 : 1;
}

bool HasSpecialChar(const char* path)
{
    for (const char* p = path; *p; p += CharLength(p))
        if (g_pathSpecialChars[static_cast<uint8_t>(*p)]) return true;
    return false;
}

// Length of the component at p up to (not including) the next '/' or the end.
size_t ComponentLength(const char* p)
{
    const char* q = p;
    while (*q && *q != '/') q += CharLength(q);
    return size_t(q - p);
}

void RefuseTooLong(char* out, size_t outSize, const char* path)
{
    if (outSize > 0) out[0] = '\0';
    ReportErrorAtLineF(ERROR_PATH_TOO_LONG, 1, path);
}

// out = base + "/" + path, or path alone for an empty base. The path is moved into place first, so `out`
// may be the base's or the path's own buffer.
bool JoinPlainName(char* out, size_t outSize, const char* path, const char* base)
{
    size_t baseLength = std::strlen(base);
    size_t pathLength = std::strlen(path);
    size_t lead = baseLength ? baseLength + 1 : 0;
    if (lead + pathLength >= outSize) return false;
    std::memmove(out + lead, path, pathLength + 1);
    if (baseLength) {
        std::memmove(out, base, baseLength);
        out[baseLength] = '/';
    }
    return true;
}

// The joined path in g_pathScratch: an absolute path (leading ':') without its ':' or ':/', otherwise the
// base, a '/' when the base is not empty, and the path without one leading '/'. False when it does not fit.
bool JoinIntoScratch(const char* path, const char* base)
{
    const char* rest = path;
    size_t baseLength = 0;
    if (rest[0] == ':') {
        rest += rest[1] == '/' ? 2 : 1;
    } else {
        baseLength = std::strlen(base);
        if (rest[0] == '/') rest++;
    }
    size_t lead = baseLength ? baseLength + 1 : 0;
    size_t restLength = std::strlen(rest);
    if (lead + restLength >= PATH_SCRATCH_BYTES) return false;
    std::memcpy(g_pathScratch, base, baseLength);
    if (baseLength) g_pathScratch[baseLength] = '/';
    std::memcpy(g_pathScratch + lead, rest, restLength + 1);
    return true;
}

// Drops the last component of out[0..*length) with its '/'; an empty out stays empty.
void DropLastComponent(const char* out, size_t* length)
{
    size_t n = *length;
    if (n > 0) n--;
    while (n > 0 && out[n - 1] != '/') n--;
    *length = n;
}

// Copies g_pathScratch into `work` component by component: a run of '/' where a component starts is kept
// as it is, './' is dropped, '../' drops the last component kept so far (never above the top), anything
// else (a final '.' or '..' without '/', a name that merely begins with '.') is kept. The result never
// grows past the joined path, so `work` holds PATH_SCRATCH_BYTES. *endsInSlash tells whether the joined
// path ends in a separator (a trail byte 0x2F is none). False at a blank unless allowed.
bool Normalise(char* work, uint8_t allowBlanks, size_t* resultLength, bool* endsInSlash)
{
    const char* p = g_pathScratch;
    size_t length = 0;
    *endsInSlash = false;
    while (*p) {
        const char* start = p;
        if (*p == '/') {
            while (*p == '/') p++;
            *endsInSlash = true;
        } else {
            for (; *p && *p != '/'; p += CharLength(p))
                if (*p == ' ' && !allowBlanks) return false;
            *endsInSlash = *p == '/';
            if (*p == '/') p++;
        }
        size_t size = size_t(p - start);
        if (size == 2 && start[0] == '.' && start[1] == '/') continue;
        if (size == 3 && start[0] == '.' && start[1] == '.' && start[2] == '/') {
            DropLastComponent(work, &length);
            continue;
        }
        std::memcpy(work + length, start, size);
        length += size;
    }
    *resultLength = length;
    return true;
}

// Walks the folder components of a resolved path from `root`: the node that holds the last component,
// whose start is stored in *last; NULL after 100230 for a missing folder.
ObjectNode* WalkFolders(ObjectNode* root, const char* path, const char** last)
{
    ObjectNode* node = root;
    const char* p = path;
    for (;;) {
        size_t length = ComponentLength(p);
        if (p[length] != '/') break;
        node = FindChildFolder(node, p, length);
        if (!node) {
            char component[REPORTED_COMPONENT_BYTES + 1];
            size_t kept = 0;
            while (kept < length && kept + CharLength(p + kept) <= REPORTED_COMPONENT_BYTES)
                kept += CharLength(p + kept);
            std::memcpy(component, p, kept);
            component[kept] = '\0';
            ReportErrorAtLineF(ERROR_MISSING_FOLDER, 1, component);
            return nullptr;
        }
        p += length + 1;
    }
    *last = p;
    return node;
}

bool NameEquals(const ObjectNode* node, const char* name, size_t length)
{
    return size_t(node->nameLength) == length && std::memcmp(node->name, name, length) == 0;
}

}  // namespace

void InitPathSpecialChars()
{
    std::memset(g_pathSpecialChars, 0, sizeof g_pathSpecialChars);
    g_pathSpecialChars[uint8_t('.')] = 1;
    g_pathSpecialChars[uint8_t('/')] = 1;
    g_pathSpecialChars[uint8_t(':')] = 1;
}

int32_t ResolveNodePath(char* out, size_t outSize, const char* path, const char* base, uint8_t allowBlanks)
{
    // A plain name is joined to the base and not checked further (blanks included).
    if (!HasSpecialChar(path)) {
        if (JoinPlainName(out, outSize, path, base)) return 0;
        RefuseTooLong(out, outSize, path);
        return -1;
    }
    if (!JoinIntoScratch(path, base)) {
        RefuseTooLong(out, outSize, path);
        return -1;
    }
    char work[PATH_SCRATCH_BYTES];
    size_t length = 0;
    bool endsInSlash = false;
    if (!Normalise(work, allowBlanks, &length, &endsInSlash)) {
        if (outSize > 0) out[0] = '\0';
        ReportErrorAtLineF(ERROR_BLANK_IN_PATH, 1, g_pathScratch);
        return -1;
    }
    int32_t folder = length > 0 && endsInSlash;
    if (folder) length--;
    if (length >= outSize) {
        RefuseTooLong(out, outSize, path);
        return -1;
    }
    std::memcpy(out, work, length);
    out[length] = '\0';
    return folder;
}

ObjectNode* FindChildFolder(ObjectNode* node, const char* name, size_t length)
{
    uint32_t hash = NodeNameHash(name, length, 1);
    for (ObjectNode* child = node->firstChild; child; child = child->nextSibling)
        if (child->nameHash == hash && NameEquals(child, name, length)) return child;
    return nullptr;
}

ObjectNode* FindNodeByPath(ObjectNode* root, const char* path, int32_t mode)
{
    const char* name = nullptr;
    ObjectNode* parent = WalkFolders(root, path, &name);
    if (!parent) return nullptr;
    size_t length = std::strlen(name);
    uint32_t hash = NodeNameHash(name, length, 0);
    for (ObjectNode* child = parent->firstChild; child; child = child->nextSibling) {
        bool kindMatches = mode == 0   ? child->nameHash == hash
                           : mode == 1 ? child->nameHash == (hash | NODE_FOLDER_BIT)
                                       : (child->nameHash & NODE_HASH_MASK) == hash;
        if (kindMatches && NameEquals(child, name, length)) return child;
    }
    return nullptr;
}

ObjectNode* FindParentNodeByPath(const char* path, ObjectNode* root)
{
    const char* name = nullptr;
    return WalkFolders(root, path, &name);
}

const char* LastPathComponent(const char* path, size_t* length)
{
    const char* name = path;
    const char* p = path;
    while (*p) {
        if (*p == '/') name = p + 1;
        p += CharLength(p);
    }
    *length = size_t(p - name);
    return name;
}
