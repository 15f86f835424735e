// Fuzzes what an uninstallation reads first: the installation record (its folder and component ids) and
// the manifest beside it. The input's two sections, split at the first zero byte, are the record and the
// manifest. A manifest read back lists only plain relative paths below a folder, and its text reads back
// to the same manifest; the record's folder is a terminated text of its field. Nothing is deleted.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "installer/install_manifest.h"
#include "installer/install_run.h"
#include "installer/setup_controller.h"
#include "platform/files_base.h"
#include "platform/headless/control.h"
#include "platform/platform.h"

static std::string g_recordPath;
// One controller for every input (it holds megabytes of tables, which zeroing afresh for each input would
// cost more than the reads); the record's reader sets the fields it fills, and they are cleared first.
static SetupController* g_setup = nullptr;

static void RemoveFiles()
{
    std::remove(g_recordPath.c_str());
    std::remove(ManifestPathOf(g_recordPath).c_str());
}

static void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

static bool SameManifest(const InstallManifest& a, const InstallManifest& b)
{
    if (a.active != b.active || a.destBase != b.destBase || a.entries.size() != b.entries.size()) return false;
    for (size_t i = 0; i < a.entries.size(); i++)
        if (a.entries[i].kind != b.entries[i].kind || a.entries[i].base != b.entries[i].base ||
            a.entries[i].rel != b.entries[i].rel)
            return false;
    return true;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PlatformInitWith(PLATFORM_HEADLESS);
    g_recordPath = "/tmp/orvane-fuzz-record-" + std::to_string(getpid()) + ".inf";
    g_setup = new SetupController();
    std::atexit(RemoveFiles);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t recordSize = zero ? size_t(zero - data) : size;
    WriteFile(g_recordPath, data, recordSize);
    WriteFile(ManifestPathOf(g_recordPath), zero ? zero + 1 : data, zero ? size - recordSize - 1 : 0);

    SetupController& setup = *g_setup;
    std::memset(setup.installPath, 0, sizeof setup.installPath);
    std::memset(setup.recordComponentIds, 0, sizeof setup.recordComponentIds);
    if (ReadRecordFolderAndIds(setup, g_recordPath.c_str()) == 1 &&
        strnlen(setup.installPath, PATH_SIZE) >= size_t(PATH_SIZE))
        std::abort();

    if (ManifestLoad(ManifestPathOf(g_recordPath)) == 1) {
        const InstallManifest read = g_manifest;
        if (!read.active || read.destBase.size() < 2 || read.destBase.front() != '/' || read.destBase.back() != '/')
            std::abort();
        for (const ManifestEntry& e : read.entries)
            if (!FilesIsPlainRelative(e.rel)) std::abort();
        if (ManifestParse(ManifestText()) != 1 || !SameManifest(read, g_manifest)) std::abort();
    } else if (g_manifest.active || !g_manifest.entries.empty()) {
        std::abort();
    }
    ManifestClear();
    HeadlessClearDialogs();
    return 0;
}
