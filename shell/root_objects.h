// The four object trees as start-up makes them.
#pragma once

// Makes the four roots and their first-level nodes: the layer group "W0" of the main window's game size
// (window 0's root layer), the thread folder "" and the main thread "SYSTEM", the sound folder "S0" and
// the menu folder "M0". Needs the window records. 0, or -1 after a reported failure.
int CreateRootObjects();
