// Control of the headless backend, for tests and for runs without a display: the virtual clock, the event
// queue, scripted dialog answers with the texts they were asked with, the desktop, and what each window
// last presented.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "../dialogs.h"
#include "../display.h"
#include "../events.h"

void HeadlessAdvanceClock(uint32_t ms);
// Sets the low 32 bits of the virtual clock (the count never runs backwards).
void HeadlessSetClock(uint32_t now);

// Queues an event for the next EventsPump.
void HeadlessPushEvent(const PlatformEvent& event);

// One dialog as it was shown: its texts converted to UTF-8 for reading in tests.
enum HeadlessDialogKind { HEADLESS_MESSAGE_BOX = 1, HEADLESS_ERROR_DIALOG = 2 };
struct HeadlessDialogRecord {
    HeadlessDialogKind kind;
    bool hasCaption;
    std::string caption;       // UTF-8; for the error dialog its title
    std::string text;          // UTF-8
    std::string rawText;       // the Shift-JIS bytes as given
    DialogButtons buttons;
    DialogIcon icon;
    ErrorEditButton editButton;
    int answer;                // message box: the answer given
    int editPresses;           // error dialog: how often its edit button was pressed
};
// Answers for the next message boxes, in order. Without one a box answers its first button
// (OK or Yes).
void HeadlessQueueDialogAnswer(int answer);
// Presses of the edit button for the next error dialog, before its quit button is pressed.
void HeadlessQueueErrorDialogEdits(int presses);
std::vector<HeadlessDialogRecord> HeadlessDialogs();
void HeadlessClearDialogs();

// The desktop that the display module reports (default 1920 x 1080, 32 bits, one monitor).
void HeadlessSetDesktop(int width, int height, int bitsPerPixel);
void HeadlessSetMonitors(const std::vector<DisplayRect>& monitors);

// A window's backing image after its last WindowPresent: B, G, R, X rows. Empty when it never presented.
struct HeadlessFrame {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    int presentCount = 0;
};
HeadlessFrame HeadlessLastFrame(int window);
// Windows as the backend holds them.
struct HeadlessWindowInfo {
    int id;
    std::string title;  // UTF-8
    int width, height;
    bool visible;
    uint32_t flags;
};
std::vector<HeadlessWindowInfo> HeadlessWindows();
