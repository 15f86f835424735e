// The real program, headless, on a game that types ten full-width characters at 50 ms each into a
// transparent layer, without click wait or page clear, and then ends. The run report's clock gives the
// time the typing takes against the same game with an empty block; a second run, whose game waits instead
// of ending, captures the frame that shows the tenth character.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/fonts.h"
#include "tests/support/config_writers.h"
#include "tests/support/game_folder.h"
#include "tests/support/glyph_reference.h"
#include "tests/support/image_writers.h"
#include "tests/support/program_run.h"
#include "tests/support/project_writer.h"
#include "tests/support/script_assembler.h"

namespace {

const char TEN[] = "０１２３４５６７８９";
constexpr int CHARACTERS = 10, DELAY_MS = 50, SIZE = 20;
constexpr int LAYER_WIDTH = 240, LAYER_HEIGHT = 40;
// A frame of the default 60 per second, rounded up.
constexpr long FRAME_MS = 17;

enum class After { End, Wait };

// Writes the game: a transparent layer at (0, 0), the message text aimed at it, the text (or none), the
// end of the block, then the end command or an endless wait.
void WriteGame(GameFolder& folder, const std::string& text, After after)
{
    PngImage box;
    box.width = LAYER_WIDTH;
    box.height = LAYER_HEIGHT;
    box.colourType = 6;
    box.data.assign(size_t(LAYER_WIDTH) * LAYER_HEIGHT * 4, 0);
    folder.Write("box.png", BuildPng(box));
    ScriptAssembler s;
    s.Label("SYSTEM_START");
    s.Emit(1, {TextArg(0, "text"), TextArg(29, "box.png"), IntArg(7, 1), IntArg(3, 0), IntArg(4, 0)});
    s.Emit(80, {TextArg(0, "text"), IntArg(10, DELAY_MS), IntArg(17, 0), IntArg(18, 0), IntArg(19, 0)});
    if (!text.empty()) s.Emit(91, {ExprArg(0, ExprCode().Raw(std::vector<uint8_t>(text.begin(), text.end())))});
    s.Emit(64);
    if (after == After::End) s.Exit();
    else s.Loop(-1).Wait(1).EndLoop();
    WriteProject(folder, OneScriptProject(s));
    WriteProjectConfig(folder, ProjectConfigFile{});
}

// A run of the game in the folder, with its report or with present `captured` captured as "presentN.ppm".
ProgramResult RunGame(GameFolder& folder, bool report, int captured = 0)
{
    ProgramRun run;
    run.program = ORVANE_BINARY;
    run.tag = "message";
    run.limitMs = 60000;
    run.report = report;
    if (captured > 0) {
        run.capture = "present";
        run.captureAt = std::to_string(captured);
    }
    return RunProgram(folder, run);
}

RunReport RunToEnd(const std::string& text)
{
    GameFolder folder(false);
    WriteGame(folder, text, After::End);
    const ProgramResult run = RunGame(folder, true);
    EXPECT_EQ(run.status, 0);
    return run.report;
}

}  // namespace

TEST(MessageEndToEndTest, TenCharactersTakeNineDelaysThenTheGameEnds)
{
    const RunReport empty = RunToEnd("");
    const RunReport typed = RunToEnd(TEN);
    ASSERT_TRUE(empty.complete);
    ASSERT_TRUE(typed.complete);
    EXPECT_TRUE(typed.dialogs.empty()) << typed.dialogs[0].text;
    // Both blocks start in the same frame; the tenth character comes 450 ms after the first, in the first
    // frame at or past that time, and the game ends in that frame.
    const long typing = typed.clock - empty.clock;
    EXPECT_GE(typing, (CHARACTERS - 1) * DELAY_MS);
    EXPECT_LE(typing, (CHARACTERS - 1) * DELAY_MS + FRAME_MS);
    FontsClose();
}

TEST(MessageEndToEndTest, TheFrameOfTheTenthCharacterHasInkInEachCellAndNowhereElse)
{
    GameFolder folder(false);
    WriteGame(folder, TEN, After::Wait);
    // Only frames with changes are presented, and the first frame twice: presents 1 and 2 show the empty
    // layer, each later one the next character (50 ms apart, several frames).
    const int present = 2 + CHARACTERS;
    const ProgramResult run = RunGame(folder, false, present);
    ASSERT_EQ(run.status, 0) << "the capture closes the window";
    PpmFrame frame;
    ASSERT_TRUE(run.Frame(present, &frame));
    const int width = frame.width;
    const std::vector<uint8_t>& rgb = frame.rgb;
    // The cells follow one another by each character's measured advance.
    const SlotFace face = DefaultSlotFace();
    std::vector<int> cellOf(LAYER_WIDTH, -1);
    int pen = 0;
    for (int c = 0; c < CHARACTERS; c++) {
        const SmoothCell cell = DrawSmoothCell(face, std::string_view(TEN + 2 * c, 2), SIZE);
        for (int x = pen; x < pen + SIZE && x < LAYER_WIDTH; x++) cellOf[size_t(x)] = c;
        pen += cell.advance;
    }
    std::vector<int> inkPerCell(CHARACTERS, 0);
    int strayInk = 0;
    for (int y = 0; y < LAYER_HEIGHT; y++)
        for (int x = 0; x < LAYER_WIDTH; x++) {
            const uint8_t* p = rgb.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
            if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
            if (y < SIZE && cellOf[size_t(x)] >= 0) inkPerCell[size_t(cellOf[size_t(x)])]++;
            else strayInk++;
        }
    for (int c = 0; c < CHARACTERS; c++) EXPECT_GT(inkPerCell[size_t(c)], 10) << "cell " << c;
    EXPECT_EQ(strayInk, 0);
    FontsClose();
}
