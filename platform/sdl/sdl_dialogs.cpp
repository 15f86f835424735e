// First form of the SDL dialogs, through SDL's own message box.
#include <string>

#include "../text.h"
#include "sdl_internal.h"

int SdlMessageBox(const char* caption, const char* text, DialogButtons buttons, DialogIcon icon)
{
    std::string title = TextCp932ToUtf8(caption ? caption : "Error");
    std::string body = TextCp932ToUtf8(text ? text : "");
    SDL_MessageBoxButtonData data[3];
    int n = 0;
    auto add = [&](int id, const char* label, Uint32 flags) { data[n++] = {flags, id, label}; };
    switch (buttons) {
    case DIALOG_OK_CANCEL:
        add(DIALOG_ANSWER_OK, "OK", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
        add(DIALOG_ANSWER_CANCEL, "Cancel", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
        break;
    case DIALOG_YES_NO:
        add(DIALOG_ANSWER_YES, "Yes", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
        add(DIALOG_ANSWER_NO, "No", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
        break;
    case DIALOG_YES_NO_CANCEL:
        add(DIALOG_ANSWER_YES, "Yes", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
        add(DIALOG_ANSWER_NO, "No", 0);
        add(DIALOG_ANSWER_CANCEL, "Cancel", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
        break;
    default:
        add(DIALOG_ANSWER_OK, "OK", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
        break;
    }
    Uint32 flags = icon == DIALOG_ICON_ERROR ? SDL_MESSAGEBOX_ERROR
                 : icon == DIALOG_ICON_WARNING ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION;
    SDL_MessageBoxData box{flags, nullptr, title.c_str(), body.c_str(), n, data, nullptr};
    int answer = data[0].buttonid;
    if (SDL_ShowMessageBox(&box, &answer) != 0 || answer < 0)
        answer = buttons == DIALOG_OK ? DIALOG_ANSWER_OK : buttons == DIALOG_YES_NO ? DIALOG_ANSWER_NO : DIALOG_ANSWER_CANCEL;
    return answer;
}

void SdlShowError(const ErrorDialogDesc& desc)
{
    SdlMessageBox(desc.title, desc.text, DIALOG_OK, DIALOG_ICON_ERROR);
}

void SdlCloseFonts() {}
