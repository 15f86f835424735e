#include "tests/support/demo_project.h"

#include "tests/support/script_assembler.h"

CompiledProject FrameCounterProject()
{
    CompiledProject project;
    ScriptAssembler script;
    script.Label("SYSTEM_START").Loop(-1).Add(1000, 1).Wait(1).EndLoop();
    project.scripts.push_back(script.Build());
    for (LabelDef label : script.labels) project.labels.labels.push_back(label);
    project.list.entries.push_back({0, "start.txt"});
    InitialValue frames;
    frames.id = 1000;
    project.initialValues.push_back(frames);
    return project;
}
