// How menus answer the pointer and the keys: a press on a bar's or strip's title opens its drop-down (or
// chooses a title without one), the pointer moves the highlight and opens submenus, a press on an item
// chooses it, a press outside closes everything; Up and Down move, Right opens a submenu or the next
// title, Left closes one or goes to the previous title, Enter chooses, Escape closes one level.
#include <algorithm>

#include "menu_state.h"
#include "menu_store.h"

namespace {

constexpr int VK_RETURN = 0x0D, VK_ESCAPE = 0x1B, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28;

struct Input {
    MenuStore& s;
    MenuWindow& w;
    int window;
    int cw, ch;
    std::vector<PlatformEvent>& out;
    bool redraw = false;
};

int BandMenu(const Input& in) { return in.w.source == MENU_FROM_STRIP ? in.w.stripMenu : in.w.bar; }
// The row where the bar's titles stand (above the client area) or the strip's (its top rows).
int BandTop(MenuSource source) { return source == MENU_FROM_BAR ? -MENU_BAR_HEIGHT : 0; }

void CloseAll(Input& in, uint32_t popupAnswer)
{
    if (in.w.source == MENU_FROM_POPUP) in.w.popupAnswer = popupAnswer;
    in.w.open.clear();
    in.w.source = MENU_FROM_NONE;
    in.w.openTitle = -1;
    in.redraw = true;
}

void Choose(Input& in, uint32_t id)
{
    if (in.w.source != MENU_FROM_POPUP) {
        PlatformEvent command;
        command.type = EVENT_MENU_COMMAND;
        command.window = in.w.source == MENU_FROM_STRIP ? in.w.strip : in.window;
        command.key = int(id);
        in.out.push_back(command);
    }
    CloseAll(in, id);
}

// A level placed at (x, y), moved to stay inside the client area where it can.
DialogRect Fitted(const MenuData& menu, int x, int y, int cw, int ch)
{
    DialogRect r = MenuLevelRect(menu, x, y);
    r.x = std::max(0, std::min(r.x, cw - r.w));
    r.y = std::max(0, std::min(r.y, ch - r.h));
    return r;
}

const MenuData* Usable(const MenuStore& s, int menu)
{
    const MenuData* m = FindMenu(s, menu);
    return m && !m->items.empty() ? m : nullptr;
}

// Opens the submenu of item `index` of level `li` beside it.
void OpenSubmenu(Input& in, size_t li, int index, bool highlightFirst)
{
    in.w.open.resize(li + 1);
    const OpenLevel& parent = in.w.open[li];
    const MenuData* menu = FindMenu(in.s, parent.menu);
    if (!menu || index < 0 || index >= int(menu->items.size())) return;
    const MenuItemData& item = menu->items[size_t(index)];
    const MenuData* sub = MenuItemUsable(item) ? Usable(in.s, item.submenu) : nullptr;
    if (!sub) return;
    DialogRect r = MenuItemRect(*menu, parent.rect, index);
    DialogRect level = MenuLevelRect(*sub, parent.rect.x + parent.rect.w - 3, r.y - 2);
    if (level.x + level.w > in.cw) level.x = parent.rect.x - level.w + 3;
    level = Fitted(*sub, level.x, level.y, in.cw, in.ch);
    in.w.open.push_back(OpenLevel{item.submenu, level, highlightFirst ? 0 : -1});
    in.redraw = true;
}

// Opens title `index` of the bar or strip: its drop-down, or its id when it has none.
void OpenTitle(Input& in, MenuSource source, int menuId, int index)
{
    const MenuData* band = FindMenu(in.s, menuId);
    if (!band || index < 0 || index >= int(band->items.size())) return;
    const MenuItemData& item = band->items[size_t(index)];
    if (!MenuItemUsable(item)) return;
    const MenuData* sub = Usable(in.s, item.submenu);
    if (!sub) {
        if (item.submenu == 0) {
            in.w.source = source;
            Choose(in, item.id);
        }
        return;
    }
    DialogRect title = MenuTitleRects(*band, BandTop(source))[size_t(index)];
    in.w.open.assign(1, OpenLevel{item.submenu, Fitted(*sub, title.x, BandTop(source) + MENU_BAR_HEIGHT, in.cw, in.ch), -1});
    in.w.open[0].rect.y = BandTop(source) + MENU_BAR_HEIGHT;
    in.w.source = source;
    in.w.openTitle = index;
    in.redraw = true;
}

int TitleAt(const Input& in, MenuSource source, int menuId, int x, int y)
{
    const MenuData* band = FindMenu(in.s, menuId);
    if (!band) return -1;
    std::vector<DialogRect> titles = MenuTitleRects(*band, BandTop(source));
    for (size_t i = 0; i < titles.size(); i++)
        if (DialogRectHas(titles[i], x, y)) return int(i);
    return -1;
}

// The deepest open level under the point and the item there (-1 for none).
int LevelAt(const Input& in, int x, int y, int* item)
{
    for (size_t k = in.w.open.size(); k-- > 0;) {
        const OpenLevel& level = in.w.open[k];
        if (!DialogRectHas(level.rect, x, y)) continue;
        *item = -1;
        if (const MenuData* menu = FindMenu(in.s, level.menu))
            for (size_t i = 0; i < menu->items.size(); i++)
                if (DialogRectHas(MenuItemRect(*menu, level.rect, int(i)), x, y)) *item = int(i);
        return int(k);
    }
    return -1;
}

const MenuItemData* ItemOf(const Input& in, size_t li, int index)
{
    const MenuData* menu = FindMenu(in.s, in.w.open[li].menu);
    if (!menu || index < 0 || index >= int(menu->items.size())) return nullptr;
    return &menu->items[size_t(index)];
}

void Activate(Input& in, size_t li, int index, bool byKey)
{
    const MenuItemData* item = ItemOf(in, li, index);
    if (!item || !MenuItemUsable(*item)) return;
    if (item->submenu) OpenSubmenu(in, li, index, byKey);
    else Choose(in, item->id);
}

void PointerOnOpen(Input& in, const PlatformEvent& ev)
{
    int item = -1;
    int li = LevelAt(in, ev.x, ev.y, &item);
    bool band = in.w.source == MENU_FROM_BAR || in.w.source == MENU_FROM_STRIP;
    int title = band ? TitleAt(in, in.w.source, BandMenu(in), ev.x, ev.y) : -1;
    if (ev.type == EVENT_MOUSE_MOVE) {
        if (title >= 0 && title != in.w.openTitle) OpenTitle(in, in.w.source, BandMenu(in), title);
        if (li < 0) return;
        OpenLevel& level = in.w.open[size_t(li)];
        if (level.hover == item && in.w.open.size() == size_t(li) + 1) return;
        level.hover = item;
        in.w.open.resize(size_t(li) + 1);
        in.redraw = true;
        const MenuItemData* hovered = ItemOf(in, size_t(li), item);
        if (hovered && hovered->submenu) OpenSubmenu(in, size_t(li), item, false);
        return;
    }
    if (ev.type != EVENT_BUTTON_DOWN) return;
    if (li >= 0) {
        Activate(in, size_t(li), item, false);
    } else if (title >= 0) {
        if (title == in.w.openTitle) CloseAll(in, 0);
        else OpenTitle(in, in.w.source, BandMenu(in), title);
    } else {
        CloseAll(in, 0);
    }
}

// Moves the highlight of the deepest level by one usable or greyed item, round the ends.
void MoveHover(Input& in, int step)
{
    OpenLevel& level = in.w.open.back();
    const MenuData* menu = FindMenu(in.s, level.menu);
    if (!menu || menu->items.empty()) return;
    int n = int(menu->items.size()), i = level.hover;
    for (int k = 0; k < n; k++) {
        i = i < 0 ? (step > 0 ? 0 : n - 1) : (i + step + n) % n;
        if (!(menu->items[size_t(i)].flags & MENU_ITEM_SEPARATOR)) break;
    }
    level.hover = i;
    in.redraw = true;
}

void NextTitle(Input& in, int step)
{
    const MenuData* band = FindMenu(in.s, BandMenu(in));
    if (!band || band->items.empty()) return;
    int n = int(band->items.size());
    for (int k = 1; k <= n; k++) {
        int i = ((in.w.openTitle + step * k) % n + n) % n;
        const MenuItemData& item = band->items[size_t(i)];
        if (MenuItemUsable(item) && Usable(in.s, item.submenu)) {
            OpenTitle(in, in.w.source, BandMenu(in), i);
            if (!in.w.open.empty()) in.w.open[0].hover = 0;
            return;
        }
    }
}

void KeyOnOpen(Input& in, int key)
{
    bool band = in.w.source == MENU_FROM_BAR || in.w.source == MENU_FROM_STRIP;
    size_t last = in.w.open.size() - 1;
    int hover = in.w.open.back().hover;
    switch (key) {
    case VK_ESCAPE:
        if (last > 0) {
            in.w.open.pop_back();
            in.redraw = true;
        } else {
            CloseAll(in, 0);
        }
        break;
    case VK_UP: MoveHover(in, -1); break;
    case VK_DOWN: MoveHover(in, 1); break;
    case VK_RIGHT: {
        const MenuItemData* item = ItemOf(in, last, hover);
        if (item && item->submenu && MenuItemUsable(*item)) OpenSubmenu(in, last, hover, true);
        else if (band) NextTitle(in, 1);
        break;
    }
    case VK_LEFT:
        if (last > 0) {
            in.w.open.pop_back();
            in.redraw = true;
        } else if (band) {
            NextTitle(in, -1);
        }
        break;
    case VK_RETURN: Activate(in, last, hover, true); break;
    default: break;
    }
}

bool IsPointer(EventType t)
{
    return t == EVENT_MOUSE_MOVE || t == EVENT_BUTTON_DOWN || t == EVENT_BUTTON_UP || t == EVENT_WHEEL;
}

}  // namespace

bool MenusTakeEvent(const PlatformEvent& ev, int clientWidth, int clientHeight, std::vector<PlatformEvent>& out,
                    bool* redraw)
{
    MenuStore& s = Menus();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.windows.find(ev.window);
    if (it == s.windows.end()) return false;
    Input in{s, it->second, ev.window, clientWidth, clientHeight, out};
    bool pointer = IsPointer(ev.type), key = ev.type == EVENT_KEY_DOWN || ev.type == EVENT_KEY_UP;
    bool taken = false;
    if (!in.w.open.empty()) {
        if (pointer) PointerOnOpen(in, ev);
        if (ev.type == EVENT_KEY_DOWN) KeyOnOpen(in, ev.key);
        taken = pointer || key;
    } else if (pointer && in.w.bar && ev.y < 0 && ev.y >= -MENU_BAR_HEIGHT) {
        // The bar lies outside the client area: nothing of it reaches the engine.
        if (ev.type == EVENT_BUTTON_DOWN) OpenTitle(in, MENU_FROM_BAR, in.w.bar, TitleAt(in, MENU_FROM_BAR, in.w.bar, ev.x, ev.y));
        taken = true;
    } else if (pointer && in.w.stripShown && in.w.stripMenu && ev.y >= 0 && ev.y < MENU_BAR_HEIGHT &&
               ev.type != EVENT_MOUSE_MOVE) {
        // Pointer moves over the strip still reach the engine, whose auto-show follows them.
        if (ev.type == EVENT_BUTTON_DOWN)
            OpenTitle(in, MENU_FROM_STRIP, in.w.stripMenu, TitleAt(in, MENU_FROM_STRIP, in.w.stripMenu, ev.x, ev.y));
        taken = true;
    }
    if (redraw) *redraw = in.redraw;
    return taken;
}
