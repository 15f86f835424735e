#include "window.h"

#include "backend.h"

int WindowCreate(const WindowDesc& desc) { return Backend().windowCreate(desc); }
void WindowDestroy(int window) { Backend().windowDestroy(window); }
void WindowSetTitle(int window, const char* title) { Backend().windowSetTitle(window, title); }
void WindowShow(int window, bool visible) { Backend().windowShow(window, visible); }
void WindowRaise(int window) { Backend().windowRaise(window); }
int WindowGetClientSize(int window, int* width, int* height)
{
    return Backend().windowGetClientSize(window, width, height);
}
