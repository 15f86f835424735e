// The directive handlers of the installer-script parser. Each reads its arguments from the tokenizer and
// answers 1 to go on or 0 to fail the parse at once (after its message, where it has one).
#pragma once
#include "installer/setup_controller.h"

// The next token into `token`; returns it.
const char* ReadScriptToken(SetupController& s);
// The next token, and whether it is an integer; its value in *value.
bool ReadScriptInteger(SetupController& s, int* value);
// The next token converted with ToInt, without the integer test.
int ReadScriptNumber(SetupController& s);
// The next token as a text argument into dst.
void ReadScriptText(SetupController& s, char* dst, int dstSize);
// The parse's own message: caption the directive, error icon.
void ShowScriptMessage(SetupController& s, const char* caption, const char* text);
// The message for a table that is full.
int FailTableFull(SetupController& s, const char* directive);

int ParsePageHeader(SetupController& s);
int ParseMenuItem(SetupController& s, const char* directive);
int ParseDisp(SetupController& s);
int ParseDivide(SetupController& s);
int ParseOption(SetupController& s);
int ParseInstallHeader(SetupController& s);
int ParsePreset(SetupController& s);
int ParseComponent(SetupController& s, int idOffset, int withSize, const char* directive);
int FinishInstallBlock(SetupController& s);
// The checks at "#END"; leaves `mode` at 9 or 8.
void RunFinalCheck(SetupController& s);
// The names of folders and files that runs write, delete or open: 1 when every one is safe, else 0 after
// its message.
int CheckScriptPaths(SetupController& s);
// Copies (or with `append` appends) a path token into a field of at least PATH_SIZE bytes: 1, or 0 after
// the path message when the path would be longer than PATH_SIZE - 1 bytes (the field is then unchanged).
int StoreScriptPath(SetupController& s, const char* directive, char* field, const char* token, bool append);
