// Message boxes of the installer: the caption names what went wrong, the text says it (Shift-JIS).
#pragma once

void ShowInstallerError(int owner, const char* caption, const char* text);
