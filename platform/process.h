// Processes: spawning with an argument vector (never through a shell) and the desktop's default handler.
#pragma once
#include <string>
#include <vector>

// Starts argv[0] (searched on PATH when it holds no '/') with argv, native UTF-8 texts, and does not wait.
// The child inherits no descriptor of ours: every descriptor the platform opens is close-on-exec.
// 0, or -1 when the program cannot be started.
int ProcessSpawn(const std::vector<std::string>& argv);

// The program the desktop opens a file with: the Exec line of the default handler's .desktop entry for
// the file's type, split into words as that line is written (field codes such as %f removed).
// Empty when no handler is known.
std::vector<std::string> ProcessDefaultHandler(const std::string& nativePath);

// Test seam: while a recorder is set, ProcessSpawn hands it the vector and answers what it answers
// instead of starting anything.
using SpawnRecorder = int (*)(const std::vector<std::string>& argv);
void ProcessSetSpawnRecorder(SpawnRecorder recorder);
// Test seam: replaces the default-handler lookup.
using HandlerLookup = std::vector<std::string> (*)(const std::string& nativePath);
void ProcessSetHandlerLookup(HandlerLookup lookup);
