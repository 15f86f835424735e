// The message text record and the commands that fill it: control (slot 80), query (81), value and text
// appenders (86, 91) and the end of a block (64).
#include "graphics/message_text.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/errors.h"
#include "core/object_tree.h"
#include "core/sjis.h"
#include "graphics/layer.h"
#include "graphics/layer_commands.h"
#include "script/args.h"
#include "script/expr.h"
#include "script/number_text.h"
#include "script/variables.h"

MessageText* g_messageText = nullptr;
// Unused slots hold MESSAGE_NO_KEY; KeySlot turns unusable script values into the same number.
int32_t g_messageAdvanceKeys[MESSAGE_KEY_SLOTS] = {1, 13, MESSAGE_NO_KEY, MESSAGE_NO_KEY};
int32_t g_messageSkipKeys[MESSAGE_KEY_SLOTS] = {17, MESSAGE_NO_KEY, MESSAGE_NO_KEY, MESSAGE_NO_KEY};
uint32_t g_messageFastForward = 0;
uint32_t g_messageCharClock = 0;

namespace {

// Owns the record; g_messageText is the plain pointer to it that the other code uses.
std::unique_ptr<MessageText> g_messageTextStorage;
MessageTextFailureHook g_messageTextFailureHook = nullptr;

// Keeps the delay within the int16_t of opDelay: -5 becomes 0 and 40000 becomes 32767.
int16_t ClampDelay(int64_t delay) { return int16_t(delay < 0 ? 0 : delay > 32767 ? 32767 : delay); }

// A key number for the key slots: 0 and numbers outside the counters are no key.
int32_t KeySlot(int64_t value) { return value <= 0 || value > MESSAGE_NO_KEY ? MESSAGE_NO_KEY : int32_t(value); }

// False, after 102000, when `count` more operations would pass the limit.
bool OpsFit(int32_t count)
{
    // The limit is one below the array size, leaving an entry for the terminating 0 and for the
    // look-ahead in BreakMessageLine. With 8190 operations stored, one more fits and two do not.
    if (g_messageText->opCount + count <= MESSAGE_OP_LIMIT) return true;
    ReportErrorAtLine(ERR_MESSAGE_TOO_LONG, 1);
    return false;
}

// The caller must have asked OpsFit first. Line breaks need the sizes, because OutputMessageText
// moves the cursor down by the operation's own line height. Without sizes the entries keep the
// zeros left by ResetTextBuffers.
void AppendControl(char code, bool withSizes)
{
    MessageText* m = g_messageText;
    m->ops[m->opCount] = code;
    if (withSizes) {
        m->opFontSize[m->opCount] = int16_t(m->fontSize);
        m->opLineHeight[m->opCount] = int16_t(m->lineHeight);
    }
    m->opCount++;
    m->ops[m->opCount] = 0;
}

// The characters of n bytes: a lead byte with the byte after it, or one byte; a lead byte that ends the
// bytes is a character of its own.
int32_t CharacterLength(const char* bytes, int32_t at, int32_t n)
{
    return IsSjisLeadByte(bytes[at]) && at + 1 < n ? 2 : 1;
}

// Steps exactly as AppendCharacters does, so the count equals the operations that call will add.
// One single-byte character and one two-byte character make 3 bytes but 2 operations.
int32_t CountCharacters(const char* bytes, int32_t n)
{
    int32_t count = 0;
    for (int32_t at = 0; at < n; at += CharacterLength(bytes, at, n)) count++;
    return count;
}

// Appends the n bytes as characters, each with its operation and the record's style. With `printable`
// a 1-byte character outside 0x20..0x7E becomes a space.
void AppendCharacters(const char* bytes, int32_t n, bool printable)
{
    // Nothing is checked here: the callers must have made sure that both the bytes with their NUL
    // and the operations fit.
    MessageText* m = g_messageText;
    for (int32_t at = 0; at < n;) {
        const int32_t length = CharacterLength(bytes, at, n);
        for (int32_t k = 0; k < length; k++) m->text[m->textLength + k] = bytes[at + k];
        if (length == 1 && printable && (uint8_t(bytes[at]) < 0x20 || uint8_t(bytes[at]) > 0x7E))
            m->text[m->textLength] = ' ';
        const int32_t op = m->opCount;
        m->ops[op] = length == 2 ? MESSAGE_OP_CHAR2 : MESSAGE_OP_CHAR1;
        // The style is copied into each operation, so a later change of the record's style affects
        // only characters appended after it.
        m->opTopColour[op] = m->topColour;
        m->opBottomColour[op] = m->bottomColour;
        m->opFontSize[op] = int16_t(m->fontSize);
        m->opLineHeight[op] = int16_t(m->lineHeight);
        m->opBold[op] = m->bold;
        // Integer division rounds the half down: a charDelay of 45 gives 22 for a 1-byte
        // character.
        m->opDelay[op] = ClampDelay(length == 2 ? m->charDelay : m->charDelay / 2);
        m->opCount++;
        m->textLength += length;
        at += length;
    }
    m->text[m->textLength] = 0;
    m->ops[m->opCount] = 0;
}

// Slot 80, argument 0: the new target layer. 0, or -1 after 100230 or 101250.
int SetTargetLayer(const char* path)
{
    MessageText* m = g_messageText;
    if (m->targetLayer && m->targetLayer->payload)
        static_cast<LayerRecord*>(m->targetLayer->payload)->isMessageTarget = 0;
    char resolved[PATH_SCRATCH_BYTES];
    const int32_t kind = ResolveNodePath(resolved, sizeof resolved, path, g_treeBasePaths[TREE_LAYERS], 0);
    if (kind < 0) return -1;
    if (!FindParentNodeByPath(resolved, g_treeRoots[TREE_LAYERS])) return -1;
    ObjectNode* node = FindNodeByPath(g_treeRoots[TREE_LAYERS], resolved, kind);
    // A node without a record has no image to draw into, so it is refused like a missing one.
    if (!node || !node->payload) {
        const char* command = g_commandNames[SLOT_MESSAGE_CONTROL];
        ReportErrorAtLineF(ERR_MESSAGE_NO_LAYER, 1, command ? command : "", path);
        return -1;
    }
    m->targetLayer = node;
    static_cast<LayerRecord*>(node->payload)->isMessageTarget = 1;
    return 0;
}

// An argument left out does not count, nor does any value other than 1.
bool ArgIsOne(int id) { return LayerArgGiven(id) && LayerArgInt(id) == 1; }

// The control codes of slot 80 that its arguments append: 0 for none.
int32_t CountControlCodes()
{
    // Must match what CmdMessageControl appends, and it needs the mode that command has already
    // updated. With arguments 11, 12 and 15 all 1, a nonzero mode gives 1, because the command
    // stops after the click; mode 0 gives 3.
    if (ArgIsOne(15) && g_messageText->mode != 0) return 1;
    int32_t count = ArgIsOne(15) ? 1 : 0;
    for (int id = 11; id <= 14; id++) count += ArgIsOne(id) ? 1 : 0;
    return count;
}

// A number text with its NUL into the value's buffer: its length.
int32_t PutNumberText(std::vector<char>& out, const char* digits, size_t length)
{
    // The buffer must already hold at least length + 1 bytes; it is not grown here.
    std::memcpy(out.data(), digits, length + 1);
    return int32_t(length);
}

// Slot 86's value as text: false when its type gives no text, or when the command's definition does not
// declare it raw (the fetch then leaves no expression bytes for it).
bool ValueText(std::vector<char>& out, int32_t* length)
{
    const int position = g_commandArgs.argPosition[0];
    const int32_t kind = g_commandArgs.exprKind[position];
    const uint8_t* code = g_commandArgs.rawExpr[position];
    const uint32_t codeLength = uint32_t(g_commandArgs.exprLength[position]);
    // Position 0 means there is no such argument, as in CmdMessageAppendText.
    if (position == 0 || !code) return false;
    out.assign(EXPR_TEXT_BYTES, 0);
    if (kind >= 1 && kind <= 4) {
        // The kind's text evaluation tells a text from a number; a number is its integer value.
        StringExprEval text = StringEvaluatorFor(kind);
        if (!text) return false;
        // This must run before the test of g_exprEntryText, which shows whether the result was a
        // text. For a number the expression is evaluated a second time, by the integer evaluator.
        const int32_t n = text(out.data(), code, codeLength);
        if (g_exprEntryText[0] != 0) {
            *length = n;
            return true;
        }
        IntExprEval number = IntEvaluatorFor(kind);
        if (!number) return false;
        char digits[NUMBER_TEXT_BYTES];
        *length = PutNumberText(out, digits, FormatIntText(number(code, codeLength), digits));
        return true;
    }
    // The remaining kinds index a table, so the range and the presence of an evaluator are tested
    // before the call.
    if (kind < 0 || kind >= NUMERIC_EVAL_KINDS || !g_numericExprEval[kind].asFloat) return false;
    const double value = g_numericExprEval[kind].asFloat(code, codeLength);
    char digits[NUMBER_TEXT_BYTES];
    *length = PutNumberText(out, digits, FormatRealText(value, digits));
    return true;
}

}  // namespace

void SetMessageTextFailureHook(MessageTextFailureHook hook) { g_messageTextFailureHook = hook; }

int CreateMessageText()
{
    const bool refused = g_messageTextFailureHook && g_messageTextFailureHook() != 0;
    // The parentheses zero the whole record, so fields not set below start at 0: no target layer,
    // no delay, the cursor at the top left.
    std::unique_ptr<MessageText> record(refused ? nullptr : new (std::nothrow) MessageText());
    if (!record) return 1;
    // Frees any earlier record. That happens only once the new one exists, and g_messageText is
    // pointed at the new one below.
    g_messageTextStorage = std::move(record);
    MessageText* m = g_messageTextStorage.get();
    m->breakAtEnd = 1;
    m->pageAtEnd = 1;
    m->clickAtEnd = 1;
    m->mode = 1;
    m->fontSize = 20;
    m->lineHeight = 20;
    m->topColour = 0xFFFFFF;
    m->bottomColour = 0xFFFFFFFFu;
    m->smooth = 1;
    // Set so that the ResetTextBuffers call below really runs; it clears the flag again.
    m->finished = 1;
    g_messageText = m;
    ResetTextBuffers();
    return 0;
}

// The flag is used up by the call, so calling again in the middle of a block changes nothing.
// Cursor, style and target are kept, and the next block goes on from where the last one ended.
int ResetTextBuffers()
{
    MessageText* m = g_messageText;
    if (!m || !m->finished) return 0;
    m->finished = 0;
    m->textLength = m->opCount = m->textPos = m->opPos = 0;
    m->restartTiming = 1;
    std::memset(m->text, 0, sizeof m->text);
    std::memset(m->ops, 0, sizeof m->ops);
    std::memset(m->opFontSize, 0, sizeof m->opFontSize);
    // These zeros matter: operations appended without sizes leave their entry untouched, and
    // BreakMessageLine reads it as the next line's height.
    std::memset(m->opLineHeight, 0, sizeof m->opLineHeight);
    std::memset(m->opDelay, 0, sizeof m->opDelay);
    std::memset(m->opTopColour, 0, sizeof m->opTopColour);
    std::memset(m->opBottomColour, 0, sizeof m->opBottomColour);
    std::memset(m->opBold, 0, sizeof m->opBold);
    return 0;
}

// Arguments are applied in a fixed order. Target and mode come first because the number of control
// codes depends on the mode; that number is checked before any code is appended, so a block that
// is too full gets none of them.
int CmdMessageControl()
{
    if (FetchCommandArgs(SLOT_MESSAGE_CONTROL) != 0) return -1;
    MessageText* m = g_messageText;
    if (LayerArgGiven(0) && SetTargetLayer(LayerArgText(0)) != 0) return -1;
    if (LayerArgGiven(1)) m->mode = uint8_t(LayerArgInt(1));
    for (int k = 0; k < MESSAGE_KEY_SLOTS; k++) {
        // Arguments 2 to 5 set the advance keys and 6 to 9 the skip keys; one left out keeps its
        // slot.
        if (LayerArgGiven(2 + k)) g_messageAdvanceKeys[k] = KeySlot(LayerArgInt(2 + k));
        if (LayerArgGiven(6 + k)) g_messageSkipKeys[k] = KeySlot(LayerArgInt(6 + k));
    }
    if (LayerArgGiven(10)) m->charDelay = int32_t(LayerArgInt(10));
    if (!OpsFit(CountControlCodes())) return -1;
    if (ArgIsOne(15)) {
        AppendControl(MESSAGE_OP_CLICK, true);
        if (m->mode != 0) return -1;  // the thread yields; the rest of this command is not applied
    }
    // The order follows arguments 11 to 14, and id - 11 picks the code.
    static const char CODES[4] = {MESSAGE_OP_BREAK, MESSAGE_OP_PAGE, 'r', 'p'};
    for (int id = 11; id <= 14; id++)
        if (ArgIsOne(id)) AppendControl(CODES[id - 11], true);
    if (ArgIsOne(16)) {
        // Forces the reset even in the middle of a block. Codes appended just above by the same
        // command are thrown away too.
        m->finished = 1;
        ResetTextBuffers();
    }
    if (LayerArgGiven(17)) m->breakAtEnd = int32_t(LayerArgInt(17));
    if (LayerArgGiven(18)) m->pageAtEnd = int32_t(LayerArgInt(18));
    if (LayerArgGiven(19)) m->clickAtEnd = int32_t(LayerArgInt(19));
    return 0;
}

int CmdMessageQuery()
{
    if (FetchCommandArgs(SLOT_MESSAGE_QUERY) != 0) return -1;
    const MessageText* m = g_messageText;
    // Entry 0 only fills the place of argument 0, so that the argument number is the index.
    const int64_t values[8] = {0, m->mode, m->cursorX, m->cursorY, m->clickWaiting,
                               m->breakAtEnd, m->pageAtEnd, m->clickAtEnd};
    const int out = g_commandArgs.argPosition[8];
    for (int id = 1; id <= 7; id++) {
        if (!LayerArgGiven(id)) continue;
        SetVarElementInt(g_commandArgs.varId[out], g_commandArgs.varElement[out], values[id]);
        // One value per call: the lowest-numbered argument given wins, and argument 8 names the
        // variable that receives it.
        break;
    }
    return 0;
}

int CmdMessageAppendValue()
{
    if (FetchCommandArgs(SLOT_MESSAGE_APPEND_VALUE) != 0) return -1;
    std::vector<char> text;
    int32_t length = 0;
    // A value that gives no text appends nothing; the text must still have room for it.
    const bool hasText = ValueText(text, &length);
    // Tested before the limit for a single value, so a long value that also overfills the text
    // reports the text error. With 8000 bytes stored, 189 more fit and 190 do not.
    if (g_messageText->textLength + length >= MESSAGE_BUFFER - 2) {
        ReportErrorAtLine(ERR_MESSAGE_TOO_LONG, 1);
        return -1;
    }
    if (!hasText) return 0;
    if (length > MESSAGE_VALUE_LIMIT) {
        ReportErrorAtLine(ERR_MESSAGE_VALUE_LONG, 1);
        return -1;
    }
    if (!OpsFit(CountCharacters(text.data(), length))) return -1;
    // Both limits have passed by now, so a refused value leaves text and operations unchanged.
    AppendCharacters(text.data(), length, true);
    return 0;
}

int CmdMessageAppendText()
{
    if (FetchCommandArgs(SLOT_MESSAGE_APPEND_TEXT) != 0) return -1;
    const int position = g_commandArgs.argPosition[0];
    // The argument's raw bytes are the text itself; no evaluator runs on them.
    const char* bytes = reinterpret_cast<const char*>(g_commandArgs.rawExpr[position]);
    const int32_t n = position && bytes ? g_commandArgs.exprLength[position] : 0;
    // Allows one byte more than slot 86: with 8000 bytes stored, 190 more fit and 191 do not. The
    // terminating NUL still lands inside the buffer.
    if (int64_t(g_messageText->textLength) + n - 1 >= MESSAGE_BUFFER - 2) {
        ReportErrorAtLine(ERR_MESSAGE_TOO_LONG, 1);
        return -1;
    }
    if (n <= 0) return 0;
    if (!OpsFit(CountCharacters(bytes, n))) return -1;
    // Unlike slot 86, single bytes outside the printable range are kept as they are.
    AppendCharacters(bytes, n, false);
    return 0;
}

int CmdMessageEnd()
{
    ScriptThread* t = g_currentThread;
    MessageText* m = g_messageText;
    if (!t || !m) return -1;
    const int32_t ip = g_currentInstruction;
    const uint8_t count = t->argCounts && ip >= 0 ? t->argCounts[ip] : 0;
    const ScriptArgument* first = count > 0 && t->argRecords ? t->argRecords[ip] : nullptr;
    // Packs four fields of the block's first argument eight bits apart, paramIndex lowest. A
    // paramIndex of 1 and an exprKind of 2, with the others 0, give 0x00020001. Without an
    // argument both words are 0.
    t->textBlockRef[0] = first ? uint32_t(first->paramIndex) | uint32_t(first->recordByte1) << 8 |
                                     uint32_t(first->exprKind) << 16 | uint32_t(first->assignOp) << 24
                               : 0;
    t->textBlockRef[1] = first ? first->exprLength : 0;
    const bool automatic = m->mode != 0;
    // The 1 is for the end code. With all three end settings on this gives 4; in mode 0 it is 1.
    const int32_t codes = 1 + (automatic ? (m->clickAtEnd != 0) + (m->breakAtEnd != 0) + (m->pageAtEnd != 0) : 0);
    if (!OpsFit(codes)) return -1;
    if (automatic) {
        // The click comes before the break and the page clear, so the finished text stays on view
        // until the wait is released.
        if (m->clickAtEnd) AppendControl(MESSAGE_OP_CLICK, false);
        if (m->breakAtEnd) AppendControl(MESSAGE_OP_BREAK, true);
        if (m->pageAtEnd) AppendControl(MESSAGE_OP_PAGE, false);
    } else {
        // Nothing will be typed in mode 0, so the flag is set here for ContinueMessageText to
        // clear the buffers.
        m->finished = 1;
    }
    // Even an empty block gets this operation, so opPos ends above 0 and ContinueMessageText marks
    // the block finished.
    AppendControl(MESSAGE_OP_END, false);
    t->waitingForText = 1;
    // The -1 is returned on success too: the thread stops here until ContinueMessageText clears
    // waitingForText.
    return -1;
}
