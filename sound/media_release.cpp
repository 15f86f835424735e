// Releasing movies and Flash until they are built: no movie graph, no movie device, no Flash control and
// no Flash window exist, so there is nothing to release.
#include "sound/media_release.h"

int ReleaseDirectShowGraph() { return 0; }
int CloseMciMovie() { return 0; }
int ReleaseFlashControl() { return 0; }
void DestroyFlashWindow() {}
