// The game's error-text file, ovbin\ove.obn, loaded into the error-text table.
#pragma once

// Loads the game's error texts. 0, or -1 when the file cannot be loaded (the loader has reported why).
int LoadErrorTexts();
