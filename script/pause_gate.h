// The focus pause: script threads wait while the game's windows have lost the focus.
#pragma once

// Follows the windows' activation once per frame. 0.
int UpdatePauseState();
