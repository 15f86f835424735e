// The colours of our own dialogs (0xRRGGBB), shared by the message-box, error and text-input drawing.
// Internal to platform/.
#pragma once
#include <cstdint>

constexpr uint32_t DIALOG_COLOR_FACE = 0xF0F0F0;      // the dialog's own grey
constexpr uint32_t DIALOG_COLOR_WINDOW = 0xFFFFFF;    // the message box's upper part, the text fields
constexpr uint32_t DIALOG_COLOR_TEXT = 0x000000;
constexpr uint32_t DIALOG_COLOR_GREY_TEXT = 0xA0A0A0;
constexpr uint32_t DIALOG_COLOR_BUTTON = 0xE1E1E1;
constexpr uint32_t DIALOG_COLOR_BUTTON_BORDER = 0xADADAD;
constexpr uint32_t DIALOG_COLOR_BUTTON_PUSHED = 0xCCE4F7;
constexpr uint32_t DIALOG_COLOR_BUTTON_DISABLED = 0xCCCCCC;
constexpr uint32_t DIALOG_COLOR_BORDER_DISABLED = 0xBFBFBF;
constexpr uint32_t DIALOG_COLOR_ACCENT = 0x0078D7;    // the button Enter presses, the focused text field
constexpr uint32_t DIALOG_COLOR_FIELD_BORDER = 0x7A7A7A;
constexpr uint32_t DIALOG_COLOR_THUMB = 0xCDCDCD;
constexpr uint32_t DIALOG_COLOR_ARROW = 0x606060;
constexpr uint32_t DIALOG_COLOR_ARROW_DISABLED = 0xBFBFBF;
