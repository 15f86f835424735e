// Window mode and full screen of the main window.
#pragma once

struct WindowRecord;

// Brings the main window back to window mode. 0.
int EnterWindowMode(WindowRecord* record);
