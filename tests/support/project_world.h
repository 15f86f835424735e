// A compiled project in a temporary game folder, booted the way start-up boots it: the headless
// platform, the engine's expression and assignment tables, the script key, a thread tree with the
// folder "" and the main thread "SYSTEM", and passes of the scheduler run by hand.
#pragma once
#include <cstdint>
#include <string>

#include "tests/support/game_folder.h"
#include "tests/support/headless.h"
#include "tests/support/project_writer.h"
#include "tests/support/script_assembler.h"

struct ObjectNode;
struct ScriptThread;

struct ProjectWorld {
    HeadlessPlatform platform;
    GameFolder folder;
    CompiledProject project;

    ProjectWorld();
    ~ProjectWorld();
    ProjectWorld(const ProjectWorld&) = delete;
    ProjectWorld& operator=(const ProjectWorld&) = delete;

    // Adds the assembled file as the next file number, with its labels and a list entry.
    void AddScript(const ScriptAssembler& script, const std::string& name = "");
    // Declares variable `id` through a global initial value: an integer, floating or text single value.
    void DeclareInt(uint16_t id, int64_t value = 0, std::vector<uint32_t> dims = {});
    void DeclareReal(uint16_t id, double value = 0.0);
    void DeclareText(uint16_t id, const std::string& value = "");
    // Writes the project and boots it; BootScripts' result.
    int Boot();
    // Writes the project only (for damaged files patched afterwards) and boots what is on disk.
    void Write();
    int BootWritten();

    ScriptThread* Main() const;
    ObjectNode* ThreadRoot() const;
    // A new thread node under `parent` (the root when NULL) with the key, bound to file 0 at the label.
    ObjectNode* AddThread(const std::string& name, int64_t key, const std::string& label,
                          ObjectNode* parent = nullptr, bool folder = false);
    // One scheduler pass with a new pass number, as a frame runs it.
    void Pass();
    // Passes until the quit request (at most `limit`): the number of passes run.
    int RunUntilQuit(int limit = 1000);

    // The code of the last report whose text came from the test error texts ("#code"), 0 for none.
    static int32_t LastError();
    static std::string LastMessage();
};
