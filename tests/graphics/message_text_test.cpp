// The message text on the headless clock with the scripted fonts (one fixed-pitch family: a 2-byte
// character advances the font size): appending, the control and query commands, the end of a block, the
// typing pace, click waits and keys, Japanese line breaking, modes, and the target layer's lifetime.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/input_state.h"
#include "script/variables.h"
#include "text_test_support.h"

namespace {

// The tests run message commands that collect text bytes and one operation code per step in
// g_messageText, and then play them back frame by frame. The usual order is to set the modes and
// the delay, append text, end the block, and then call Frame, which moves the headless clock and
// lets the continuation work off the operations that are due. Results are read from the text
// position, the cursor, the thread's waiting flag and the alpha bytes of the target layer. Each
// operation keeps the delay that was set when it was appended, so a later change does not touch
// text already collected.
struct MessageTest : TextTest {
    MessageText* m = nullptr;
    // The layer has to exist before the control command names it, since an unknown name is an
    // error. The clock is set last, so each test begins at 1000 ms.
    void SetUp() override
    {
        TextTest::SetUp();
        m = g_messageText;
        ASSERT_NE(m, nullptr);
        MakeTextLayer(400, 60);
        ASSERT_EQ(Run(CmdMessageControl, {Str(0, "text")}), 0);
        HeadlessSetClock(1000);
    }
    // The three helpers treat the result differently: an append must return 0 and an end must
    // yield with -1, while a control call may do either, because a click wait yields in mode 1.
    void Append(const std::string& bytes) { ASSERT_EQ(Run(CmdMessageAppendText, {RawText(0, bytes)}), 0); }
    void Control(const std::vector<ArgDef>& args) { Run(CmdMessageControl, args); }
    void End() { ASSERT_EQ(Run(CmdMessageEnd, {}), -1); }
    // Moves the clock on and runs the frame's continuation.
    void Frame(uint32_t ms = 0)
    {
        // The clock moves before the continuation runs, so Frame(50) already draws a character
        // that falls due exactly 50 ms later.
        HeadlessAdvanceClock(ms);
        ContinueMessageText(world.thread.get());
    }
    bool Waiting() const { return world.thread->waitingForText != 0; }
    // Characters drawn so far in this block (2-byte ones).
    int Drawn() const { return m->textPos / 2; }
    // A scripted 2-byte glyph at size 20, smooth, covers (5, 10) of its cell fully.
    bool CellInked(int x, int y) const
    {
        // Only the alpha byte of one point is read. For the cell at (20, 0) in a layer 400 wide
        // that is pixel (25, 10), byte (10 * 400 + 25) * 4 + 3 = 16103.
        return text->pixels[(size_t(y + 10) * size_t(text->width) + size_t(x + 5)) * 4 + 3] == 255;
    }
    // The length comes from opCount. The codes seen in these tests are 1 and 2 for a character of
    // that many bytes, C for a click wait, R for a line break, P for a page clear and E for the
    // end.
    std::string Ops() const { return std::string(m->ops, size_t(m->opCount)); }
};

// No automatic codes at the end of a block: it ends when its text is shown.
void PlainBlocks(MessageTest& t) { t.Control({MessageTest::Int(17, 0), MessageTest::Int(18, 0), MessageTest::Int(19, 0)}); }

}  // namespace

TEST_F(MessageTest, FullWidthCharactersComeEveryDelayAfterTheFirst)
{
    PlainBlocks(*this);
    Control({Int(10, 50)});
    Append("あいうえおかきくけこ");
    End();
    EXPECT_TRUE(Waiting());
    Frame();
    EXPECT_EQ(Drawn(), 1) << "the first character comes at once";
    Frame(49);
    EXPECT_EQ(Drawn(), 1);
    Frame(1);
    EXPECT_EQ(Drawn(), 2);
    // This frame ends 225 ms after the first character. Characters are due at 0, 50, 100, 150 and
    // 200 ms, so three more appear, and the sixth stays due at 250 ms, not 50 ms after this frame.
    Frame(175);
    EXPECT_EQ(Drawn(), 5) << "a 175-ms frame draws three";
    Frame(24);
    EXPECT_EQ(Drawn(), 5);
    Frame(1);
    EXPECT_EQ(Drawn(), 6) << "characters that fell behind catch up without drift";
    // The clock now stands at 449 ms, one short of the tenth character's 450.
    Frame(199);
    EXPECT_EQ(Drawn(), 9);
    EXPECT_TRUE(Waiting());
    Frame(1);
    EXPECT_FALSE(Waiting()) << "the block is shown: the thread runs on";
    EXPECT_EQ(m->textLength, 0) << "and the buffers are cleared";
    EXPECT_EQ(m->cursorX, 200);
}

TEST_F(MessageTest, HalfWidthCharactersTakeHalfTheDelayAndTheClockMayWrap)
{
    PlainBlocks(*this);
    Control({Int(10, 50)});
    // The counter reaches 0 after 31 ms. The third character is due at 50 ms, when the clock reads
    // 19, so elapsed time must be taken as an unsigned difference and not by comparing clock
    // values.
    HeadlessSetClock(0xFFFFFFFFu - 30);
    Append("ABCDE");
    End();
    Frame();
    EXPECT_EQ(m->textPos, 1);
    Frame(24);
    EXPECT_EQ(m->textPos, 1);
    Frame(1);
    EXPECT_EQ(m->textPos, 2);
    Frame(25);  // past the wrap of the millisecond clock
    EXPECT_EQ(m->textPos, 3);
    Frame(49);
    EXPECT_EQ(m->textPos, 4);
    Frame(1);
    EXPECT_FALSE(Waiting());
    EXPECT_EQ(m->cursorX, 50);
}

TEST_F(MessageTest, DelaysAreHeldInSixteenBits)
{
    PlainBlocks(*this);
    Control({Int(10, 100000)});
    Append("あい");
    Control({Int(10, -5)});
    Append("う");
    // Values are clamped, not cut: the low 16 bits of 100000 would read as -31072. Index 2 is the
    // third character, appended after the delay was changed.
    EXPECT_EQ(m->opDelay[0], 32767);
    EXPECT_EQ(m->opDelay[2], 0);
}

TEST_F(MessageTest, AClickWaitStopsTheTypingAndRestartsItsClock)
{
    PlainBlocks(*this);
    Control({Int(10, 50)});
    Append("あい");
    Control({Int(15, 1)});
    Append("うえ");
    End();
    Frame();
    Frame(50);
    EXPECT_EQ(Drawn(), 2);
    EXPECT_EQ(m->clickWaiting, 1);
    Frame(1000);
    EXPECT_EQ(Drawn(), 2) << "nothing passes a click wait by itself";
    g_keyCounter[1] = 1;  // the left button, pressed in this frame
    Frame(10);
    EXPECT_EQ(m->clickWaiting, 0);
    // The counters are set by hand here, so the test has to move this one on from 1, or the next
    // frame would see a new press.
    g_keyCounter[1] = 2;
    // This frame is the first output after the wait and only restarts the clock. The third
    // character is due 50 ms from here, however long the wait lasted.
    Frame(5);
    EXPECT_EQ(Drawn(), 2) << "the clock restarts at the first output after the wait";
    Frame(49);
    EXPECT_EQ(Drawn(), 2);
    Frame(1);
    EXPECT_EQ(Drawn(), 3);
}

TEST_F(MessageTest, EnterShowsTheRestUpToTheNextClickWaitInTheNextFrame)
{
    PlainBlocks(*this);
    Control({Int(10, 50)});
    Append("あいうえ");
    Control({Int(15, 1)});
    Append("お");
    End();
    Frame();
    EXPECT_EQ(Drawn(), 1);
    g_keyCounter[13] = 1;
    Frame(1);
    EXPECT_EQ(Drawn(), 1) << "shown in the next frame";
    // With the counter at 2 the key is merely held, so what this frame draws comes from the press
    // noted one frame earlier.
    g_keyCounter[13] = 2;
    Frame(1);
    EXPECT_EQ(Drawn(), 4);
    EXPECT_EQ(m->clickWaiting, 1);
    Frame(1000);
    EXPECT_EQ(Drawn(), 4) << "a held key does nothing more";
    // The second press only ends the click wait. The following 50 ms frame restarts the clock and
    // draws nothing, and the one after it draws the fifth character.
    g_keyCounter[13] = 1;
    Frame(1);
    g_keyCounter[13] = 0;
    Frame(50);
    EXPECT_EQ(Drawn(), 4) << "the clock restarts after the wait";
    Frame(50);
    EXPECT_FALSE(Waiting());
    EXPECT_EQ(m->cursorX, 100);
}

TEST_F(MessageTest, ControlHeldRunsThroughClickWaits)
{
    Control({Int(10, 500)});
    for (const char* part : {"あい", "うえ", "お"}) {
        Append(part);
        Control({Int(15, 1)});
    }
    End();  // with a click wait, a line break and a page clear at the end
    // A counter of 3 means held, not just pressed. The delay is 500 ms and each frame lasts 1 ms,
    // so the text can only finish because of the key. Three click waits in the text and one at the
    // end need at least four frames.
    g_keyCounter[17] = 3;
    int frames = 0;
    // The limit of 20 frames turns a block that never ends into a failed check instead of an
    // endless loop.
    while (Waiting() && frames < 20) {
        Frame(1);
        frames++;
    }
    EXPECT_FALSE(Waiting());
    EXPECT_LE(frames, 5) << "one click wait a frame";
    EXPECT_EQ(m->cursorX, 0) << "the page was cleared at the end";
}

TEST_F(MessageTest, KeyNumbersOutsideTheCountersAreNoKey)
{
    // Arguments 2 to 5 set the advance keys and 6 to 9 the skip keys. The number 1023 stands for
    // no key, and 0, negative numbers and numbers from 1024 up are turned into it, so a stored
    // number can always index the counters.
    Control({Int(2, 0), Int(3, 5000), Int(4, -3), Int(5, 1023), Int(6, 0), Int(7, 1024), Int(8, 32), Int(9, 1)});
    EXPECT_EQ(g_messageAdvanceKeys[0], 1023);
    EXPECT_EQ(g_messageAdvanceKeys[1], 1023);
    EXPECT_EQ(g_messageAdvanceKeys[2], 1023);
    EXPECT_EQ(g_messageAdvanceKeys[3], 1023);
    EXPECT_EQ(g_messageSkipKeys[0], 1023);
    EXPECT_EQ(g_messageSkipKeys[1], 1023);
    EXPECT_EQ(g_messageSkipKeys[2], 32);
    EXPECT_EQ(g_messageSkipKeys[3], 1);
}

// Layer 100 x 50, cells 20 x 20: at x 20 and 40 fewer than four cells are left, at 60 the last, at 80 none.
TEST_F(MessageTest, JapaneseLineBreaking)
{
    // Only 。 and 、 may take the last cell at x 60, where any other character here moves to the
    // next line. The opening bracket already moves down from x 20, where a plain character or ！
    // stays.
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::pair<int, int>> cells;  // where each character is drawn
    } cases[] = {
        {"。 hangs in the last cell", "あああ。あ", {{0, 0}, {20, 0}, {40, 0}, {60, 0}, {0, 20}}},
        {"、 hangs too", "あああ、", {{0, 0}, {20, 0}, {40, 0}, {60, 0}}},
        {"another character moves down", "ああああ", {{0, 0}, {20, 0}, {40, 0}, {0, 20}}},
        {"「 with three cells left", "あ「あ", {{0, 0}, {0, 20}, {20, 20}}},
        {"！？ with three cells left", "あ！？あ", {{0, 0}, {20, 0}, {40, 0}, {0, 20}}},
        {"！ alone", "あ！あ", {{0, 0}, {20, 0}, {40, 0}}},
    };
    for (const Case& c : cases) {
        MakeTextLayer(100, 50);
        Run(CmdMessageControl, {Str(0, "text")});
        // The cases share one message state, and a block without a page clear leaves the cursor
        // after its last character, so it has to be sent home by hand.
        m->cursorX = m->cursorY = 0;
        PlainBlocks(*this);
        Append(c.text);
        End();
        // No delay is set in this test, so a single frame in which no time passes shows the whole
        // block.
        Frame();
        EXPECT_FALSE(Waiting()) << c.what;
        for (auto [x, y] : c.cells) EXPECT_TRUE(CellInked(x, y)) << c.what << " at " << x << "," << y;
        // The probe covers the ten whole cells, five columns by two rows. Comparing the count with
        // the expected list catches a character drawn in an extra cell, which the checks above
        // would miss.
        int inked = 0;
        for (int y = 0; y + 20 <= 50; y += 20)
            for (int x = 0; x + 20 <= 100; x += 20) inked += CellInked(x, y);
        EXPECT_EQ(inked, int(c.cells.size())) << c.what;
    }
}

TEST_F(MessageTest, AOneByteCharacterInTheLastCellMovesDown)
{
    MakeTextLayer(100, 50);
    Run(CmdMessageControl, {Str(0, "text")});
    PlainBlocks(*this);
    Append("あああAB");
    End();
    Frame();
    // A is only 10 wide and would fit at x 60, but the rule for the last cell holds for it too. It
    // goes to (0, 20), and B ends at x 20.
    EXPECT_EQ(m->cursorY, 20);
    EXPECT_EQ(m->cursorX, 20) << "A and B, half the size each, on the next line";
}

TEST_F(MessageTest, TheBottomDropsTheRestThenAPageClearDrawsNothingPastTheText)
{
    MakeTextLayer(100, 50);
    Run(CmdMessageControl, {Str(0, "text")});
    PlainBlocks(*this);
    // Three characters fit on a line and two lines of 20 fit into 50, so six of the fifteen are
    // drawn and the rest are dropped. The operations after them still run, which is how the page
    // clear is reached.
    Append("あいうえおかきくけこさしすせそ");
    Control({Int(12, 1)});
    Append("たちつ");
    End();
    Frame();
    EXPECT_FALSE(Waiting());
    EXPECT_EQ(m->cursorX, 0) << "the page clear came; nothing was drawn after it";
    EXPECT_EQ(m->cursorY, 0);
    for (size_t i = 0; i < size_t(100 * 50); i++) ASSERT_EQ(text->pixels[i * 4 + 3], 0) << i;
}

TEST_F(MessageTest, PageClearEmptiesTheLayerAndSendsTheCursorHome)
{
    PlainBlocks(*this);
    Append("あい");
    // The clear takes its place among the characters: あ and い are drawn and wiped, う then goes to
    // (0, 0), and the line break leaves the cursor at (0, 20).
    Control({Int(14, 1)});
    Append("う");
    Control({Int(11, 1)});
    End();
    Frame();
    EXPECT_TRUE(CellInked(0, 0)) << "う drawn at home";
    EXPECT_FALSE(CellInked(20, 0)) << "い was cleared";
    EXPECT_EQ(m->cursorX, 0);
    EXPECT_EQ(m->cursorY, 20) << "then the line break";
}

TEST_F(MessageTest, AppendedValuesAndTexts)
{
    const std::string longText(1025, 'x');
    ASSERT_EQ(Run(CmdMessageAppendValue, {Int(0, -42)}), 0);
    ASSERT_EQ(Run(CmdMessageAppendValue, {Real(0, 1.5)}), 0);
    // The tab is stored as a space. The integer gives 3 characters and the real 8, so the only
    // 2-byte code stands at index 11.
    ASSERT_EQ(Run(CmdMessageAppendValue, {Str(0, "あA\tB")}), 0);
    Append("\x01\x82");
    EXPECT_EQ(std::string(m->text), "-421.500000あA B\x01\x82");
    EXPECT_EQ(Ops(), "11111111111211111") << "a lead byte that ends a text is a character of its own";
    EXPECT_EQ(m->opFontSize[10], 20);
    // A single value of 1025 bytes is refused with its own error, even though the text buffer
    // still has room for it.
    EXPECT_EQ(Run(CmdMessageAppendValue, {Str(0, longText)}), -1);
    EXPECT_EQ(ScriptWorld::LastError(), ERR_MESSAGE_VALUE_LONG);
    // The lone lead byte is drawn alone: no ink, nothing past the text.
    PlainBlocks(*this);
    End();
    Frame();
    EXPECT_FALSE(Waiting());
}

TEST_F(MessageTest, TextLimits)
{
    Append(std::string(8000, 'a'));
    ScriptWorld::ClearErrors();
    // The two append commands have different limits. A value must leave the text below 8190 bytes,
    // so 8000 + 190 is refused and 8000 + 189 passes, while raw text may fill it to exactly 8190.
    // Index 8190 then holds the terminating zero.
    EXPECT_EQ(Run(CmdMessageAppendValue, {Str(0, std::string(190, 'b'))}), -1);
    EXPECT_EQ(ScriptWorld::LastError(), ERR_MESSAGE_TOO_LONG);
    EXPECT_EQ(m->textLength, 8000) << "nothing of a refused command is appended";
    ASSERT_EQ(Run(CmdMessageAppendValue, {Str(0, std::string(189, 'b'))}), 0);
    EXPECT_EQ(m->textLength, 8189);
    EXPECT_EQ(Run(CmdMessageAppendValue, {Str(0, "c")}), -1);
    Append("d");
    EXPECT_EQ(m->textLength, 8190);
    ScriptWorld::ClearErrors();
    EXPECT_EQ(Run(CmdMessageAppendText, {RawText(0, "e")}), -1);
    EXPECT_EQ(ScriptWorld::LastError(), ERR_MESSAGE_TOO_LONG);
    EXPECT_EQ(m->text[8190], 0);
}

// A game's definitions may declare the text of slots 86 and 91 as any type. Each runs right after an
// instruction that left a raw argument at the same position: a value of a type the command cannot use
// appends nothing, never the bytes of that earlier argument.
TEST_F(MessageTest, TextParametersOfEveryDeclaredType)
{
    const std::string longer(80, 'q');  // argument data longer than the earlier instruction's
    // Either command gets its text only from a parameter declared raw: one takes the bytes as they
    // are, the other evaluates the expression, so Int 5 becomes "5". Declared as integer or
    // string, both succeed, report nothing and append nothing.
    const struct {
        uint8_t slot;
        int (*handler)();
        uint8_t type;
        ArgDef arg;
        const char* appended;
    } rows[] = {
        {SLOT_MESSAGE_APPEND_TEXT, CmdMessageAppendText, PARAM_INT, Int(0, 5), ""},
        {SLOT_MESSAGE_APPEND_TEXT, CmdMessageAppendText, PARAM_STRING, Str(0, longer), ""},
        {SLOT_MESSAGE_APPEND_TEXT, CmdMessageAppendText, PARAM_RAW, RawText(0, "raw"), "raw"},
        {SLOT_MESSAGE_APPEND_VALUE, CmdMessageAppendValue, PARAM_INT, Int(0, 5), ""},
        {SLOT_MESSAGE_APPEND_VALUE, CmdMessageAppendValue, PARAM_STRING, Str(0, longer), ""},
        {SLOT_MESSAGE_APPEND_VALUE, CmdMessageAppendValue, PARAM_RAW, Int(0, 5), "5"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.slot) + " declared " + std::to_string(row.type));
        const CommandDef& def = CanonicalCommandTable()[row.slot];
        std::vector<ParamDef> params = def.params;
        // The command is redefined from a copy with only the first parameter's type changed, so
        // the canonical table stays as it was for the next row.
        params[0].type = row.type;
        world.DefineCommand(row.slot, def.name, params);
        world.LeaveRawArgument(row.slot, 0);
        EXPECT_EQ(Run(row.handler, {row.arg}), 0);
        EXPECT_EQ(ScriptWorld::LastError(), 0);
        EXPECT_EQ(std::string(m->text), row.appended);
        EXPECT_EQ(m->opCount, int32_t(std::strlen(row.appended)));
        // The next row compares the whole text, so what this row appended has to be gone by then.
        m->finished = 1;
        ResetTextBuffers();
    }
}

// A value that gives no text appends nothing, but meets the limit as an empty one does.
TEST_F(MessageTest, AValueWithoutTextStillMeetsTheTextLimit)
{
    Append(std::string(8190, 'a'));
    ASSERT_EQ(m->textLength, 8190);
    const ArgDef noText{0, 5, 0, ExprCode().Num(1)};  // kind 5 has no evaluator of either sort
    ScriptWorld::ClearErrors();
    // A value must leave the text below 8190 bytes, and adding zero bytes to 8190 does not, so the
    // command fails although it has nothing to append.
    EXPECT_EQ(Run(CmdMessageAppendValue, {noText}), -1);
    EXPECT_EQ(ScriptWorld::LastError(), ERR_MESSAGE_TOO_LONG);
    EXPECT_EQ(m->textLength, 8190);
}

TEST_F(MessageTest, OperationLimit)
{
    // The count is set by hand to get close to the limit of 8191 operations. Two more would make
    // 8192, so the call is refused as a whole and not even the first one is queued.
    m->opCount = 8190;
    ScriptWorld::ClearErrors();
    EXPECT_EQ(Run(CmdMessageControl, {Int(11, 1), Int(12, 1)}), -1);
    EXPECT_EQ(ScriptWorld::LastError(), ERR_MESSAGE_TOO_LONG);
    EXPECT_EQ(m->opCount, 8190);
    // Text is bound by the operation limit too, as each character needs a code. The refusal comes
    // before any byte is stored.
    EXPECT_EQ(Run(CmdMessageAppendText, {RawText(0, "ab")}), -1);
    EXPECT_EQ(m->textLength, 0);
    ASSERT_EQ(Run(CmdMessageControl, {Int(11, 1)}), 0);
    EXPECT_EQ(m->opCount, 8191);
    EXPECT_EQ(m->ops[8191], 0);
    m->opCount = 8188;
    // 8188 + 4 = 8192 is one too many, while 8187 + 4 = 8191 fits exactly. Both calls return -1,
    // so the operation count and the waiting flag are what tell a refusal from a normal yield.
    EXPECT_EQ(Run(CmdMessageEnd, {}), -1);
    EXPECT_EQ(m->opCount, 8188) << "click, break, page and end are counted together";
    EXPECT_FALSE(Waiting());
    m->opCount = 8187;
    EXPECT_EQ(Run(CmdMessageEnd, {}), -1);
    EXPECT_EQ(m->opCount, 8191);
    EXPECT_TRUE(Waiting());
}

TEST_F(MessageTest, ControlAppliesItsArgumentsInOrder)
{
    // The order is the command's own, not that of the list: the delay (10) is applied before the
    // click wait (15), and the line break (11) and the end setting (17) come after it. The yield
    // therefore leaves those two undone.
    EXPECT_EQ(Run(CmdMessageControl, {Int(11, 1), Int(15, 1), Int(17, 0), Int(10, 30)}), -1);
    EXPECT_EQ(Ops(), "C") << "with mode 1 the click wait yields at once";
    EXPECT_EQ(m->breakAtEnd, 1);
    EXPECT_EQ(m->charDelay, 30) << "what comes before it is applied";
    EXPECT_FALSE(Waiting());
    ASSERT_EQ(Run(CmdMessageControl, {Int(1, 0)}), 0);
    // Mode 0 does not yield at the click wait, so everything is applied. The first C is left from
    // the earlier call, and the second comes from argument 15, which takes effect first although
    // it is listed fifth.
    EXPECT_EQ(Run(CmdMessageControl, {Int(14, 1), Int(13, 1), Int(12, 1), Int(11, 1), Int(15, 1), Int(17, 0)}), 0);
    EXPECT_EQ(Ops(), "CCRPrp");
    EXPECT_EQ(m->breakAtEnd, 0);
    ASSERT_EQ(Run(CmdMessageControl, {Int(11, 2), Int(16, 1)}), 0);
    EXPECT_EQ(Ops(), "") << "16 discards the collected text; 11 acts only for 1";
}

TEST_F(MessageTest, ModesOverTwoBlocks)
{
    for (int mode : {0, 1, 2}) {
        // Argument 16 discards what the previous mode left behind, which matters after mode 2,
        // where the text stays in the buffer.
        ASSERT_EQ(Run(CmdMessageControl, {Int(1, mode), Int(16, 1)}), 0);
        MakeTextLayer(200, 60);
        Run(CmdMessageControl, {Str(0, "text")});
        m->cursorX = m->cursorY = 0;
        for (int block = 1; block <= 2; block++) {
            Append("あい");
            End();
            if (mode == 0) {
                EXPECT_EQ(std::string(m->text), "あい") << "readable until the block ends";
            }
            Frame();
            if (mode == 1) {
                EXPECT_TRUE(Waiting()) << "the click wait at the end";
                // In mode 1 the press only releases the click wait, and the remaining end codes
                // run in the frame after it. The counter goes back to 0 so that the next block
                // does not start with a pressed key.
                g_keyCounter[13] = 1;
                Frame();
                g_keyCounter[13] = 0;
                Frame();  // the line break, the page clear and the end
            }
            EXPECT_FALSE(Waiting()) << "mode " << mode << " block " << block;
            // Mode 2 keeps the text across blocks, 4 bytes after the first and 8 after the second.
            // The other modes empty it when the block ends.
            const int length = mode == 2 ? 4 * block : 0;
            EXPECT_EQ(m->textLength, length) << "mode " << mode << " block " << block;
        }
        EXPECT_EQ(CellInked(0, 0), false) << "mode " << mode << ": nothing drawn, or cleared at the end";
        EXPECT_EQ(m->cursorY, 0);
    }
}

TEST_F(MessageTest, TargetErrors)
{
    ScriptWorld::ClearErrors();
    // The old target is given up before the new path is resolved, so a failed call leaves no layer
    // marked. A missing parent folder and a missing layer report different errors.
    EXPECT_EQ(Run(CmdMessageControl, {Str(0, "nofolder/text")}), -1);
    EXPECT_EQ(ScriptWorld::LastError(), 100230);
    EXPECT_EQ(text->isMessageTarget, 0) << "the previous target lost its mark";
    ScriptWorld::ClearErrors();
    EXPECT_EQ(Run(CmdMessageControl, {Str(0, "missing")}), -1);
    EXPECT_EQ(ScriptWorld::LastError(), ERR_MESSAGE_NO_LAYER);
    ASSERT_EQ(Run(CmdMessageControl, {Str(0, "text")}), 0);
    EXPECT_EQ(m->targetLayer, textNode);
    EXPECT_EQ(text->isMessageTarget, 1);
}

TEST_F(MessageTest, FreeingASharerKeepsTheTargetAndFreeingTheTargetForgetsIt)
{
    // The sharer carries the same record as the target, so freeing it must not be mistaken for
    // losing the target, which is remembered as a node.
    ObjectNode* sharer = CreateNode(g_treeRoots[TREE_LAYERS], "W0/copy", 6, 0);
    ASSERT_NE(ShareLayerRecord(sharer, text), nullptr);
    FreeLayerNode(sharer);
    EXPECT_EQ(m->targetLayer, textNode);
    EXPECT_EQ(text->isMessageTarget, 1);
    text->isMessageTarget = 0;  // the mark is per record; the node alone decides
    FreeLayerNode(textNode);
    // The node is gone after the call above, so the fixture must not keep a pointer to it.
    textNode = nullptr;
    EXPECT_EQ(m->targetLayer, nullptr);
    Append("あ");
    End();
    Frame();
    EXPECT_TRUE(Waiting()) << "without a target nothing is typed";
}

TEST_F(MessageTest, EndOfBlockCodesAndTheBlockReference)
{
    world.SetInstruction({Int(3, 7)});
    world.records[0].recordByte1 = 0x5A;
    // The handler is called directly because the record byte has to be changed between setting up
    // the instruction and running it.
    EXPECT_EQ(CmdMessageEnd(), -1);
    // The reference packs the argument's number 3 into the low byte, the record byte 0x5A into the
    // second and a 1 above them, giving 0x15A03. An end without arguments stores zeros in both
    // words.
    EXPECT_EQ(world.thread->textBlockRef[0], 3u | 0x5Au << 8 | 1u << 16);
    EXPECT_EQ(world.thread->textBlockRef[1], world.records[0].exprLength);
    EXPECT_EQ(Ops(), "CRPE");
    EXPECT_EQ(m->opLineHeight[1], 20) << "the break carries the line height";
    EXPECT_EQ(m->opLineHeight[0], 0);
    // Old operations are discarded, then the click wait (19) and the line break (17) at the end
    // are switched off, which leaves the page clear and the end code. In mode 0 the end code alone
    // is queued, whatever these settings are.
    Run(CmdMessageControl, {Int(16, 1), Int(19, 0), Int(17, 0)});
    End();
    EXPECT_EQ(world.thread->textBlockRef[0], 0u);
    EXPECT_EQ(world.thread->textBlockRef[1], 0u);
    EXPECT_EQ(Ops(), "PE");
    Run(CmdMessageControl, {Int(16, 1), Int(1, 0)});
    End();
    EXPECT_EQ(Ops(), "E");
    EXPECT_EQ(m->finished, 1);
}

TEST_F(MessageTest, QueryStoresTheFirstAskedValue)
{
    m->cursorX = 33;
    m->cursorY = 44;
    const ArgDef out = {8, 1, 0, ExprCode().Out(INT_VAR)};
    struct Case {
        std::vector<ArgDef> args;
        int64_t value;
    } cases[] = {
        {{Int(1, 0)}, 1}, {{Int(3, 0), Int(2, 0)}, 33}, {{Int(3, 0)}, 44}, {{Int(3, 0), Int(1, 0)}, 1}, {{Int(4, 0)}, 0},
        {{Int(5, 0)}, 1}, {{Int(6, 0)}, 1}, {{Int(7, 0)}, 1}, {{}, 777},
    };
    for (const Case& c : cases) {
        // The variable is seeded with 777 so that the last case, which asks for nothing, can show
        // that it was left alone.
        SetVarElementInt(INT_VAR, 0, 777);
        std::vector<ArgDef> args = c.args;
        args.push_back(out);
        ASSERT_EQ(Run(CmdMessageQuery, args), 0);
        EXPECT_EQ(GetVarElementInt(INT_VAR, 0), c.value);
    }
}

TEST_F(MessageTest, AnUnknownOperationIsReported)
{
    Append("あ");
    End();
    // Index 0 is the character's own code, so this replaces the first code queued by the end
    // command. The frame draws the character and then meets the unknown one.
    m->ops[1] = 'Z';
    ScriptWorld::ClearErrors();
    Frame();
    EXPECT_EQ(ScriptWorld::LastError(), ERR_MESSAGE_BAD_OP);
}
