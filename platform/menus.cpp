// The menus module: the menu records, what each window shows of them, and the calls that change them.
#include "menus.h"

#include <algorithm>

#include "backend.h"
#include "menu_state.h"
#include "menu_store.h"
#include "text.h"
#include "window_calls.h"

// Keeps the menus, and what each window shows of them, in one store, and turns changes to them
// into redraws. A change is made under the store's mutex, and the backend is told only after the
// mutex is released, because drawing comes back here for the same mutex. A window has a single
// list of open menus, shared by its bar, its strip and a popup; `source` says which of them owns
// it, so opening one replaces another. A popup goes through MenuTrackPopup, which opens it, waits
// in the backend's runPopup, then closes it and redraws.
MenuStore& Menus()
{
    static MenuStore store;
    return store;
}

// The pointer leads into the store, so the caller must hold the mutex for as long as it uses it.
// Id 0 finds nothing, since ids start at 1.
const MenuData* FindMenu(const MenuStore& store, int menu)
{
    auto it = store.menus.find(menu);
    return it == store.menus.end() ? nullptr : &it->second;
}

int WindowOfStrip(const MenuStore& store, int strip)
{
    // Windows without a strip hold 0 in `strip`, so a search for 0 would match the first of them.
    if (strip == 0) return 0;
    for (const auto& [window, w] : store.windows)
        if (w.strip == strip) return window;
    return 0;
}

namespace {

// Takes the menu off every bar and strip it is shown on and closes the open menus that show it. Answers the
// windows whose bar changed, and sets *refresh for those whose overlay changed.
std::vector<int> TakeMenuOff(MenuStore& s, int menu, std::vector<int>& refresh)
{
    // Window ids are collected rather than acted on, because the caller holds the mutex here and
    // may call the backend only after letting it go.
    std::vector<int> bars;
    for (auto& [window, w] : s.windows) {
        if (w.bar == menu) {
            w.bar = 0;
            bars.push_back(window);
        }
        if (w.stripMenu == menu) {
            w.stripMenu = 0;
            refresh.push_back(window);
        }
        bool shown = std::any_of(w.open.begin(), w.open.end(), [&](const OpenLevel& l) { return l.menu == menu; });
        // An open popup keeps its source, since MenusPopupEnded reads any other source as the
        // popup's end. A drop-down closes as a whole, even when the menu is only one of its deeper
        // submenus.
        if (shown && w.source != MENU_FROM_POPUP) {
            w.open.clear();
            w.source = MENU_FROM_NONE;
            w.openTitle = -1;
            refresh.push_back(window);
        }
    }
    return bars;
}

}  // namespace

int MenuCreate()
{
    return OnMainThreadValue([] {
        MenuStore& s = Menus();
        std::lock_guard<std::mutex> lock(s.mutex);
        // The counter only goes up, so an item that still names a destroyed menu doesn't open a
        // newer one by mistake.
        int id = s.nextMenu++;
        s.menus[id] = MenuData{};
        return id;
    });
}

void MenuDestroy(int menu)
{
    OnMainThread([&] {
        MenuStore& s = Menus();
        std::vector<int> refresh, bars;
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            if (!s.menus.count(menu)) return;
            bars = TakeMenuOff(s, menu, refresh);
            s.menus.erase(menu);
        }
        // Outside the lock: the backend may hold its window lock while drawing takes the store's
        // mutex, and taking the two in the opposite order could deadlock.
        for (int window : bars) Backend().windowSetMenuBar(window, 0);
        for (int window : refresh) Backend().windowRefresh(window);
    });
}

bool MenuExists(int menu)
{
    MenuStore& s = Menus();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.menus.count(menu) != 0;
}

int MenuAppendItem(int menu, const MenuItemDesc& item)
{
    return OnMainThreadValue([&] {
        MenuStore& s = Menus();
        std::lock_guard<std::mutex> lock(s.mutex);
        auto it = s.menus.find(menu);
        if (it == s.menus.end()) return -1;
        MenuItemData data;
        // A null text is stored as an empty one. A separator keeps its id and flags but loses its
        // text and submenu: flags 1 with submenu 5 is stored with submenu 0.
        if (!(item.flags & MENU_ITEM_SEPARATOR)) data.text = TextCp932ToUtf8(item.text ? item.text : "");
        data.id = item.id;
        data.flags = item.flags;
        data.submenu = item.flags & MENU_ITEM_SEPARATOR ? 0 : item.submenu;
        it->second.items.push_back(std::move(data));
        return 0;
    });
}

int MenuItemCount(int menu)
{
    MenuStore& s = Menus();
    std::lock_guard<std::mutex> lock(s.mutex);
    const MenuData* m = FindMenu(s, menu);
    return m ? int(m->items.size()) : -1;
}

int MenuGetSubmenu(int menu, int position)
{
    MenuStore& s = Menus();
    std::lock_guard<std::mutex> lock(s.mutex);
    const MenuData* m = FindMenu(s, menu);
    // The position is checked while still signed; a negative one cast to size_t would become a
    // huge index. The id answered may name a menu destroyed since.
    if (!m || position < 0 || position >= int(m->items.size())) return 0;
    return m->items[size_t(position)].submenu;
}

void MenuSetWindowBar(int window, int menu)
{
    OnMainThread([&] {
        MenuStore& s = Menus();
        bool had = false;
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            // An unknown menu counts as none, so the window doesn't get a band with nothing to
            // draw in it.
            if (menu && !s.menus.count(menu)) menu = 0;
            MenuWindow& w = s.windows[window];
            had = w.bar != 0;
            w.bar = menu;
            if (w.source == MENU_FROM_BAR) {
                w.open.clear();
                w.source = MENU_FROM_NONE;
                w.openTitle = -1;
            }
        }
        // The band is resized only when a bar appears or goes. Replacing menu 3 by menu 4 gives
        // true != true, so the height stays and the refresh alone shows the new titles.
        if (had != (menu != 0)) Backend().windowSetMenuBar(window, menu ? MENU_BAR_HEIGHT : 0);
        Backend().windowRefresh(window);
    });
}

int MenuStripCreate(int window)
{
    return OnMainThreadValue([&] {
        int w = 0, h = 0;
        // The size itself isn't used: the query tells whether the window exists before a record is
        // made for it.
        if (Backend().windowGetClientSize(window, &w, &h) != 0) return 0;
        MenuStore& s = Menus();
        std::lock_guard<std::mutex> lock(s.mutex);
        MenuWindow& mw = s.windows[window];
        // A window has one strip, and asking again answers the same id. The first strip made gets
        // 0x40000001.
        if (!mw.strip) mw.strip = MENU_STRIP_ID_BASE + ++s.nextStrip;
        return mw.strip;
    });
}

namespace {

// Runs the change on the strip's window record and shows the window again.
template <class F>
void ChangeStrip(int strip, F&& change)
{
    OnMainThread([&] {
        MenuStore& s = Menus();
        int window = 0;
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            window = WindowOfStrip(s, strip);
            if (!window) return;
            MenuWindow& w = s.windows[window];
            // The change runs with the mutex held, and std::mutex can't be locked twice by one
            // thread, so it must use the store it is given and not call functions such as
            // MenuExists.
            change(s, w);
            // Checked after the change, so that hiding the strip or taking its menu away also
            // closes the drop-down opened from it.
            if (w.source == MENU_FROM_STRIP && (!w.stripShown || !w.stripMenu)) {
                w.open.clear();
                w.source = MENU_FROM_NONE;
                w.openTitle = -1;
            }
        }
        Backend().windowRefresh(window);
    });
}

}  // namespace

void MenuStripDestroy(int strip)
{
    ChangeStrip(strip, [](MenuStore&, MenuWindow& w) {
        // With the id cleared, WindowOfStrip no longer finds the strip, and later calls with the
        // old id do nothing.
        w.strip = 0;
        w.stripMenu = 0;
        w.stripShown = false;
    });
}

void MenuStripSetMenu(int strip, int menu)
{
    ChangeStrip(strip, [&](MenuStore& s, MenuWindow& w) { w.stripMenu = s.menus.count(menu) ? menu : 0; });
}

void MenuStripShow(int strip, bool shown)
{
    ChangeStrip(strip, [&](MenuStore&, MenuWindow& w) { w.stripShown = shown; });
}

namespace {

// A popup opens inside its window when the window is shown, not minimised, and holds the point.
bool PopupFitsWindow(int window, int x, int y, int* clientX, int* clientY, int* cw, int* ch)
{
    int ox = 0, oy = 0;
    if (Backend().windowGetClientOrigin(window, &ox, &oy) != 0 || Backend().windowGetClientSize(window, cw, ch) != 0)
        return false;
    *clientX = x - ox;
    *clientY = y - oy;
    // The right and bottom edges are outside: in a client area 640 wide, x = 639 fits and x = 640
    // sends the popup to its own window.
    return Backend().windowIsShown(window) && Backend().windowGetShowState(window) != WINDOW_STATE_MINIMIZED &&
           *clientX >= 0 && *clientY >= 0 && *clientX < *cw && *clientY < *ch;
}

}  // namespace

uint32_t MenuTrackPopup(int window, int menu, int x, int y)
{
    // The return type is spelled out because the plain 0 and the uint32_t answer would otherwise
    // deduce different types.
    return OnMainThreadValue([&]() -> uint32_t {
        int cx = 0, cy = 0, cw = 0, ch = 0;
        if (!PopupFitsWindow(window, x, y, &cx, &cy, &cw, &ch)) return MenusTrackPopupInOwnWindow(menu, x, y);
        // Opening takes client coordinates, while runPopup below gets the screen point.
        if (!MenusOpenPopup(window, menu, cx, cy, cw, ch)) return 0;
        Backend().windowRefresh(window);
        uint32_t answer = Backend().runPopup(window, menu, x, y);
        MenusEndPopup(window, answer);
        // The popup is drawn over the client area, so the window is refreshed again to remove it.
        Backend().windowRefresh(window);
        return answer;
    });
}

// ---- What the backends ask.

int MenusBarHeight() { return MENU_BAR_HEIGHT; }

bool MenusHaveOverlay(int window)
{
    MenuStore& s = Menus();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.windows.find(window);
    if (it == s.windows.end()) return false;
    // The strip's menu id is enough here, because destroying a menu sets it to 0.
    return (it->second.stripShown && it->second.stripMenu) || !it->second.open.empty();
}

bool MenusDrawOverlay(int window, BackingImage& image)
{
    MenuStore& s = Menus();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.windows.find(window);
    if (it == s.windows.end()) return false;
    const MenuWindow& w = it->second;
    bool drawn = false;
    const MenuData* strip = w.stripShown ? FindMenu(s, w.stripMenu) : nullptr;
    if (strip) {
        // `openTitle` is shared by bar and strip, so a title is highlighted only when the open
        // menus come from the strip.
        DrawMenuBand(image, *strip, 0, w.source == MENU_FROM_STRIP ? w.openTitle : -1);
        drawn = true;
    }
    // Drawn in list order, so later levels lie over earlier ones where they overlap.
    for (const OpenLevel& level : w.open) DrawMenuLevel(image, s, level);
    return drawn || !w.open.empty();
}

void MenusDrawBar(int window, BackingImage& band)
{
    MenuStore& s = Menus();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.windows.find(window);
    const MenuData* bar = it == s.windows.end() ? nullptr : FindMenu(s, it->second.bar);
    // Without a bar the band image is left as it was.
    if (!bar) return;
    DrawMenuBand(band, *bar, 0, it->second.source == MENU_FROM_BAR ? it->second.openTitle : -1);
}

void MenusForgetWindow(int window)
{
    MenuStore& s = Menus();
    std::lock_guard<std::mutex> lock(s.mutex);
    // A popup of this window then counts as ended with answer 0, and its strip's id finds no
    // window.
    s.windows.erase(window);
}

bool MenusOpenPopup(int window, int menu, int x, int y, int clientWidth, int clientHeight)
{
    MenuStore& s = Menus();
    std::lock_guard<std::mutex> lock(s.mutex);
    const MenuData* m = FindMenu(s, menu);
    if (!m || m->items.empty()) return false;
    MenuWindow& w = s.windows[window];
    DialogRect r = MenuLevelRect(*m, x, y);
    // Moved to fit the window where it can.
    r.x = std::max(0, std::min(r.x, clientWidth - r.w));
    // With a client height of 480, a menu 100 high asked for at 450 moves to 380. One 600 high
    // gives -120, held to 0, so its top stays visible and its bottom is cut off.
    r.y = std::max(0, std::min(r.y, clientHeight - r.h));
    // Replaces whatever was open in the window, a drop-down included, with one level that has no
    // item highlighted.
    w.open.assign(1, OpenLevel{menu, r, -1});
    w.source = MENU_FROM_POPUP;
    w.openTitle = -1;
    w.popupEnded = false;
    w.popupAnswer = 0;
    return true;
}

bool MenusPopupEnded(int window, uint32_t* answer)
{
    MenuStore& s = Menus();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.windows.find(window);
    // A forgotten window can't end its popup any more, so it is reported as ended.
    if (it == s.windows.end()) {
        *answer = 0;
        return true;
    }
    if (it->second.source == MENU_FROM_POPUP) return false;
    *answer = it->second.popupAnswer;
    return true;
}

void MenusEndPopup(int window, uint32_t answer)
{
    MenuStore& s = Menus();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.windows.find(window);
    if (it == s.windows.end()) return;
    // Only the first end records an answer. A second call finds the source already cleared and
    // leaves that answer alone.
    if (it->second.source == MENU_FROM_POPUP) {
        it->second.open.clear();
        it->second.source = MENU_FROM_NONE;
        it->second.popupAnswer = answer;
    }
    it->second.popupEnded = true;
}

std::vector<WindowShapeRect> MenusOpenRects(int window)
{
    MenuStore& s = Menus();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::vector<WindowShapeRect> rects;
    auto it = s.windows.find(window);
    if (it == s.windows.end()) return rects;
    // Shape rectangles hold right and bottom edges, not sizes: a level at (10, 20) of 100 x 50
    // becomes 10, 20, 110, 70.
    for (const OpenLevel& l : it->second.open) rects.push_back({l.rect.x, l.rect.y, l.rect.x + l.rect.w, l.rect.y + l.rect.h});
    return rects;
}

namespace {

// The box that the menu at (x, y) and its submenus, opened beside their items, cover; a menu met again
// deeper down (a loop of submenus) adds nothing more.
void ExtendByMenu(const MenuStore& s, int menu, int x, int y, std::vector<int>& seen, DialogRect& box)
{
    const MenuData* m = FindMenu(s, menu);
    if (!m || m->items.empty() || std::find(seen.begin(), seen.end(), menu) != seen.end()) return;
    seen.push_back(menu);
    const DialogRect r = MenuLevelRect(*m, x, y);
    // The box grows only to the right and downwards from its fixed corner: a box 120 wide and a
    // submenu from 117 that is 90 wide give 207.
    const int right = std::max(box.x + box.w, r.x + r.w), bottom = std::max(box.y + box.h, r.y + r.h);
    box.w = right - box.x;
    box.h = bottom - box.y;
    for (size_t i = 0; i < m->items.size(); i++) {
        const MenuItemData& item = m->items[i];
        // Greyed items and separators can't be opened, so their submenus need no room.
        if (!item.submenu || !MenuItemUsable(item)) continue;
        const DialogRect ir = MenuItemRect(*m, r, int(i));
        // The submenu overlaps its parent's right edge by 3 pixels and starts 2 above its item,
        // but not above row 0. A parent 120 wide at x = 0 with an item at row 42 puts it at (117,
        // 40).
        ExtendByMenu(s, item.submenu, r.x + r.w - 3, std::max(ir.y - 2, 0), seen, box);
    }
}

}  // namespace

void MenusPopupExtent(int menu, int* width, int* height)
{
    MenuStore& s = Menus();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Starting from 1 x 1 gives an unknown or empty menu a size a window can still have.
    DialogRect box{0, 0, 1, 1};
    std::vector<int> seen;
    ExtendByMenu(s, menu, 0, 0, seen, box);
    *width = box.w;
    *height = box.h;
}

std::vector<MenuItemView> MenusItems(int menu)
{
    MenuStore& s = Menus();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Copies are handed out, so the caller can read them without the mutex. An unknown menu and an
    // empty one both give an empty list.
    std::vector<MenuItemView> out;
    if (const MenuData* m = FindMenu(s, menu))
        for (const MenuItemData& item : m->items) out.push_back({item.text, item.id, item.flags, item.submenu});
    return out;
}

MenuWindowView MenusWindowView(int window)
{
    MenuStore& s = Menus();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Looked up with find, as operator[] would add a record for a window that has none.
    auto it = s.windows.find(window);
    if (it == s.windows.end()) return {};
    return {it->second.bar, it->second.strip, it->second.stripMenu, it->second.stripShown};
}
