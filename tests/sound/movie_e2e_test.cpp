// The real program headless on a generated game that plays a generated movie to its end and then ends:
// the captured frames show the movie's colours in order and then the game; the run's mixed output holds
// the movie's tone for its length; the run's clock is the movie's length within a few frames.
#include <gtest/gtest.h>

#if ORVANE_MOVIES
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/config_writers.h"
#include "tests/support/game_folder.h"
#include "tests/support/movie_writer.h"
#include "tests/support/program_run.h"
#include "tests/support/project_writer.h"
#include "tests/support/script_assembler.h"

namespace {

constexpr uint8_t MOVIE_PLAY = 56, MOVIE_QUERY = 58;
constexpr int MOVIE_MS = 1200;  // 30 frames at 25 a second
constexpr int CAPTURED = 400;

TEST(MovieEndToEndTest, PlaysTheMovieToItsEndThenTheGameAndEnds)
{
    GameFolder folder(false);
    std::string error;
    ASSERT_EQ(WriteMovieFile(folder.NativePath("op.mpg"), {.row = MOVIE_MPEG1_PS, .width = 160, .height = 120}, &error), 0)
        << error;
    ScriptAssembler s;
    s.Label("SYSTEM_START");
    s.Emit(MOVIE_PLAY, {TextArg(0, "op.mpg"), IntArg(1, 1)});
    s.Loop(-1).Wait(1);
    s.Emit(MOVIE_QUERY, {IntArg(0, 1), ExprArg(6, ExprCode().Out(1000))});
    s.If(ExprCode().Var(1000).Num(0).Op('=')).LoopBreak().EndIf();
    s.EndLoop();
    s.Wait(5);
    s.Exit();
    CompiledProject project = OneScriptProject(s);
    project.initialValues.push_back(IntegerVariable(1000, -2));
    WriteProject(folder, project);
    WriteProjectConfig(folder, ProjectConfigFile{});
    ProgramRun run;
    run.program = ORVANE_BINARY;
    run.tag = "movie-e2e";
    run.audioWav = "mixed.wav";
    run.capture = "frame";
    run.captureAt = PresentsUpTo(CAPTURED);
    const ProgramResult result = RunProgram(folder, run);
    ASSERT_NE(result.status, -2) << "the program started";
    EXPECT_EQ(result.status, 0);
    const RunReport& report = result.report;
    ASSERT_TRUE(report.complete);
    EXPECT_TRUE(report.dialogs.empty());
    for (const ReportedDialog& d : report.dialogs) ADD_FAILURE() << "dialog: " << d.text;
    EXPECT_GE(report.clock, MOVIE_MS);
    EXPECT_LT(report.clock, MOVIE_MS + 8 * 40);

    // The colours of the frames in the order presented, a run of equal colours counted once.
    std::vector<uint32_t> colours;
    bool gameAfter = false;
    for (int n = 1; n <= CAPTURED; n++) {
        PpmFrame f;
        if (!result.Frame(n, &f)) break;
        const uint8_t* p = f.At(f.width / 2, f.height / 2);
        const uint32_t c = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        size_t next = colours.size();
        if (next < MOVIE_COLOURS.size() && ColoursClose(c, MOVIE_COLOURS[next], 3)) colours.push_back(c);
        else if (colours.size() == MOVIE_COLOURS.size() && !ColoursClose(c, MOVIE_COLOURS.back(), 3)) gameAfter = true;
    }
    EXPECT_EQ(colours.size(), MOVIE_COLOURS.size()) << "every colour of the movie, in order";
    EXPECT_TRUE(gameAfter) << "the game shows again after the movie";

    std::ifstream in(result.folder + run.audioWav, std::ios::binary);
    std::vector<uint8_t> wav{std::istreambuf_iterator<char>(in), {}};
    ASSERT_GT(wav.size(), 44u);
    std::vector<int16_t> stereo((wav.size() - 44) / 2);
    for (size_t i = 0; i < stereo.size(); i++) stereo[i] = int16_t(wav[44 + 2 * i] | wav[45 + 2 * i] << 8);
    size_t first = 0;
    while (first < stereo.size() / 2 && stereo[2 * first] == 0) first++;
    EXPECT_NEAR(ToneFrequency(stereo, first + 2000, 44100 * MOVIE_MS / 1000 - 4000), 440.0, 2.0);
    size_t last = stereo.size() / 2;
    while (last > first && stereo[2 * (last - 1)] == 0) last--;
    EXPECT_NEAR(double(last - first) * 1000 / 44100, MOVIE_MS, 40) << "the tone lasts the movie's length";
}

}  // namespace
#endif
