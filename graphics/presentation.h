// Presentation of the composed windows.
#pragma once
#include <atomic>
#include <cstdint>

struct WindowRecord;

// Set after every change of display geometry when GPU drawing is on: the device is to be reset.
extern std::atomic<uint8_t> g_deviceResetRequested;

// Shows what the window's root layer recomposed since the last presentation. 0, nonzero on failure.
int PresentWindow(WindowRecord* record);
// Shows the window's whole root layer at once (expose, activation). 0.
int PresentRootLayer(WindowRecord* record);
// Asks for a device reset when GPU drawing is on.
void RequestDeviceReset();
