// The engine's command table: every command slot's name, handler and declared parameters.
#pragma once

// Registers the command table with the script machine (before the command file is loaded).
void RegisterCommandTable();
