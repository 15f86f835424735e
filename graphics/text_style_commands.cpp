// The text-style commands: set a text slot's font and style (slot 21) and query the style, the font list
// and a character's measurements (slot 22).
#include <cstdint>

#include "core/errors.h"
#include "graphics/fonts.h"
#include "graphics/layer_commands.h"
#include "graphics/message_text.h"
#include "script/args.h"
#include "script/variables.h"

namespace {

// Carries out two script commands, one that sets a text slot's font and style and one that stores
// a style value, font name or measurement in a script variable. Both fetch their arguments first
// and then read them by id. The set command writes to the slot's entry in g_textStyles and, for
// slot 0 only, to g_messageText as well. That message copy is also the source of the query's style
// values and the left operand of the set command's operators, whichever slot is being set. Font
// calls act on the currently selected slot, which the set command puts back to 0 before it
// returns.
const char* CommandName(uint8_t slot)
{
    const char* name = slot < g_commandNames.size() ? g_commandNames[slot] : nullptr;
    return name ? name : "";
}

const char* ParamName(uint8_t slot, int id)
{
    // The slot is tested before its list is touched, and a negative id turns into a huge size_t
    // and fails the size test, so both cases give an empty name.
    const char* name = slot < g_commandParamNames.size() && size_t(id) < g_commandParamNames[slot].size()
                           ? g_commandParamNames[slot][id]
                           : nullptr;
    return name ? name : "";
}

// A font number 1..count: 0, or -1 after 101010 (below 1) or 101240 (above the count).
int CheckFontNumber(uint8_t slot, int64_t number)
{
    if (number < 1) {
        ReportErrorAtLineF(ERR_ARG_MINIMUM, 1, CommandName(slot), ParamName(slot, 0), number, int64_t(1));
        return -1;
    }
    // With no fonts loaded the count is 0, so number 1 already fails here. Callers can index by
    // number - 1 once this function has answered 0.
    if (number > g_fontCount) {
        ReportErrorAtLineF(ERR_FONT_NUMBER_ABOVE, 1, CommandName(slot), ParamName(slot, 0), number,
                           int64_t(g_fontCount));
        return -1;
    }
    return 0;
}

// Ids 4 to 9 of slot 21: the field of the message text's copy that is the left operand, and the limit.
struct StyleField {
    int id;
    // Upper bound handed to the clamping operator, with 0 as the lower one.
    int64_t limit;
};
// Id 3 is absent because it is stored directly, without an operator or a limit.
constexpr StyleField STYLE_FIELDS[] = {{4, 0xFFFFFF}, {5, 0xFFFFFF}, {6, 1}, {7, 256}, {8, 256}, {9, 1}};

// The message text's copy of a field, sign-extended as the query gives it.
int64_t MessageStyleValue(int id)
{
    const MessageText* m = g_messageText;
    switch (id) {
    case 3: return m->smooth;
    case 4: return int32_t(m->topColour);
    case 5: return int32_t(m->bottomColour);
    case 6: return m->glyphOnly;
    case 7: return m->fontSize;
    case 8: return m->lineHeight;
    case 9: return m->bold;
    }
    return 0;
}

// Always writes the slot's style, and the message text too when toMessage is set, so slot 0 and
// the message stay in step. Values are narrowed to the field's width; bold is an int32_t in the
// style but a uint8_t in the message.
void StoreStyleValue(TextStyle& style, int id, int64_t value, bool toMessage)
{
    MessageText* m = g_messageText;
    switch (id) {
    case 3:
        style.smooth = uint8_t(value);
        if (toMessage) m->smooth = uint8_t(value);
        break;
    case 4:
        style.topColour = uint32_t(value);
        if (toMessage) m->topColour = uint32_t(value);
        break;
    case 5:
        style.bottomColour = uint32_t(value);
        if (toMessage) m->bottomColour = uint32_t(value);
        break;
    case 6:
        style.glyphOnly = uint8_t(value);
        if (toMessage) m->glyphOnly = uint8_t(value);
        break;
    case 7:
        style.fontSize = int32_t(value);
        if (toMessage) m->fontSize = int32_t(value);
        break;
    case 8:
        style.lineHeight = int32_t(value);
        if (toMessage) m->lineHeight = int32_t(value);
        break;
    case 9:
        style.bold = int32_t(value);
        if (toMessage) m->bold = uint8_t(value);
        break;
    }
}

// The style value or font count slot 22 stores for ids 2 to 10, from the message text's copy.
int64_t StyleQueryValue(int id) { return id == 9 ? g_fontCount : id == 10 ? 0 : MessageStyleValue(id + 1); }

// The measured width (id 12) or height (13) of the first character of argument 15; 0 without it.
int64_t MeasuredCharacter(int id)
{
    if (!LayerArgGiven(15)) return 0;
    const MessageText* m = g_messageText;
    int32_t width = 0, height = 0;
    // One call gives both sizes, and the id picks which to return. The font size, line height,
    // bold and smooth settings come from the message text, not from a slot's style.
    RasterizeGlyph(SjisCharAt(LayerArgText(15)), m->fontSize, m->lineHeight, m->bold, m->smooth, &width, &height);
    return id == 12 ? width : height;
}

}  // namespace

int CmdTextStyle()
{
    if (FetchCommandArgs(SLOT_TEXT_STYLE) != 0) return -1;
    int32_t slot = 0;
    if (LayerArgGiven(0)) {
        const int64_t value = LayerArgInt(0);
        if (value < 0 || value >= FONT_SLOTS) {
            ReportErrorAtLineF(ERR_ARG_RANGE, 1, CommandName(SLOT_TEXT_STYLE), ParamName(SLOT_TEXT_STYLE, 0), value,
                               int64_t(0), int64_t(FONT_SLOTS - 1));
            return -1;
        }
        slot = int32_t(value);
    }
    // SetSlotFontIndex and FindSlotFontByName take no slot number, so the slot has to be selected
    // before them.
    SelectFontSlot(slot);
    if (LayerArgGiven(1)) {
        const int64_t number = LayerArgInt(1);
        if (CheckFontNumber(SLOT_TEXT_STYLE, number) != 0) {
            // The error path restores slot 0 as well; otherwise later font calls would act on the
            // slot left selected. No style value has been stored yet at this point.
            SelectFontSlot(0);
            return -1;
        }
        // Scripts count fonts from 1 and the index counts from 0, so font 3 becomes index 2.
        SetSlotFontIndex(int32_t(number - 1));
    }
    // Runs after the font number, so with both arguments given the lookup by name acts last.
    if (LayerArgGiven(2)) FindSlotFontByName(LayerArgText(2));
    TextStyle& style = g_textStyles[slot];
    const bool toMessage = slot == 0;
    if (LayerArgGiven(3)) StoreStyleValue(style, 3, uint8_t(LayerArgInt(3)), toMessage);
    for (const StyleField& f : STYLE_FIELDS) {
        if (!LayerArgGiven(f.id)) continue;
        const int64_t value =
            ApplyArgOperatorClamped(LayerArgOp(f.id), MessageStyleValue(f.id), LayerArgInt(f.id), 0, f.limit);
        // For slot 0 this also updates the message text, the source of the left operands. Each id
        // reads only its own field, so one id's result does not feed the next.
        StoreStyleValue(style, f.id, value, toMessage);
    }
    SelectFontSlot(0);
    return 0;
}

int CmdTextStyleQuery()
{
    if (FetchCommandArgs(SLOT_TEXT_STYLE_QUERY) != 0) return -1;
    // Argument 16 names the variable that receives the answer.
    const int out = g_commandArgs.argPosition[16];
    const int32_t var = g_commandArgs.varId[out], element = g_commandArgs.varElement[out];
    // Without argument 0 the selected slot's font is used, converted to the 1-based number that
    // CheckFontNumber expects.
    const int64_t number = LayerArgGiven(0) ? LayerArgInt(0) : int64_t(GetSlotFontIndex()) + 1;
    // The first argument present in this order chooses the value.
    static const int ORDER[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 1, 11};
    for (int id : ORDER) {
        if (!LayerArgGiven(id)) continue;
        // These three count only when their value is 1; with another value the search goes on to
        // the next id in the order.
        if ((id == 9 || id == 1 || id == 11) && LayerArgInt(id) != 1) continue;
        int64_t value = 0;
        if (id == 12 || id == 13) {
            value = MeasuredCharacter(id);
        } else if (id == 1 || id == 11) {
            if (CheckFontNumber(SLOT_TEXT_STYLE_QUERY, number) != 0) return -1;
            if (id == 1) {
                const char* name = g_fontNames ? g_fontNames[number - 1] : nullptr;
                // A font without a name stores the integer 0 in place of a string.
                if (name) SetVarElementString(var, element, name);
                else SetVarElementInt(var, element, 0);
                return 0;
            }
            value = GetFontScriptFlag(int32_t(number - 1));
        } else {
            // Ids 2 to 8 read the style field one id higher: query id 6 reads style id 7, the font
            // size.
            value = StyleQueryValue(id);
        }
        SetVarElementInt(var, element, value);
        return 0;
    }
    // Reached when no id qualified; the variable still gets a definite 0.
    SetVarElementInt(var, element, 0);
    return 0;
}
