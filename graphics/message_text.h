// The message text: one engine-wide record that script commands append characters and control codes to,
// typed out into a target layer at a per-character pace once a block ends (slot 64), with click waits,
// advance and skip keys and Japanese line breaking.
#pragma once
#include <cstdint>

struct ObjectNode;
struct ScriptThread;

constexpr int MESSAGE_BUFFER = 8192;     // bytes of text and operations of a block
constexpr int MESSAGE_OP_LIMIT = 8191;   // operations a block may hold: the terminator and the look-ahead stay inside
constexpr int MESSAGE_KEY_SLOTS = 4;
constexpr int32_t MESSAGE_NO_KEY = 1023;
constexpr int32_t MESSAGE_VALUE_LIMIT = 1024;  // bytes of one value appended by slot 86

constexpr uint8_t SLOT_MESSAGE_END = 64;
constexpr uint8_t SLOT_MESSAGE_CONTROL = 80;
constexpr uint8_t SLOT_MESSAGE_QUERY = 81;
constexpr uint8_t SLOT_MESSAGE_APPEND_VALUE = 86;
constexpr uint8_t SLOT_MESSAGE_APPEND_TEXT = 91;

// Error codes of the message text (all fatal).
constexpr int32_t ERR_MESSAGE_NO_LAYER = 101250;    // slot 80: command, path
constexpr int32_t ERR_MESSAGE_TOO_LONG = 102000;    // the text or the operations would pass their limit
constexpr int32_t ERR_MESSAGE_VALUE_LONG = 102030;  // slot 86: one value longer than 1024 bytes
constexpr int32_t ERR_MESSAGE_BAD_OP = 900010;      // an operation code outside the table while typing

// Operation codes.
constexpr char MESSAGE_OP_CHAR1 = '1';   // draw the next 1-byte character
constexpr char MESSAGE_OP_CHAR2 = '2';   // draw the next 2-byte character
constexpr char MESSAGE_OP_CLICK = 'C';   // wait for an advance key
constexpr char MESSAGE_OP_BREAK = 'R';   // line break ('r' alike)
constexpr char MESSAGE_OP_PAGE = 'P';    // page clear ('p' alike)
constexpr char MESSAGE_OP_END = 'E';     // end of block: nothing

struct MessageText {
    ObjectNode* targetLayer;  // layer node the text is drawn into
    int32_t charDelay;        // ms per full-width character, half of it for a half-width one
    int32_t breakAtEnd;       // the end of a block appends a line break
    int32_t pageAtEnd;        // ... a page clear
    int32_t clickAtEnd;       // ... a click wait
    int32_t cursorX;          // pen position in the target layer
    int32_t cursorY;          // top of the current line
    uint8_t mode;             // 1 typewriter output; 0 text collected, never drawn
    int32_t fontSize;         // copy of text slot 0's style ...
    int32_t lineHeight;
    uint32_t topColour;
    uint32_t bottomColour;    // 0xFFFFFFFF (-1): the top colour throughout
    uint8_t bold;
    uint8_t glyphOnly;
    uint8_t smooth;           // ... end of the style copy
    uint8_t clickWaiting;     // output stopped at a click wait
    uint8_t finished;         // the block is over: the next ResetTextBuffers clears the buffers
    uint8_t restartTiming;    // the next output restarts the character clock
    char text[MESSAGE_BUFFER];
    char ops[MESSAGE_BUFFER];
    int16_t opFontSize[MESSAGE_BUFFER];
    int16_t opLineHeight[MESSAGE_BUFFER];
    int16_t opDelay[MESSAGE_BUFFER];
    uint32_t opTopColour[MESSAGE_BUFFER];
    uint32_t opBottomColour[MESSAGE_BUFFER];
    uint8_t opBold[MESSAGE_BUFFER];
    int32_t textLength;
    int32_t opCount;
    int32_t textPos;          // next text byte to draw
    int32_t opPos;            // next operation to carry out
};

extern MessageText* g_messageText;
extern int32_t g_messageAdvanceKeys[MESSAGE_KEY_SLOTS];  // a key that went down this frame advances
extern int32_t g_messageSkipKeys[MESSAGE_KEY_SLOTS];     // a key held skips
extern uint32_t g_messageFastForward;  // the characters up to the next click wait come without delay
extern uint32_t g_messageCharClock;    // due time of the last drawn character, clock milliseconds

// The record with its defaults: 0, nonzero when it cannot be allocated (a record made before stays).
int CreateMessageText();
// Test seam: a hook asked before the record is allocated. It answers 0 to let the allocation run, or
// nonzero to make it fail as if memory ran out. NULL (the default) asks nothing.
using MessageTextFailureHook = int (*)();
void SetMessageTextFailureHook(MessageTextFailureHook hook);
// Clears the buffers when `finished` is set. 0.
int ResetTextBuffers();

int CmdMessageEnd();
int CmdMessageControl();
int CmdMessageQuery();
int CmdMessageAppendValue();
int CmdMessageAppendText();

// Each frame before the thread may run: types what is due and clears the thread's waitingForText when
// the block is done. 0.
int ContinueMessageText(ScriptThread* thread);
// Carries out the operations that are due, drawing into the target layer.
void OutputMessageText();
// -1 while the current character must still wait, else 0.
int IsCharDelayPending();
// Before each character: 0 draw it now, -1 it was handled here (moved on, hung or dropped).
int BreakMessageLine(ObjectNode* layer);
// The freed layer node stops being the target when it is the target; another node sharing the target's
// record leaves it alone.
void ForgetMessageTarget(ObjectNode* node);
