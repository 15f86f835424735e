// The start-up probe of whether the working folder can be written. An existing ".\ovcfg.ini"
// is never touched.
#include <cstdio>
#include <string>

#include "core/config.h"
#include "shell/work_folder_probe.h"
#include "platform/files.h"

namespace {

// Probe names tried in turn: the usual one, then alternates for a folder that already holds a file of
// that name (which is left as it is).
constexpr int PROBE_ALTERNATES = 10;

std::string ProbeName(int n)
{
    if (n == 0) return ".\\ovcfg.ini";
    if (n == 1) return ".\\ovcfg.ini.probe";
    return ".\\ovcfg.ini.probe" + std::to_string(n - 1);
}

}  // namespace

int ProbeWorkingDirWritable()
{
    for (int n = 0; n <= PROBE_ALTERNATES; n++) {
        std::string name = ProbeName(n);
        int created = FilesCreateExclusive(name);
        if (created == 0) {
            // Made by us: remove it again. The folder was writable even if the delete fails.
            FilesDelete(name);
            return 0;
        }
        if (created < 0) {
            g_workFolderReadOnly = 1;
            return 0;
        }
        // It exists already: not ours, try the next name.
    }
    // Every name exists already: nothing could be learned without touching files that are not ours. The
    // folder is not marked read-only (those files were made here by someone).
    return 0;
}
