// The expression machine's texts: quoted literals, number-to-text and text-to-number.
#include <cstring>

#include "core/errors.h"
#include "core/int_math.h"
#include "core/sjis.h"
#include "script/expr.h"
#include "script/number_text.h"

namespace {

// A new text entry on the stack with a slot of its own: the slot's bytes, or NULL when no entry or slot
// is left.
char* PushTextEntry()
{
    int pos = ExprReserveEntry();
    if (pos < 0) return nullptr;
    uint16_t slot = ExprNewTextSlot();
    if (slot == 0) return nullptr;
    ExprSetInt(uint16_t(pos), 0);
    g_exprEntryText[pos] = slot;
    return g_exprTextSlots[slot].get();
}

// 'M': a delimiter byte, then the text up to the next delimiter (ExprUnquoteText). The text is cut at
// what a slot holds (reported once a run by ExprReportTextCut).
int PushQuotedText(const uint8_t* payload, uint16_t length)
{
    if (length < 1) return ExprRefuse();
    char* out = PushTextEntry();
    if (!out) return -1;
    bool cut = false;
    out[ExprUnquoteText(payload, length, out, &cut)] = '\0';
    if (cut) ExprReportTextCut();
    return 0;
}

// 's': the top number as decimal digits (integer context) or "%f" (floating context), by the C locale.
// A text stays.
int NumberToText(const uint8_t*, uint16_t)
{
    if (!ExprHasOperands(1)) return ExprRefuse();
    uint16_t top = uint16_t(g_exprTop - 1);
    if (ExprIsText(top)) return 0;
    // Written in its slot at once: every number text fits one.
    static_assert(NUMBER_TEXT_BYTES <= EXPR_TEXT_BYTES, "a number text fits a text slot");
    const uint16_t slot = ExprNewTextSlot();
    if (slot == 0) return -1;
    char* digits = g_exprTextSlots[slot].get();
    if (ExprIntContext()) FormatIntText(g_exprIntStack[top], digits);
    else FormatRealText(g_exprRealStack[top], digits);
    ExprSetInt(top, 0);
    g_exprEntryText[top] = slot;
    return 0;
}

int TextToNumber(const uint8_t*, uint16_t)
{
    if (!ExprHasOperands(1)) return ExprRefuse();
    if (!ExprIsText(uint16_t(g_exprTop - 1))) return 0;
    return ExprToNumber();
}

int NotANumber()
{
    ReportErrorAtLine(ERR_NOT_A_NUMBER, 1);
    return -1;
}

}  // namespace

size_t ExprUnquoteText(const uint8_t* payload, uint16_t length, char* out, bool* cut)
{
    const size_t room = EXPR_TEXT_BYTES - 1;
    const char delimiter = char(payload[0]);
    size_t n = 0;
    uint16_t at = 1;
    *cut = false;
    while (at < length && char(payload[at]) != delimiter) {
        char c = char(payload[at]);
        if (IsSjisLeadByte(c) && at + 1 < length) {
            if (n + 2 > room) {
                *cut = true;
                break;
            }
            out[n++] = c;
            out[n++] = char(payload[at + 1]);
            at += 2;
            continue;
        }
        if (c == '\\' && at + 1 < length) {
            char next = char(payload[at + 1]);
            if (next == '\\' || next == 'n' || next == 't') {
                c = next == 'n' ? '\n' : next == 't' ? '\t' : '\\';
                at += 2;
            } else {
                at += 1;  // the backslash is dropped; the next character is read as usual
                continue;
            }
        } else {
            at += 1;
        }
        if (n + 1 > room) {
            *cut = true;
            break;
        }
        out[n++] = c;
    }
    return n;
}

bool ExprIsQuotedText(ExprOpcodeHandler routine) { return routine == PushQuotedText; }

int ExprPushUnquotedText(const uint8_t* text, uint16_t length)
{
    char* out = PushTextEntry();
    if (!out) return -1;
    if (length) std::memcpy(out, text, length);
    out[length] = '\0';
    return 0;
}

int ExprToNumber()
{
    uint16_t top = uint16_t(g_exprTop - 1);
    const NumberTextValue v = ReadNumberText(ExprEntryText(top));
    if (v.kind == NUMBER_TEXT_BAD_HEX || v.kind == NUMBER_TEXT_NOT_NUMBER) return NotANumber();
    if (v.kind == NUMBER_TEXT_REAL) {
        if (ExprIntContext()) ExprSetInt(top, FloatToInt(v.realValue));
        else ExprSetReal(top, v.realValue);
    } else {
        if (ExprIntContext()) ExprSetInt(top, v.intValue);
        else ExprSetReal(top, double(v.intValue));
    }
    return 0;
}

void RegisterExprTextOpcodes()
{
    g_exprOpcodes['M'] = PushQuotedText;
    g_exprOpcodes['s'] = NumberToText;
    g_exprOpcodes['i'] = TextToNumber;
}
