// The sdl backend's cursors and screen-saver inhibit.
#include <SDL.h>

#include "../cursor.h"
#include "../desktop_host.h"

namespace {

// Indexed by shape; an entry stays null until System first creates that cursor, and Release nulls
// it again.
SDL_Cursor* g_systemCursors[CURSOR_SHAPE_COUNT] = {};

SDL_SystemCursor SystemCursorOf(int shape)
{
    switch (shape) {
    case CURSOR_SHAPE_IBEAM: return SDL_SYSTEM_CURSOR_IBEAM;
    case CURSOR_SHAPE_WAIT: return SDL_SYSTEM_CURSOR_WAIT;
    case CURSOR_SHAPE_CROSSHAIR: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case CURSOR_SHAPE_SIZE_NWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case CURSOR_SHAPE_SIZE_NESW: return SDL_SYSTEM_CURSOR_SIZENESW;
    case CURSOR_SHAPE_SIZE_WE: return SDL_SYSTEM_CURSOR_SIZEWE;
    case CURSOR_SHAPE_SIZE_NS: return SDL_SYSTEM_CURSOR_SIZENS;
    case CURSOR_SHAPE_SIZE_ALL: return SDL_SYSTEM_CURSOR_SIZEALL;
    case CURSOR_SHAPE_NO: return SDL_SYSTEM_CURSOR_NO;
    case CURSOR_SHAPE_HAND: return SDL_SYSTEM_CURSOR_HAND;
    case CURSOR_SHAPE_WAIT_ARROW: return SDL_SYSTEM_CURSOR_WAITARROW;
    default: return SDL_SYSTEM_CURSOR_ARROW;  // the arrow, and the up arrow and help SDL lacks
    }
}

// Rows must be tightly packed at four bytes a pixel: a width of 32 gives a pitch of 128. The
// surface borrows these pixels and the cursor takes its own copy, so bgra need only live through
// the call. Null when SDL fails at either step.
void* Create(const uint8_t* bgra, int width, int height, int hotX, int hotY)
{
    // ARGB8888 words are B, G, R, A bytes in memory on a little-endian machine.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(bgra), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return nullptr;
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, hotX, hotY);
    SDL_FreeSurface(surface);
    return cursor;
}

// For cursors from Create; freeing one from System here would leave its cache entry dangling.
void Free(void* cursor) { SDL_FreeCursor(static_cast<SDL_Cursor*>(cursor)); }

void* System(int shape)
{
    if (shape < 0 || shape >= CURSOR_SHAPE_COUNT) shape = CURSOR_SHAPE_ARROW;
    // A failed creation leaves the entry null, so the next call for that shape tries again.
    if (!g_systemCursors[shape]) g_systemCursors[shape] = SDL_CreateSystemCursor(SystemCursorOf(shape));
    return g_systemCursors[shape];
}

// SDL takes null as a request to redraw the current cursor, so a failed creation changes nothing.
void Apply(void* cursor) { SDL_SetCursor(static_cast<SDL_Cursor*>(cursor)); }

int PointerWindow()
{
    SDL_Window* window = SDL_GetMouseFocus();
    // The id is stored as the pointer value itself; 0 also results when the window carries no such
    // data.
    return window ? int(intptr_t(SDL_GetWindowData(window, "orvane.id"))) : 0;
}

void ScreenSaverInhibit(bool inhibit)
{
    if (inhibit) SDL_DisableScreenSaver();
    else SDL_EnableScreenSaver();
}

void Release()
{
    for (SDL_Cursor*& cursor : g_systemCursors) {
        if (cursor) SDL_FreeCursor(cursor);
        cursor = nullptr;
    }
}

const DesktopHostOps g_desktopHost = {Create, Free, System, Apply, PointerWindow, ScreenSaverInhibit, Release};

}  // namespace

const DesktopHostOps* SdlDesktopHost() { return &g_desktopHost; }
