// Cost of one scheduler pass over 1000 and 10000 waiting threads, against a plain loop that visits the
// same nodes in sibling order and does the same wait bookkeeping. Prints each pass as a ratio to its
// plain loop, measured in this run.
#include <benchmark/benchmark.h>

#include "bench/ratio_reporter.h"
#include "shell/frame.h"
#include "core/object_tree.h"
#include "script/scheduler.h"
#include "script/types.h"
#include "tests/support/headless.h"

namespace {

// A thread-tree root with `count` waiting threads (they never run an instruction).
ObjectNode* MakeTree(int count)
{
    ObjectNode* root = AllocTreeNode("", 0, 0);
    for (int i = 0; i < count; i++) {
        std::string name = "t" + std::to_string(i);
        ObjectNode* node = AllocTreeNode(name.c_str(), name.size(), 0);
        InsertChildSorted(root, node, i % 97);
        ScriptThread* t = CreateScriptThread(node);
        t->waitFrames = 0x7FFFFFFF;
    }
    return root;
}

ObjectNode* Tree(int count)
{
    static HeadlessPlatform* platform = new HeadlessPlatform;
    (void)platform;
    static ObjectNode* small = MakeTree(1000);
    static ObjectNode* large = MakeTree(10000);
    return count == 1000 ? small : large;
}

void BM_SchedulerPass(benchmark::State& state)
{
    ObjectNode* root = Tree(int(state.range(0)));
    for (auto _ : state) {
        g_frameCounter += 1;
        RunScriptThreads(root);
    }
}

void BM_PlainPass(benchmark::State& state)
{
    ObjectNode* root = Tree(int(state.range(0)));
    for (auto _ : state) {
        g_frameCounter += 1;
        for (ObjectNode* n = root->lastChild; n; n = n->prevSibling) {
            ScriptThread* t = static_cast<ScriptThread*>(n->payload);
            if (!(t->enabled & t->enabled2) || t->lastRunFrame == g_frameCounter) continue;
            t->lastRunFrame = g_frameCounter;
            if (t->waitFrames) t->waitFrames--;
            benchmark::DoNotOptimize(t);
        }
    }
}

}  // namespace

BENCHMARK(BM_SchedulerPass)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainPass)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

namespace {

void PrintFigures(RatioReporter& reporter)
{
    std::printf("\nratios, scheduler pass / plain loop over the same nodes\n");
    reporter.PrintRatio("1000 waiting threads", "BM_SchedulerPass/1000", "BM_PlainPass/1000");
    reporter.PrintRatio("10000 waiting threads", "BM_SchedulerPass/10000", "BM_PlainPass/10000");
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, PrintFigures); }
