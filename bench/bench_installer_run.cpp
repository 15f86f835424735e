// An installation run through ProcessInstallTick (headless) against a plain loop that reads and writes
// the same files in 1 MiB blocks: 2000 files of 4 KB, and four of 50 MiB.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "installer/install_manifest.h"
#include "installer/install_run.h"
#include "installer/sjis_text.h"
#include "installer/system_calls.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "tests/support/install_script_writer.h"

namespace {

// The folder named by #FILEPATH is the data/ folder that RunFolder fills with the test files; the
// two names have to agree.
constexpr char8_t SCRIPT[] = u8"#START \"b\" \"bg\"\n#INIT 10 10\n#APPLICATION \"B\"\n#FILEPATH \"data\"\n"
                             u8"#PAGE 10 \"t\"\n#MENU\n#EXIT \"q\" \"h\"\n#ENDMENU\n#PANE\n#DISP \"x\"\n#ENDPANE\n#ENDPAGE\n#END\n";

struct RunFolder {
    std::string root, source, target, plain;  // native, ending in '/'
    // Held by pointer so that the destructor can drop the controller at a chosen moment, before
    // the platform is shut down.
    std::unique_ptr<SetupController> setup = std::make_unique<SetupController>();

    explicit RunFolder(bool large)
    {
        // mkdtemp writes the unique name over the six X characters, so this must be a writable
        // array and not a string literal.
        char pattern[] = "/tmp/orvane-bench-run-XXXXXX";
        root = std::string(mkdtemp(pattern)) + "/";
        source = root + "data/";
        target = root + "target/";
        plain = root + "plain/";
        // Only the source folder is made here. Install and PlainCopy each clear their own output
        // folder at the start of a pass.
        std::filesystem::create_directories(source);
        // The large set is four files of 52,428,800 bytes, 200 MiB together; the small one is
        // 2,000 files of 4,096 bytes, about 8 MB. The first weighs throughput, the second the cost
        // of opening and creating files.
        std::string bytes(large ? size_t(50) << 20 : 4096, 'x');
        for (int i = 0; i < (large ? 4 : 2000); i++) std::ofstream(source + "f" + std::to_string(i), std::ios::binary) << bytes;
        WriteInstallScript(root + "install.ist", SCRIPT);
        PlatformInitWith(PLATFORM_HEADLESS);
        SetupController& s = *setup;
        s.ParseInstallScript((root + "install.ist").c_str());
        WindowDesc desc{"b", WINDOW_POS_CENTERED, WINDOW_POS_CENTERED, 640, 480, WINDOW_FRAMED, "setup_controller"};
        s.InitInstallerWindowResources(WindowCreate(desc));
        CopyText(s.sourceDir, FilesLogicalFromNative(root).c_str());
    }
    ~RunFolder()
    {
        // The controller holds window resources, so it goes while the platform still runs; the
        // folder is removed last.
        setup.reset();
        PlatformShutdown();
        std::filesystem::remove_all(root);
    }
};

// One complete installation. The target is deleted first so that each pass creates its files anew;
// PlainCopy does the same, so the deletion counts on both sides of the ratio.
void Install(RunFolder& f)
{
    SetupController& s = *f.setup;
    std::filesystem::remove_all(f.target);
    CopyText(s.installPath, FilesLogicalFromNative(f.target).c_str());
    // The controller is reused between passes, so its mode is put back and its copy list emptied
    // before the list is rebuilt. Otherwise a pass would start from the end state of the one
    // before.
    s.mode = MODE_MENU_MODE;
    EmptyCopyList(s);
    BuildCopyList(s);
    StartInstallRun(s);
    // Drives the run tick by tick in place of a message loop. It ends when the mode leaves the
    // copying range, when a tick returns false, or when the run is finished; the explicit finished
    // test works wherever that value lies in the enumeration.
    while (s.mode >= MODE_COPY_NEXT && s.mode <= MODE_COPY_CHUNKS)
        if (!ProcessInstallTick(s) || s.mode == MODE_RUN_FINISHED) break;
}

void PlainCopy(RunFolder& f)
{
    std::filesystem::remove_all(f.plain);
    std::filesystem::create_directories(f.plain);
    std::vector<char> buffer(1 << 20);
    for (const auto& e : std::filesystem::directory_iterator(f.source)) {
        int in = open(e.path().c_str(), O_RDONLY);
        int out = open((f.plain + e.path().filename().string()).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // read gives 0 at the end of the file and -1 on an error, and both end the loop. A 4 KB
        // file takes one read with data and one that returns 0; a 50 MiB file fills the 1 MiB
        // buffer 50 times. A short write stops that file.
        for (ssize_t n; (n = read(in, buffer.data(), buffer.size())) > 0;)
            if (write(out, buffer.data(), size_t(n)) != n) break;
        close(in);
        close(out);
    }
}

// The bool is the index: false is the small set in slot 0, true the large one in slot 1. Each is
// built when first asked for and then kept, so a run filtered to the small benchmarks never writes
// the 200 MiB.
RunFolder& Folder(bool large)
{
    static RunFolder* folders[2] = {};
    if (!folders[large]) folders[large] = new RunFolder(large);
    return *folders[large];
}

void BM_InstallSmall(benchmark::State& state) { for (auto _ : state) Install(Folder(false)); }
void BM_PlainSmall(benchmark::State& state) { for (auto _ : state) PlainCopy(Folder(false)); }
void BM_InstallLarge(benchmark::State& state) { for (auto _ : state) Install(Folder(true)); }
void BM_PlainLarge(benchmark::State& state) { for (auto _ : state) PlainCopy(Folder(true)); }

}  // namespace

BENCHMARK(BM_InstallSmall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSmall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InstallLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLarge)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](RatioReporter& reporter) {
        // The names must match the registered functions exactly, as they are how the reporter
        // finds the two times.
        reporter.PrintRatio("2000 files of 4 KB: install run / plain 1 MiB copy loop", "BM_InstallSmall", "BM_PlainSmall");
        reporter.PrintRatio("four files of 50 MiB: install run / plain 1 MiB copy loop", "BM_InstallLarge", "BM_PlainLarge");
    });
}
