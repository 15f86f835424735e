// What the backends ask of the child areas when they show a window. Internal to platform/.
#pragma once

struct BackingImage;

// True when the window has a shown child area.
bool ChildAreasHave(int window);
// Draws the window's shown child areas over the image, bottom first. True when one was drawn.
bool ChildAreasDraw(int window, BackingImage& image);
