// Typing out the message text: the per-frame continuation, the operations carried out when due, the
// character clock and Japanese line breaking.
#include <cstring>
#include <string_view>

#include "core/errors.h"
#include "core/input_state.h"
#include "core/object_tree.h"
#include "graphics/glyph_draw.h"
#include "graphics/layer.h"
#include "graphics/message_text.h"
#include "graphics/span_kernels.h"
#include "platform/clock.h"
#include "script/types.h"

namespace {

// Characters that never start a line: they hang in the last cell instead.
const char* const LINE_START_FORBIDDEN[] = {"ぁ", "ぃ", "ぅ", "ぇ", "ぉ", "ゃ", "ゅ", "ょ", "っ", "ァ", "ィ", "ゥ",
                                            "ェ", "ォ", "ャ", "ュ", "ョ", "ッ", "。", "、", "」", "』", "）"};
// Opening brackets that take a new line when fewer than four cells are left.
const char* const OPENING_BRACKETS[] = {"「", "『", "（"};
const char EXCLAMATION[] = "！";
const char QUESTION[] = "？";

// Compares exactly two bytes. At the last byte of the text the second one read is the terminating
// NUL.
bool SameCharacter(const char* at, const char* character) { return at[0] == character[0] && at[1] == character[1]; }

template <size_t N>
bool InSet(const char* at, const char* const (&set)[N])
{
    for (const char* c : set)
        if (SameCharacter(at, c)) return true;
    return false;
}

LayerRecord* TargetRecord(ObjectNode* layer) { return layer ? static_cast<LayerRecord*>(layer->payload) : nullptr; }

// Scripts choose these key numbers, so the range is tested before the counter is looked up.
bool KeyHeld(const int32_t (&keys)[MESSAGE_KEY_SLOTS])
{
    for (int32_t k : keys)
        if (k >= 0 && k < KEY_SLOT_COUNT && g_keyCounter[k] > 0) return true;
    return false;
}

// A counter of exactly 1 marks the frame the key went down, so holding an advance key does not run
// through one click wait after another.
bool KeyPressedNow(const int32_t (&keys)[MESSAGE_KEY_SLOTS])
{
    for (int32_t k : keys)
        if (k >= 0 && k < KEY_SLOT_COUNT && g_keyCounter[k] == 1) return true;
    return false;
}

// Call it only while clickWaiting is set: opPos then stands on the click operation where
// OutputMessageText stopped, and the step moves past it. The clock restarts so that the time spent
// waiting does not count toward the next character's delay.
void ReleaseClickWait(MessageText* m)
{
    m->clickWaiting = 0;
    m->restartTiming = 1;
    m->opPos++;
}

// Draws the character of the current operation at the cursor and moves past it.
void DrawCurrentCharacter(MessageText* m)
{
    const int32_t op = m->opPos;
    const std::string_view character(m->text + m->textPos, m->ops[op] == MESSAGE_OP_CHAR2 ? 2 : 1);
    m->cursorX += DrawOutlinedGlyph(character, m->opTopColour[op], m->opBottomColour[op], m->opFontSize[op],
                                    m->opLineHeight[op], m->opBold[op], m->smooth, 0, m->cursorX, m->cursorY,
                                    m->glyphOnly, m->targetLayer);
    // Only the text position moves here; opPos is left to the caller.
    m->textPos += int32_t(character.size());
}

// Every pixel of the target becomes transparent black; the cursor goes home.
void ClearPage(MessageText* m)
{
    LayerRecord* r = TargetRecord(m->targetLayer);
    if (r && r->pixels && r->width > 0 && r->height > 0)
        SpanKernel<SPAN_ZERO>()(r->pixels.get(), size_t(r->width) * size_t(r->height) * 4);
    m->cursorX = 0;
    m->cursorY = 0;
}

// The rest of the block's text is dropped: -1.
int DropRest(MessageText* m)
{
    // OutputMessageText still walks the remaining operations after this: characters are passed
    // over, while clicks, breaks and page clears are carried out.
    m->textPos = m->textLength;
    return -1;
}

// Returns 0 when the character may be drawn on the new line. With cursorY 60, both line heights 20
// and height 100, the cursor moves to 80, and 80 + 20 + 2 reaches 100, so the rest is dropped; a
// height of 110 would give 0.
int NewLine(MessageText* m, int64_t lineHeight, int64_t nextHeight, int64_t height)
{
    m->cursorX = 0;
    m->cursorY += int32_t(lineHeight);
    return int64_t(m->cursorY) + nextHeight + 2 >= height ? DropRest(m) : 0;
}

}  // namespace

int IsCharDelayPending()
{
    const MessageText* m = g_messageText;
    if (g_messageFastForward || m->textPos == 0) return 0;
    const uint32_t elapsed = ClockNowMs() - g_messageCharClock;
    const uint32_t delay = uint32_t(uint16_t(m->opDelay[m->opPos]));
    if (delay > elapsed) return -1;
    // The clock moves on by the delay, not to the present, so a slow frame catches up and the
    // remainder carries over. With 100 ms elapsed and delays of 30, three characters come due and
    // 10 ms count toward the fourth.
    g_messageCharClock += delay;
    return 0;
}

// The tests run from the least room to the most, so each one may assume that the narrower cases
// are settled. With width 200 and font size 20, any character wraps from x 178, all but the
// line-start set wrap from 158, and brackets wrap from 118.
int BreakMessageLine(ObjectNode* layer)
{
    MessageText* m = g_messageText;
    const LayerRecord* r = TargetRecord(layer);
    if (!r) return DropRest(m);
    const int64_t width = r->width, height = r->height;
    const int32_t op = m->opPos;
    // Reading op + 1 stays inside the array because a block holds at most 8191 operations. An
    // operation without sizes gives 0 here.
    const int64_t s = m->opFontSize[op], h = m->opLineHeight[op], hn = m->opLineHeight[op + 1];
    const int64_t x = m->cursorX;
    const bool twoBytes = m->ops[op] == MESSAGE_OP_CHAR2;
    const char* at = m->text + m->textPos;
    if (int64_t(m->cursorY) + hn + 2 >= height) return DropRest(m);
    if (x + s + 2 >= width) return NewLine(m, h, hn, height);
    if (x + 2 * s + 2 >= width) {
        if (!twoBytes || !InSet(at, LINE_START_FORBIDDEN)) return NewLine(m, h, hn, height);
        DrawCurrentCharacter(m);  // hangs in the last cell
        // The caller marks the layer only for characters it draws itself, so those drawn here must
        // mark it.
        MarkLayerDirty(layer);
        return -1;
    }
    // An exclamation mark followed by a question mark is drawn as a pair, so no line break can
    // part them. The second mark comes without a delay of its own.
    if (x + 4 * s + 2 >= width && twoBytes) {
        if (SameCharacter(at, EXCLAMATION) && m->ops[op + 1] == MESSAGE_OP_CHAR2 && m->textPos + 3 < m->textLength &&
            SameCharacter(at + 2, QUESTION)) {
            DrawCurrentCharacter(m);
            // This steps to the second mark for its style; the caller's own step then passes it.
            m->opPos++;
            DrawCurrentCharacter(m);
            MarkLayerDirty(layer);
            return -1;
        }
        if (InSet(at, OPENING_BRACKETS)) return NewLine(m, h, hn, height);
    }
    return 0;
}

// Runs operations until a character is not yet due, a click wait is reached or the block ends. The
// first two return without moving opPos, so the next call meets the same operation again.
void OutputMessageText()
{
    MessageText* m = g_messageText;
    if (!m || !m->targetLayer) return;
    while (m->opPos < m->opCount) {
        if (m->restartTiming) {
            m->restartTiming = 0;
            g_messageCharClock = ClockNowMs();
        }
        const char op = m->ops[m->opPos];
        bool drawn = false;
        switch (op) {
        case MESSAGE_OP_CHAR1:
        case MESSAGE_OP_CHAR2:
            // Past the text (its rest was dropped at the bottom) nothing is left to draw.
            if (m->textPos >= m->textLength) break;
            // The delay is tested first because BreakMessageLine may already move the cursor or
            // draw.
            if (IsCharDelayPending() == -1) return;
            if (BreakMessageLine(m->targetLayer) == -1) break;
            DrawCurrentCharacter(m);
            drawn = true;
            break;
        case MESSAGE_OP_CLICK:
            m->clickWaiting = 1;
            g_messageFastForward = 0;
            return;
        case MESSAGE_OP_BREAK:
        case 'r':
            m->cursorX = 0;
            m->cursorY += m->opLineHeight[m->opPos];
            break;
        case MESSAGE_OP_PAGE:
        case 'p':
            ClearPage(m);
            drawn = true;
            break;
        case MESSAGE_OP_END: break;
        default: ReportError(ERR_MESSAGE_BAD_OP, 1); return;
        }
        m->opPos++;
        if (drawn) MarkLayerDirty(m->targetLayer);
    }
    // Reached only when the operations have run out; fast forward must not carry over into the
    // next block.
    g_messageFastForward = 0;
}

// The keys are looked at both before and after the output. A skip key held beforehand removes the
// delays in this frame, and the second look releases a click wait that the output has just
// reached. A press during typing sets fast forward, which takes effect at the next output.
int ContinueMessageText(ScriptThread* thread)
{
    MessageText* m = g_messageText;
    if (!thread || !thread->waitingForText || !m) return 0;
    if (m->mode != 1) {
        ResetTextBuffers();
        thread->waitingForText = 0;
        return 0;
    }
    const bool skipHeld = KeyHeld(g_messageSkipKeys);
    if (skipHeld) {
        if (m->clickWaiting) ReleaseClickWait(m);
        else g_messageFastForward = 1;
    }
    OutputMessageText();
    if (m->opCount > 0 && (KeyPressedNow(g_messageAdvanceKeys) || skipHeld)) {
        if (m->clickWaiting) ReleaseClickWait(m);
        else if (m->opPos < m->opCount) g_messageFastForward = 1;
    }
    if (m->opPos < m->opCount) return 0;
    // ResetTextBuffers clears nothing unless this flag is set.
    if (m->opPos > 0) m->finished = 1;
    ResetTextBuffers();
    thread->waitingForText = 0;
    return 0;
}

// Must run while the node still carries its record, since the flag is cleared through the payload;
// FreeLayerNode calls it before dropping the record. Without a target OutputMessageText draws
// nothing until slot 80 names another layer.
void ForgetMessageTarget(ObjectNode* node)
{
    MessageText* m = g_messageText;
    if (!m || !node || m->targetLayer != node) return;
    if (LayerRecord* r = TargetRecord(node)) r->isMessageTarget = 0;
    m->targetLayer = nullptr;
}
