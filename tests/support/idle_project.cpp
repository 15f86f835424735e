/*
 * Builds a project with one looping script in memory and passes it to the project writers, either
 * for a GameFolder with a chosen releaseMarker or for a plain native path.
 */
#include "tests/support/idle_project.h"

#include "tests/support/game_folder.h"
#include "tests/support/project_writer.h"
#include "tests/support/script_assembler.h"

namespace {

CompiledProject IdleProject()
{
    CompiledProject project;
    ScriptAssembler script;
    script.Label("SYSTEM_START").Wait(1).Goto("SYSTEM_START");
    project.scripts.push_back(script.Build());
    for (LabelDef label : script.labels) {
        // The labels point at script 0, the same number as the list entry below.
        label.file = 0;
        project.labels.labels.push_back(label);
    }
    project.list.entries.push_back({0, "start.txt"});
    return project;
}

}  // namespace

void WriteIdleProject(GameFolder& folder, bool releaseMarker)
{
    CompiledProject project = IdleProject();
    project.releaseMarker = releaseMarker;
    WriteProject(folder, project);
}

void WriteIdleProjectTo(const std::string& nativeFolder) { WriteProjectTo(nativeFolder, IdleProject()); }
