// Lookups in the named object trees, which scan sibling lists linearly (31-bit hash before the name),
// against the same trees with a per-parent hash index of their children, whose inserts are counted.
// Both keep the sibling lists sorted by key the same way; they differ only in how a name is found.
//
// The tree has three levels and 500 siblings in every folder: 500 folders at the top, ten of them with
// 500 folders each, ten of each of those with 500 leaves (55500 nodes). A lookup names a random leaf,
// so it passes three lists of 500. The n-th child walk asks for children 1 to 200 of one folder, against
// an index from position to child built from the sibling list for the walk.
//
// After the table the program prints each figure as the ratio tree / index, measured in this run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bench/ratio_reporter.h"
#include "core/object_tree.h"

namespace {

constexpr int SIBLINGS = 500;
constexpr int BRANCH_EVERY = 50;  // every 50th folder of a level holds the next level: ten per level
constexpr int LOOKUPS = 100000;
constexpr int WALK_CHILDREN = 200;

struct NodePlan {
    std::string path;
    uint8_t isFolder;
    int64_t key;
};

// Every node in creation order (parents first), with random keys, and the paths of the lookups.
struct TreeShape {
    std::vector<NodePlan> nodes;
    std::vector<std::string> lookups;
};

const TreeShape& Shape()
{
    static const TreeShape shape = [] {
        TreeShape s;
        std::mt19937_64 random(1109);
        std::vector<std::string> leaves;
        for (int a = 0; a < SIBLINGS; a++) s.nodes.push_back({"a" + std::to_string(a), 1, int64_t(random())});
        for (int a = 0; a < SIBLINGS; a += BRANCH_EVERY)
            for (int b = 0; b < SIBLINGS; b++)
                s.nodes.push_back({"a" + std::to_string(a) + "/b" + std::to_string(b), 1, int64_t(random())});
        for (int a = 0; a < SIBLINGS; a += BRANCH_EVERY)
            for (int b = 0; b < SIBLINGS; b += BRANCH_EVERY)
                for (int c = 0; c < SIBLINGS; c++) {
                    std::string path = "a" + std::to_string(a) + "/b" + std::to_string(b) + "/c" + std::to_string(c);
                    s.nodes.push_back({path, 0, int64_t(random())});
                    leaves.push_back(path);
                }
        for (int n = 0; n < LOOKUPS; n++) s.lookups.push_back(leaves[random() % leaves.size()]);
        return s;
    }();
    return shape;
}

void FreeTree(ObjectNode* node)
{
    for (ObjectNode* c = node->firstChild; c;) {
        ObjectNode* next = c->nextSibling;
        FreeTree(c);
        c = next;
    }
    FreeTreeNode(node);
}

// ---- The engine's trees.

ObjectNode* BuildTree()
{
    ObjectNode* root = AllocTreeNode("", 0, 0);
    for (const NodePlan& plan : Shape().nodes) CreateNode(root, plan.path.c_str(), plan.key, plan.isFolder);
    return root;
}

void RunTreeLookups(ObjectNode* root)
{
    for (const std::string& path : Shape().lookups) benchmark::DoNotOptimize(FindNodeByPath(root, path.c_str(), 0));
}

// ---- The baseline: the same nodes, each folder's payload a hash index of its children by kind.

struct ChildIndex {
    std::unordered_map<std::string_view, ObjectNode*> folders, leaves;
};

struct IndexedTree {
    ObjectNode* root = nullptr;
    std::vector<std::unique_ptr<ChildIndex>> indexes;
};

ChildIndex* IndexOf(IndexedTree* tree, ObjectNode* folder)
{
    if (!folder->payload) {
        tree->indexes.push_back(std::make_unique<ChildIndex>());
        folder->payload = tree->indexes.back().get();
    }
    return static_cast<ChildIndex*>(folder->payload);
}

// The folder that holds the path's last component, and the component; NULL when a folder is missing.
ObjectNode* IndexedParent(ObjectNode* root, std::string_view path, std::string_view* last)
{
    ObjectNode* node = root;
    for (size_t slash; (slash = path.find('/')) != std::string_view::npos; path.remove_prefix(slash + 1)) {
        auto* index = static_cast<ChildIndex*>(node->payload);
        if (!index) return nullptr;
        auto found = index->folders.find(path.substr(0, slash));
        if (found == index->folders.end()) return nullptr;
        node = found->second;
    }
    *last = path;
    return node;
}

IndexedTree BuildIndexedTree()
{
    IndexedTree tree;
    tree.root = AllocTreeNode("", 0, 0);
    for (const NodePlan& plan : Shape().nodes) {
        std::string_view name;
        ObjectNode* parent = IndexedParent(tree.root, plan.path, &name);
        ObjectNode* node = AllocTreeNode(name.data(), name.size(), plan.isFolder);
        InsertChildSorted(parent, node, plan.key);
        ChildIndex* index = IndexOf(&tree, parent);
        (plan.isFolder ? index->folders : index->leaves).emplace(std::string_view(node->name, name.size()), node);
    }
    return tree;
}

ObjectNode* IndexedLeaf(ObjectNode* root, std::string_view path)
{
    std::string_view name;
    ObjectNode* parent = IndexedParent(root, path, &name);
    if (!parent || !parent->payload) return nullptr;
    auto* index = static_cast<ChildIndex*>(parent->payload);
    auto found = index->leaves.find(name);
    return found == index->leaves.end() ? nullptr : found->second;
}

void RunIndexedLookups(ObjectNode* root)
{
    for (const std::string& path : Shape().lookups) benchmark::DoNotOptimize(IndexedLeaf(root, path));
}

void FreeIndexedTree(IndexedTree* tree)
{
    // The payloads are the indexes, owned by the tree record.
    FreeTree(tree->root);
    tree->indexes.clear();
}

// Both forms must find the same leaves, or the figures compare nothing.
void CheckAgreement()
{
    static bool checked = false;
    if (checked) return;
    ObjectNode* plain = BuildTree();
    IndexedTree indexed = BuildIndexedTree();
    for (const std::string& path : Shape().lookups) {
        ObjectNode* a = FindNodeByPath(plain, path.c_str(), 0);
        ObjectNode* b = IndexedLeaf(indexed.root, path);
        if (!a || !b || std::strcmp(a->name, b->name) != 0) {
            std::fprintf(stderr, "lookup of %s disagrees\n", path.c_str());
            std::abort();
        }
    }
    FreeTree(plain);
    FreeIndexedTree(&indexed);
    checked = true;
}

// ---- Benchmarks.

void BM_TreeBuild(benchmark::State& state)
{
    CheckAgreement();
    for (auto _ : state) {
        ObjectNode* root = BuildTree();
        state.PauseTiming();
        FreeTree(root);
        state.ResumeTiming();
    }
}

void BM_IndexBuild(benchmark::State& state)
{
    CheckAgreement();
    for (auto _ : state) {
        IndexedTree tree = BuildIndexedTree();
        state.PauseTiming();
        FreeIndexedTree(&tree);
        state.ResumeTiming();
    }
}

void BM_TreeLookups(benchmark::State& state)
{
    ObjectNode* root = BuildTree();
    for (auto _ : state) RunTreeLookups(root);
    state.SetItemsProcessed(int64_t(state.iterations()) * LOOKUPS);
    FreeTree(root);
}

void BM_IndexLookups(benchmark::State& state)
{
    IndexedTree tree = BuildIndexedTree();
    for (auto _ : state) RunIndexedLookups(tree.root);
    state.SetItemsProcessed(int64_t(state.iterations()) * LOOKUPS);
    FreeIndexedTree(&tree);
}

ObjectNode* BuildWalkFolder()
{
    ObjectNode* root = AllocTreeNode("", 0, 0);
    std::mt19937_64 random(200);
    for (int n = 0; n < WALK_CHILDREN; n++)
        CreateNode(root, ("child" + std::to_string(n)).c_str(), int64_t(random() % 64), 0);
    return root;
}

void BM_TreeNthWalk(benchmark::State& state)
{
    ObjectNode* folder = BuildWalkFolder();
    for (auto _ : state)
        for (int64_t n = 1; n <= WALK_CHILDREN; n++) benchmark::DoNotOptimize(GetNthChildNode(folder, n));
    FreeTree(folder);
}

void BM_IndexNthWalk(benchmark::State& state)
{
    ObjectNode* folder = BuildWalkFolder();
    for (auto _ : state) {
        std::unordered_map<int64_t, ObjectNode*> byPosition;
        int64_t position = 1;
        for (ObjectNode* c = folder->firstChild; c; c = c->nextSibling) byPosition.emplace(position++, c);
        for (int64_t n = 1; n <= WALK_CHILDREN; n++) benchmark::DoNotOptimize(byPosition.find(n)->second);
    }
    FreeTree(folder);
}

BENCHMARK(BM_TreeBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeLookups)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexLookups)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeNthWalk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IndexNthWalk)->Unit(benchmark::kMicrosecond);

bool Has(const std::map<std::string, double>& seconds, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (!seconds.count(name)) return false;
    return true;
}

void PrintFigures(RatioReporter& reporter)
{
    const std::map<std::string, double>& seconds = reporter.seconds;
    std::printf("\nratios, tree / per-parent hash index (below 1: the tree is faster)\n");
    if (Has(seconds, {"BM_TreeLookups", "BM_IndexLookups"}))
        std::printf("  %d lookups:                   %.3f\n", LOOKUPS,
                    seconds.at("BM_TreeLookups") / seconds.at("BM_IndexLookups"));
    if (Has(seconds, {"BM_TreeBuild", "BM_IndexBuild"}))
        std::printf("  building the tree:                %.3f\n",
                    seconds.at("BM_TreeBuild") / seconds.at("BM_IndexBuild"));
    if (Has(seconds, {"BM_TreeLookups", "BM_IndexLookups", "BM_TreeBuild", "BM_IndexBuild"}))
        std::printf("  building and %d lookups:      %.3f\n", LOOKUPS,
                    (seconds.at("BM_TreeBuild") + seconds.at("BM_TreeLookups")) /
                        (seconds.at("BM_IndexBuild") + seconds.at("BM_IndexLookups")));
    if (Has(seconds, {"BM_TreeNthWalk", "BM_IndexNthWalk"}))
        std::printf("  n-th child walk over %d:         %.3f\n", WALK_CHILDREN,
                    seconds.at("BM_TreeNthWalk") / seconds.at("BM_IndexNthWalk"));
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, PrintFigures); }
