// The mouse cursor of the engine's windows.
#pragma once

// Asks for the cursor to be shown from the next frame on.
void RequestCursorShow();
