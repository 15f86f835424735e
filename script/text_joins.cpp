// The text join form of a decoded expression: a text or a number turned to text, then further texts and
// numbers turned to text each joined to it by '+'. Its run puts each piece straight into the text slot
// the item loop puts it in, with no dispatch per item; a number piece runs on the accumulator steps.
#include <cstring>
#include <utility>
#include <vector>

#include "script/expr_numbers.h"
#include "script/expr_program.h"
#include "script/number_text.h"

void DecodeExprTextJoin(ExprProgram& p)
{
    const std::vector<ExprItem>& items = p.items;
    const auto is = [&](size_t k, uint8_t opcode) {
        return k < items.size() && items[k].opcode == opcode && items[k].routine != ExprRefuseItem;
    };
    std::vector<ExprTextPiece> pieces;
    for (size_t k = 0; k < items.size();) {
        if (pieces.size() == EXPR_JOIN_PIECES) return;
        ExprTextPiece piece;
        if (items[k].routine == ExprPushUnquotedText) {
            piece.text = reinterpret_cast<const char*>(items[k].payload);
            piece.length = items[k].length;
            k++;
        } else {
            size_t end = k;
            while (end < items.size() && items[end].opcode != 's') end++;
            if (!is(end, 's')) return;
            piece.number.reset(new ExprProgram);
            piece.number->items.assign(items.begin() + std::ptrdiff_t(k), items.begin() + std::ptrdiff_t(end));
            DecodeExprNumbers(*piece.number);
            // A system value other than the loop counter is read in the join's order, after the cuts of the
            // pieces before it have been reported.
            const ExprProgram& number = *piece.number;
            if (!number.numbersOnly || number.readsElements || number.readsOtherSystem || number.finalDepth != 1)
                return;
            k = end + 1;
        }
        pieces.push_back(std::move(piece));
        if (pieces.size() > 1) {
            if (!is(k, '+')) return;
            k++;
        }
    }
    p.textPieces = std::move(pieces);
}

namespace {

// The value of a number piece in the context, read checked: false when a variable it reads cannot be read
// as a number now.
bool RunNumberPiece(const ExprProgram& number, bool intContext, int64_t* intValue, double* realValue)
{
    if (intContext) return ExprRunSteps<int64_t, true>(number, intValue);
    return ExprRunSteps<double, true>(number, realValue);
}

}  // namespace

// The text join run as the item loop runs it: each piece in a text slot of its own, in turn from slot 1,
// the first one as stack entry 0 and each further one as entry 1, joined to the first one's text, the
// join cut to what a slot holds. False, with nothing changed, when a number piece cannot run on numbers
// now, the declaration mode is on or a slot it needs is not made yet (the item loop makes it, or meets
// the lack of memory as it does).
bool RunExprTextJoin(const ExprProgram& p)
{
    const size_t count = p.textPieces.size();
    if (g_exprDimMode) return false;
    for (size_t k = 1; k <= count; k++)
        if (!g_exprTextSlots[k]) return false;
    const bool intContext = ExprModeIsInt(g_exprMode);
    int64_t ints[EXPR_JOIN_PIECES];
    double reals[EXPR_JOIN_PIECES];
    for (size_t k = 0; k < count; k++) {
        const ExprTextPiece& piece = p.textPieces[k];
        if (piece.number && !RunNumberPiece(*piece.number, intContext, &ints[k], &reals[k])) return false;
    }
    ExprResetEvaluation();
    char* joined = nullptr;
    size_t head = 0;
    for (size_t k = 0; k < count; k++) {
        const ExprTextPiece& piece = p.textPieces[k];
        const uint16_t slot = ExprNewTextSlot();
        char* text = g_exprTextSlots[slot].get();
        size_t length = piece.length;
        if (piece.number) {
            length = intContext ? FormatIntText(ints[k], text) : FormatRealText(reals[k], text);
            const ExprProgram& number = *piece.number;
            if (number.namesVariable) {
                g_exprVarId = number.lastVarId;
                g_exprVarElement = 0;
                g_exprMarker = number.lastMarker;
            }
        } else {
            if (length) std::memcpy(text, piece.text, length);
            text[length] = '\0';
        }
        const uint16_t entry = k == 0 ? 0 : 1;
        ExprSetInt(entry, 0);
        g_exprEntryText[entry] = slot;
        if (k == 0) {
            joined = text;
            head = length;
            continue;
        }
        head = ExprAppendText(joined, head, text, length);
    }
    g_exprTop = 1;
    return true;
}
