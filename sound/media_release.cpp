// Releasing movies and Flash: the engine makes no movie graph, movie device, Flash control or Flash
// window, so there is nothing to release.
#include "sound/media_release.h"

int ReleaseDirectShowGraph() { return 0; }
int CloseMciMovie() { return 0; }
int ReleaseFlashControl() { return 0; }
void DestroyFlashWindow() {}
