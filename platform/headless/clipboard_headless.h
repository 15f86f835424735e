// The headless backend's clipboard: one UTF-8 text in memory. Internal to platform/.
#pragma once
#include <string>

void HeadlessClipboardStore(const std::string& utf8);
// True with the text when the clipboard holds one.
bool HeadlessClipboardLoad(std::string* utf8);
// The run report's line: "clipboard" and the hex of the UTF-8 bytes held at the end ("clipboard -" for none).
std::string HeadlessClipboardReportLine();
