// Shared by the object-tree tests: a fixture that tells reports apart by marker texts and frees what a
// test made, an Adler-32 written here from its definition, an invariant checker of whole trees and a
// tree dump.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/object_tree.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "graphics/layer.h"
#include "tests/support/error_checks.h"
#include "tests/support/headless.h"

// The trees free nothing (what becomes of a node is its payload owner's call), so a test hands what it
// made to this keeper: trees (a root or an unlinked node, each with its subtree) and payloads with
// their own types. Everything is released once when the test ends, however often it was handed over.
struct TreeKeeper {
    std::vector<ObjectNode*> tops;
    std::map<void*, std::function<void()>> payloads;

    ObjectNode* Root()
    {
        ObjectNode* root = AllocTreeNode("", 0, 0);
        EXPECT_NE(root, nullptr);
        Keep(root);
        return root;
    }
    void Keep(ObjectNode* node)
    {
        if (node) tops.push_back(node);
    }
    template <class Record>
    Record* KeepPayload(Record* record)
    {
        if (record) payloads.emplace(record, [record] { delete record; });
        return record;
    }
    // Every payload in the node's subtree, all of one type.
    template <class Record>
    void KeepPayloadsAs(const ObjectNode* node)
    {
        KeepPayload(static_cast<Record*>(node->payload));
        for (const ObjectNode* c = node->firstChild; c; c = c->nextSibling) KeepPayloadsAs<Record>(c);
    }
    ~TreeKeeper()
    {
        std::set<ObjectNode*> nodes;
        std::function<void(ObjectNode*)> collect = [&](ObjectNode* n) {
            if (!nodes.insert(n).second) return;
            for (ObjectNode* c = n->firstChild; c; c = c->nextSibling) collect(c);
        };
        for (ObjectNode* top : tops) collect(top);
        for (auto& entry : payloads) entry.second();
        for (ObjectNode* n : nodes) FreeTreeNode(n);
    }
};

// Every code the trees report gets the text "marker <code> [%s]", so the formatted message names the
// code and the argument it was given. 100010 and 104030 are left out: their built-in texts take
// precedence over the game's table.
struct ObjectTreeTest : ::testing::Test {
    HeadlessPlatform platform;
    TreeKeeper trees;

    ObjectNode* MakeTestRoot() { return trees.Root(); }

    void SetUp() override
    {
        InitPathSpecialChars();
        static const int32_t codes[] = {100230, 100242, 900020, ERROR_PATH_TOO_LONG};
        static std::string texts[std::size(codes)];
        for (size_t n = 0; n < std::size(codes); n++) {
            texts[n] = "marker " + std::to_string(codes[n]) + " [%s]";
            g_errorCodes[n] = codes[n];
            g_errorTexts[n] = texts[n].c_str();
        }
        g_errorTextCount = int32_t(std::size(codes));
    }

    static void ExpectFatalReport(int32_t code, const std::string& argument)
    {
        ExpectReportMessage("marker " + std::to_string(code) + " [" + argument + "]", true);
    }
};

// Adler-32 from the start value 0 (both sums start at 0), masked to 31 bits, with the folder bit.
inline uint32_t ReferenceNameHash(const std::string& name, bool folder)
{
    uint32_t a = 0, b = 0;
    for (unsigned char c : name) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    uint32_t hash = ((b << 16) | a) & 0x7fffffffu;
    return folder ? hash | 0x80000000u : hash;
}

// Checks one sibling list: links symmetric both ways, every child's parent, the count, first and last,
// keys in ascending order. Gives a description of the first fault, "" when there is none.
inline std::string CheckSiblingList(const ObjectNode* parent)
{
    int32_t count = 0;
    const ObjectNode* prev = nullptr;
    for (const ObjectNode* c = parent->firstChild; c; prev = c, c = c->nextSibling) {
        if (++count > parent->childCount + 1) return "list longer than childCount (or a cycle)";
        if (c->parent != parent) return "child " + std::string(c->name) + " has another parent";
        if (c->prevSibling != prev) return "prevSibling of " + std::string(c->name) + " is not its predecessor";
        if (prev && prev->sortKey > c->sortKey) return "keys out of order at " + std::string(c->name);
    }
    if (prev != parent->lastChild) return "lastChild is not the last of the list";
    if (count != parent->childCount) return "childCount " + std::to_string(parent->childCount) + ", list " +
                                            std::to_string(count);
    if ((parent->firstChild == nullptr) != (parent->lastChild == nullptr)) return "first and last disagree";
    return "";
}

// Checks the node's whole subtree: every sibling list as CheckSiblingList does, and every node's name
// length, kind and hash against its name. Gives a description of the first fault, "" when there is none.
inline std::string CheckTree(const ObjectNode* node)
{
    if (!node->name) return "a node without a name";
    std::string name(node->name);
    if (node->nameLength != int32_t(name.size())) return "nameLength of '" + name + "'";
    if (node->isFolder > 1) return "isFolder of '" + name + "' is neither 0 nor 1";
    if (node->nameHash != ReferenceNameHash(name, node->isFolder)) return "nameHash of '" + name + "'";
    std::string fault = CheckSiblingList(node);
    if (!fault.empty()) return "below '" + name + "': " + fault;
    for (const ObjectNode* c = node->firstChild; c; c = c->nextSibling) {
        fault = CheckTree(c);
        if (!fault.empty()) return fault;
    }
    return "";
}

// A node that is not linked has no parent and no siblings.
inline std::string CheckUnlinked(const ObjectNode* node)
{
    if (node->parent || node->prevSibling || node->nextSibling)
        return "unlinked node '" + std::string(node->name) + "' keeps a link";
    return "";
}

// One line per node below `node`: indentation, name, "/" for a folder, the key.
inline void DumpTree(const ObjectNode* node, int depth, std::string* out)
{
    for (const ObjectNode* c = node->firstChild; c; c = c->nextSibling) {
        *out += std::string(size_t(depth) * 2, ' ') + "'" + c->name + "'" + (c->isFolder ? "/" : "") + " " +
                std::to_string(c->sortKey) + "\n";
        DumpTree(c, depth + 1, out);
    }
}

template <class Record>
Record* PayloadOf(const ObjectNode* node)
{
    return static_cast<Record*>(node->payload);
}

// A new layer's defaults (whether a window shows it aside); a group adds its canvas and change marks.
inline void ExpectLayerDefaults(const LayerRecord& r, int32_t width, int32_t height)
{
    EXPECT_EQ(r.isMessageTarget, 0);
    EXPECT_EQ(r.refCount, 1);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.width, width);
    EXPECT_EQ(r.height, height);
    EXPECT_EQ(r.opacity, 256);
    EXPECT_EQ(r.maskProgress, 256);
    EXPECT_EQ(r.maskVague, 0);
    EXPECT_EQ(r.hasAlpha, 0);
    EXPECT_EQ(r.blendMode, 0);
    EXPECT_EQ(r.visible, 1);
    EXPECT_EQ(r.userLevel, 128);
    EXPECT_EQ(r.userColour, 0x808080u);
    EXPECT_EQ(r.userFlag, 0);
    EXPECT_EQ(r.gpuLevel, 0);
    ASSERT_NE(r.maskName, nullptr);
    ASSERT_NE(r.attrText, nullptr);
    EXPECT_STREQ(r.maskName.get(), "");
    EXPECT_STREQ(r.attrText.get(), "");
}

