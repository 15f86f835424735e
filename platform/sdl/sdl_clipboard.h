// SDL's clipboard, asked on the main thread. Internal to platform/.
#pragma once
#include <string>

// 0, or -1 when SDL refused the text.
int SdlClipboardSet(const std::string& utf8);
// True with the text when the clipboard holds a text.
bool SdlClipboardGet(std::string* utf8);
