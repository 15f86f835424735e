// The SDL backend's dialogs: small windows of our own, drawn with FreeType. SDL's own message box on X11
// draws with the X server's core fonts, which may have no Japanese glyphs or be missing altogether (then it
// shows nothing); it is kept only for when no font or no window of ours can be had.
//
// Each dialog runs its own event loop until it is answered, as a modal dialog does, and serves the other
// threads' main-thread requests meanwhile. Events that arrive for other windows are not lost: they go to the
// backend, whose next pump delivers them in order.
#include <cstdio>
#include <string>
#include <vector>

#include "../dialog_draw.h"
#include "../dialog_input.h"
#include "../end_signals.h"
#include "../fonts.h"
#include "../sync.h"
#include "../text.h"
#include "sdl_dialog_hooks.h"
#include "sdl_internal.h"
#include "sdl_x11.h"

namespace {

// How long the loop waits for an event before it looks at the main-thread requests again.
constexpr int WAIT_SLICE_MS = 20;

struct DialogWindow {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    Uint32 id = 0;
    BackingImage image;
};

void CloseDialogWindow(DialogWindow& w)
{
    if (w.texture) SDL_DestroyTexture(w.texture);
    if (w.renderer) SDL_DestroyRenderer(w.renderer);
    if (w.window) SDL_DestroyWindow(w.window);
    w = DialogWindow{};
}

// A centred window of the dialog's size that the user cannot resize, above the engine's windows.
int OpenDialogWindow(DialogWindow& w, const std::string& title, int width, int height, bool captionless = false)
{
    w.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_HIDDEN | SDL_WINDOW_ALWAYS_ON_TOP | (captionless ? SDL_WINDOW_BORDERLESS : 0));
    if (!w.window) return -1;
    w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
    if (!w.renderer) w.renderer = SDL_CreateRenderer(w.window, -1, 0);
    if (w.renderer)
        w.texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!w.texture) return -1;
    SdlX11SetWmName(w.window, title);  // after the renderer, which may have made the X window anew
    w.id = SDL_GetWindowID(w.window);
    SDL_ShowWindow(w.window);
    SDL_RaiseWindow(w.window);
    return 0;
}

void Present(DialogWindow& w, const DialogView& view, const SdlDialogHooks* hooks = nullptr)
{
    if (hooks) hooks->draw(w.image, hooks->ctx);
    else DialogDraw(view, w.image);
    SDL_UpdateTexture(w.texture, nullptr, w.image.pixels.data(), w.image.width * 4);
    SDL_RenderClear(w.renderer);
    SDL_RenderCopy(w.renderer, w.texture, nullptr, nullptr);
    SDL_RenderPresent(w.renderer);
}

DialogKey KeyOf(SDL_Keycode sym)
{
    switch (sym) {
    case SDLK_RETURN: case SDLK_KP_ENTER: return DIALOG_KEY_ENTER;
    case SDLK_ESCAPE: return DIALOG_KEY_ESCAPE;
    case SDLK_TAB: return DIALOG_KEY_TAB;
    case SDLK_SPACE: return DIALOG_KEY_SPACE;
    case SDLK_LEFT: return DIALOG_KEY_LEFT;
    case SDLK_RIGHT: return DIALOG_KEY_RIGHT;
    case SDLK_UP: return DIALOG_KEY_UP;
    case SDLK_DOWN: return DIALOG_KEY_DOWN;
    case SDLK_PAGEUP: return DIALOG_KEY_PAGE_UP;
    case SDLK_PAGEDOWN: return DIALOG_KEY_PAGE_DOWN;
    case SDLK_HOME: return DIALOG_KEY_HOME;
    case SDLK_END: return DIALOG_KEY_END;
    case SDLK_BACKSPACE: return DIALOG_KEY_BACKSPACE;
    case SDLK_DELETE: return DIALOG_KEY_DELETE;
    default: break;
    }
    if ((sym >= SDLK_a && sym <= SDLK_z) || (sym >= SDLK_0 && sym <= SDLK_9)) return DIALOG_KEY_CHARACTER;
    return DIALOG_KEY_OTHER;
}

DialogKeyInput KeyInputOf(const SDL_KeyboardEvent& k)
{
    DialogKeyInput in;
    in.key = KeyOf(k.keysym.sym);
    if (in.key == DIALOG_KEY_CHARACTER)
        in.ch = k.keysym.sym >= SDLK_a && k.keysym.sym <= SDLK_z ? char('A' + (k.keysym.sym - SDLK_a)) : char(k.keysym.sym);
    in.shift = (k.keysym.mod & KMOD_SHIFT) != 0;
    in.ctrl = (k.keysym.mod & KMOD_CTRL) != 0;
    in.alt = (k.keysym.mod & KMOD_ALT) != 0;
    in.repeat = k.repeat != 0;
    return in;
}

DialogResponse HandleWindowEvent(DialogView& view, const SDL_WindowEvent& e)
{
    switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE: return DialogOnClose(view);
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SIZE_CHANGED: return {true, -1};
    default: return {};
    }
}

// One event of the dialog's loop; an event of any other window, or of none, is kept for the backend.
DialogResponse HandleEvent(DialogView& view, const DialogWindow& w, SDL_Event& e)
{
    if (SdlEventWindow(e) != w.id) {
        SdlDeferEvent(e);
        return {};
    }
    switch (e.type) {
    case SDL_WINDOWEVENT: return HandleWindowEvent(view, e.window);
    case SDL_KEYDOWN: return DialogOnKeyDown(view, KeyInputOf(e.key));
    case SDL_KEYUP: return DialogOnKeyUp(view, KeyInputOf(e.key));
    case SDL_MOUSEMOTION: return DialogOnMouseMove(view, e.motion.x, e.motion.y);
    case SDL_MOUSEBUTTONDOWN:
        return e.button.button == SDL_BUTTON_LEFT ? DialogOnMouseDown(view, e.button.x, e.button.y) : DialogResponse{};
    case SDL_MOUSEBUTTONUP:
        return e.button.button == SDL_BUTTON_LEFT ? DialogOnMouseUp(view, e.button.x, e.button.y) : DialogResponse{};
    case SDL_MOUSEWHEEL:
        return DialogOnWheel(view, e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
        SDL_free(e.drop.file);  // nothing can be dropped on a dialog
        return {};
    default:
        return {};
    }
}

// Says whether the pressed button ends the dialog; it may act first.
using ButtonAction = bool (*)(const DialogButton& button, void* ctx);

// Shows the dialog and runs its loop until a button ends it, or an end signal (DialogEndAnswer). Returns
// that button's id, or -1 when no window could be made. With hooks, they draw the dialog and take its window's events first.
int RunDialog(DialogView& view, const std::string& title, ButtonAction action, void* ctx,
              const SdlDialogHooks* hooks = nullptr)
{
    DialogWindow w;
    if (OpenDialogWindow(w, title, view.width, view.height, view.captionless) != 0) {
        std::fprintf(stderr, "orvane: a dialog window cannot be made (%s)\n", SDL_GetError());
        CloseDialogWindow(w);
        return -1;
    }
    if (hooks && hooks->textInput) SDL_StartTextInput();
    int answer = -1;
    bool dirty = true;
    const Uint32 opened = SDL_GetTicks();
    while (answer < 0) {
        if (dirty) Present(w, view, hooks);
        dirty = false;
        ServeMainThreadRequests();
        if (view.closeAfterMs && SDL_GetTicks() - opened >= view.closeAfterMs) answer = DIALOG_ANSWER_OK;
        if (answer < 0 && EndSignalReceived()) answer = DialogEndAnswer(view);
        SDL_Event e;
        if (answer >= 0 || !SDL_WaitEventTimeout(&e, WAIT_SLICE_MS)) continue;
        do {
            DialogResponse r;
            if (!hooks || SdlEventWindow(e) != w.id || !hooks->take(e, &r, hooks->ctx)) r = HandleEvent(view, w, e);
            dirty = dirty || r.redraw;
            if (r.answer >= 0) answer = r.answer;
            if (r.pressed < 0) continue;
            const DialogButton& button = view.buttons[size_t(r.pressed)];
            if (action(button, ctx)) answer = button.id;
            dirty = true;  // the action may have covered the dialog
        } while (answer < 0 && SDL_PollEvent(&e));
    }
    if (hooks && hooks->textInput) SDL_StopTextInput();
    CloseDialogWindow(w);
    return answer;
}

bool AnyButtonEnds(const DialogButton&, void*) { return true; }

bool ErrorDialogButton(const DialogButton& button, void* ctx)
{
    const auto* desc = static_cast<const ErrorDialogDesc*>(ctx);
    if (button.id != ERROR_BUTTON_EDIT) return true;
    if (desc->onEdit) desc->onEdit(desc->ctx);
    return false;
}

// SDL's own box, for when no window of ours can be had; failing that, the text goes to stderr. Returns the
// answer of the button pressed, or the one that closing the box gives.
int SystemMessageBox(const std::string& title, const std::string& body, DialogButtons buttons, DialogIcon icon,
                     int defaultButton = 1)
{
    const MessageButtonList list = DialogMessageButtons(buttons);
    std::vector<SDL_MessageBoxButtonData> data;
    int closeAnswer = -1;
    const int enterButton = DialogDefaultButtonIndex(defaultButton, list.count);
    for (int i = 0; i < list.count; i++) {
        const MessageButton& b = list.buttons[i];
        Uint32 keys = 0;
        if (i == enterButton) keys |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (b.roles & MESSAGE_BUTTON_CANCEL) {
            keys |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
            closeAnswer = b.answer;
        }
        data.push_back({keys, b.answer, b.plainLabel});
    }
    Uint32 flags = icon == DIALOG_ICON_ERROR ? SDL_MESSAGEBOX_ERROR
                 : icon == DIALOG_ICON_WARNING ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION;
    SDL_MessageBoxData box{flags, nullptr, title.c_str(), body.c_str(), int(data.size()), data.data(), nullptr};
    int answer = -1;
    if (SDL_ShowMessageBox(&box, &answer) != 0) std::fprintf(stderr, "%s: %s\n", title.c_str(), body.c_str());
    if (answer < 0) answer = closeAnswer;
    return answer;
}

}  // namespace

DialogKeyInput SdlDialogKeyInput(const SDL_KeyboardEvent& key) { return KeyInputOf(key); }

int SdlRunDialog(DialogView& view, const std::string& title, const SdlDialogHooks& hooks)
{
    return RunDialog(view, title, AnyButtonEnds, nullptr, &hooks);
}

int SdlMessageBox(const char* caption, const char* text, DialogButtons buttons, DialogIcon icon, int defaultButton)
{
    std::string title = TextCp932ToUtf8(caption ? caption : "Error");
    std::string body = TextCp932ToUtf8(text ? text : "");
    if (int face = FontUiFace()) {
        SDL_Rect screen{0, 0, 0, 0};
        SDL_GetDisplayUsableBounds(0, &screen);
        DialogView view;
        DialogLayoutMessageBox(view, face, body, buttons, icon, screen.w, screen.h);
        view.defaultButton = view.focusButton = DialogDefaultButtonIndex(defaultButton, int(view.buttons.size()));
        int answer = RunDialog(view, title, AnyButtonEnds, nullptr);
        if (answer >= 0) return answer;
    }
    return SystemMessageBox(title, body, buttons, icon, defaultButton);
}

int SdlRunDialogView(DialogView& view, const std::string& title)
{
    return RunDialog(view, title, AnyButtonEnds, nullptr);
}

void SdlShowError(const ErrorDialogDesc& desc)
{
    std::string title = TextCp932ToUtf8(desc.title ? desc.title : "");
    std::string body = TextCp932ToUtf8(desc.text ? desc.text : "");
    if (int face = FontUiFace()) {
        std::string edit = desc.editLabel ? TextCp932ToUtf8(desc.editLabel) : "編集(&E)";
        std::string quit = desc.quitLabel ? TextCp932ToUtf8(desc.quitLabel) : "終了(&X)";
        DialogView view;
        DialogLayoutError(view, face, body, desc.editButton, edit, quit);
        if (RunDialog(view, title, ErrorDialogButton, const_cast<ErrorDialogDesc*>(&desc)) >= 0) return;
    }
    SystemMessageBox(title, body, DIALOG_OK, DIALOG_ICON_ERROR);
}

void SdlServeWhile(bool (*done)(void* ctx), void* ctx)
{
    while (!done(ctx)) {
        ServeMainThreadRequests();
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, WAIT_SLICE_MS)) SdlDeferEvent(e);
    }
}

namespace {

// The chooser's field: the path's last characters that fit the width of the widest line laid out.
constexpr size_t FIELD_CHARACTERS = 56;

std::string FieldLine(const std::string& path)
{
    std::string shown = path + "_";
    size_t cut = 0, count = 0;
    for (size_t i = shown.size(); i > 0; i--) {
        if ((uint8_t(shown[i - 1]) & 0xC0) == 0x80) continue;  // a UTF-8 continuation byte
        if (++count > FIELD_CHARACTERS) {
            cut = i;
            break;
        }
    }
    return shown.substr(cut);
}

void DropLastCharacter(std::string& path)
{
    while (!path.empty() && (uint8_t(path.back()) & 0xC0) == 0x80) path.pop_back();
    if (!path.empty()) path.pop_back();
}

}  // namespace

int SdlChooseFolder(const char* title, const std::string& start, std::string& chosen)
{
    chosen.clear();
    int face = FontUiFace();
    if (!face) {
        std::fprintf(stderr, "orvane: no font for the folder chooser\n");
        return 0;
    }
    const std::string caption = TextCp932ToUtf8(title ? title : "");
    SDL_Rect screen{0, 0, 0, 0};
    SDL_GetDisplayUsableBounds(0, &screen);
    DialogView view;
    DialogLayoutMessageBox(view, face, caption + "\n\n" + std::string(FIELD_CHARACTERS + 4, 'W'), DIALOG_OK_CANCEL,
                           DIALOG_ICON_NONE, screen.w, screen.h);
    std::string path = start;
    const size_t fieldLine = view.lines.empty() ? 0 : view.lines.size() - 1;
    DialogWindow w;
    if (OpenDialogWindow(w, caption, view.width, view.height) != 0) {
        CloseDialogWindow(w);
        return 0;
    }
    SDL_StartTextInput();
    int answer = -1;
    bool dirty = true;
    while (answer < 0) {
        if (dirty && fieldLine < view.lines.size()) view.lines[fieldLine] = FieldLine(path);
        if (dirty) Present(w, view);
        dirty = false;
        ServeMainThreadRequests();
        if (EndSignalReceived()) {
            answer = DialogEndAnswer(view);
            break;
        }
        SDL_Event e;
        if (!SDL_WaitEventTimeout(&e, WAIT_SLICE_MS)) continue;
        if (SdlEventWindow(e) == w.id && e.type == SDL_TEXTINPUT) {
            path += e.text.text;
            dirty = true;
            continue;
        }
        if (SdlEventWindow(e) == w.id && e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_BACKSPACE) {
            DropLastCharacter(path);
            dirty = true;
            continue;
        }
        if (SdlEventWindow(e) == w.id && e.type == SDL_KEYDOWN &&
            (KeyOf(e.key.keysym.sym) == DIALOG_KEY_CHARACTER || e.key.keysym.sym == SDLK_SPACE))
            continue;  // typed letters come as text, not as the buttons' mnemonics
        DialogResponse r = HandleEvent(view, w, e);
        dirty = dirty || r.redraw;
        if (r.pressed >= 0) answer = view.buttons[size_t(r.pressed)].id;
    }
    SDL_StopTextInput();
    CloseDialogWindow(w);
    if (answer != DIALOG_ANSWER_OK || path.empty()) return 0;
    chosen = path;
    return 1;
}

void SdlCloseFonts() { FontsClose(); }
