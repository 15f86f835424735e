// What every engine fuzz target shares: the headless platform, one temporary game folder per process
// (the current folder and the engine's base folder), the tables start-up fills, and a reset of the
// reporter before each input.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/game_folder.h"

// Starts the platform and makes the game folder; later calls do nothing. Both end at exit.
GameFolder& FuzzGame();
// Forgets the last report and the quit request; reports after it show no dialog.
void FuzzResetReports();
// Writes the bytes at a path relative to the game folder ('\' separates folders).
void FuzzWrite(std::string_view relative, const uint8_t* data, size_t size);
void FuzzRemove(std::string_view relative);
