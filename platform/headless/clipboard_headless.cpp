/*
 * Keeps one text behind a mutex, with a flag that tells an empty text from none. The first load or
 * report fills it from the file that ORVANE_HEADLESS_CLIPBOARD names; a store or clear that comes
 * earlier marks the start as done, so the file cannot replace what was set.
 */
#include "clipboard_headless.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>

#include "control.h"

namespace {

std::mutex g_clipboardMutex;
bool g_started = false;   // the start text was taken (from ORVANE_HEADLESS_CLIPBOARD or a test)
bool g_hasText = false;
std::string g_text;

// Takes the start text once, under the lock.
void Start()
{
    if (g_started) return;
    // Set before the file is tried, so an unreadable one is reported once and not tried again.
    g_started = true;
    const char* path = std::getenv("ORVANE_HEADLESS_CLIPBOARD");
    if (!path || !*path) return;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "headless: cannot read the clipboard text %s\n", path);
        return;
    }
    g_text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    g_hasText = true;
}

}  // namespace

void HeadlessClipboardStore(const std::string& utf8)
{
    std::lock_guard<std::mutex> lock(g_clipboardMutex);
    g_started = true;
    g_text = utf8;
    g_hasText = true;
}

bool HeadlessClipboardLoad(std::string* utf8)
{
    std::lock_guard<std::mutex> lock(g_clipboardMutex);
    Start();
    // Without a text the caller's string stays as it was.
    if (g_hasText) *utf8 = g_text;
    return g_hasText;
}

std::string HeadlessClipboardReportLine()
{
    std::lock_guard<std::mutex> lock(g_clipboardMutex);
    Start();
    if (!g_hasText) return "clipboard -";
    std::string line = "clipboard ";
    static const char HEX[] = "0123456789abcdef";
    for (unsigned char c : g_text) {
        // High digit first: byte 0x4A gives "4a". The unsigned type keeps the index within 0 to 15
        // for bytes above 127.
        line += HEX[c >> 4];
        line += HEX[c & 15];
    }
    return line;
}

void HeadlessSetClipboard(const std::string& utf8) { HeadlessClipboardStore(utf8); }

void HeadlessClearClipboard()
{
    std::lock_guard<std::mutex> lock(g_clipboardMutex);
    g_started = true;
    g_hasText = false;
    g_text.clear();
}

bool HeadlessClipboard(std::string* utf8) { return HeadlessClipboardLoad(utf8); }
