// Releasing movies and Flash: the steps shutdown and the commands share. Main thread.
#pragma once

// Stops and releases the graph movie (hiding its picture); nothing without one. Answers 0.
int ReleaseDirectShowGraph();
// Stops and closes the command-driven movie; nothing without one. Answers 0.
int CloseMciMovie();
// Releases the Flash control when one is counted. Answers 0.
int ReleaseFlashControl();
// Destroys the Flash host; nothing without one.
void DestroyFlashWindow();
