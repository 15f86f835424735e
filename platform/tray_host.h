// What shows the notification-area icon on the desktop: a table the host's file fills once, left empty
// where there is none (headless, or built without one). Internal to platform/.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TrayPicture {
    int window = 0, id = 0;
    std::vector<uint8_t> bgra;  // TRAY_ICON_SIDE² or PROGRAM_ICON_LARGE² pixels
    int side = 0;
    std::string tooltipUtf8;
};

struct TrayHostOps {
    void (*show)(const TrayPicture& picture, bool update);
    void (*remove)();
    // Serves the host's connection without blocking; called in every event pump.
    void (*serve)();
};

// The sdl backend's host, or NULL.
const TrayHostOps* SdlTrayHost();
// Serves the tray host, if any (events.cpp calls it in each pump).
void TrayServe();
