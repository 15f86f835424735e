// Releasing movies and Flash at shutdown.
#pragma once

int ReleaseDirectShowGraph();
int CloseMciMovie();
int ReleaseFlashControl();
void DestroyFlashWindow();
