// The real program headless on generated games that play sound. One plays a tone with a fade-in,
// queries its state, volume and position, fades it out and deletes it, and ends at once when every
// value matches (only after a long wait otherwise); the run's mixed output, written as a WAV file, must
// hold the tone rising, steady, falling and then silence at the script's times. The other plays a tone
// to its end twice over: both runs give the same report and the same output.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/config_writers.h"
#include "tests/support/game_folder.h"
#include "tests/support/program_run.h"
#include "tests/support/project_writer.h"
#include "tests/support/script_assembler.h"
#include "tests/support/wav_writer.h"

namespace {

constexpr int64_t MISMATCH_WAIT_MS = 20000;
constexpr uint8_t SOUND_SET = 72, SOUND_DELETE = 73, SOUND_QUERY = 74;
constexpr int32_t RATE = 44100, AMPLITUDE = 16000;
constexpr int64_t FADE_IN_MS = 1000, STEADY_MS = 2000, FADE_OUT_MS = 1000, AFTER_FADE_MS = 1500;

// A stereo 16-bit sine of 441 Hz (100 samples a period) at AMPLITUDE.
std::vector<uint8_t> ToneWav(uint32_t ms)
{
    std::vector<uint8_t> pcm;
    const uint32_t frames = uint32_t(int64_t(RATE) * ms / 1000);
    for (uint32_t i = 0; i < frames; i++) {
        const int16_t v = int16_t(std::lround(AMPLITUDE * std::sin(2 * M_PI * i / 100.0)));
        for (int c = 0; c < 2; c++) pcm.insert(pcm.end(), {uint8_t(uint16_t(v)), uint8_t(uint16_t(v) >> 8)});
    }
    return BuildWav({1, 2, RATE, 16, pcm});
}

void Query(ScriptAssembler& s, int id, uint16_t var)
{
    s.Emit(SOUND_QUERY, {TextArg(0, "tone"), ExprArg(22, ExprCode().Out(var)), IntArg(uint8_t(id), 1)});
}

// var > low and var < high, as one condition.
ExprCode Between(uint16_t var, int64_t low, int64_t high)
{
    return ExprCode().Var(var).Num(low).Op('>').Var(var).Num(high).Op('<').Op('&');
}

struct SoundRun : ProgramResult {
    explicit SoundRun(ProgramResult run) : ProgramResult(std::move(run)) {}
    std::vector<uint8_t> wav;
};

struct PreparedGame {
    GameFolder folder{false};
    ProgramRun run;
    int pid = -1;
};

void Prepare(PreparedGame& game, const ScriptAssembler& s, uint32_t toneMs)
{
    game.folder.Write("tone.wav", ToneWav(toneMs));
    CompiledProject project = OneScriptProject(s);
    for (uint16_t v = 1000; v < 1010; v++) project.initialValues.push_back(IntegerVariable(v, -2));
    WriteProject(game.folder, project);
    ProjectConfigFile config;
    config.soundOrder[0] = 2;  // .wav first
    config.soundOrder[1] = 1;
    WriteProjectConfig(game.folder, config);
    game.run.program = CopyProgramInto(game.folder, ORVANE_BINARY);
    game.run.audioWav = "mixed.wav";
}

// Starts every game before waiting for any, each with its report, its output file and its namespace.
std::vector<SoundRun> RunGames(std::vector<std::unique_ptr<PreparedGame>>& games, const std::string& name)
{
    for (size_t i = 0; i < games.size(); i++) {
        games[i]->run.tag = name + std::to_string(i);
        games[i]->pid = StartProgram(games[i]->folder, games[i]->run);
    }
    std::vector<SoundRun> runs;
    for (const auto& game : games) {
        SoundRun run(WaitProgram(game->folder, game->run, game->pid));
        std::ifstream in(run.folder + game->run.audioWav, std::ios::binary);
        run.wav.assign(std::istreambuf_iterator<char>(in), {});
        runs.push_back(std::move(run));
    }
    return runs;
}

// The left samples of the run's output (44-byte header, 16-bit stereo at 44.1 kHz).
std::vector<int16_t> LeftSamples(const std::vector<uint8_t>& wav)
{
    std::vector<int16_t> left;
    for (size_t at = 44; at + 4 <= wav.size(); at += 4) left.push_back(int16_t(wav[at] | wav[at + 1] << 8));
    return left;
}

// The root mean square of the left samples in [fromMs, fromMs + 50).
double Rms(const std::vector<int16_t>& left, int64_t fromMs)
{
    const size_t from = size_t(fromMs * RATE / 1000), to = size_t((fromMs + 50) * RATE / 1000);
    double sum = 0;
    for (size_t i = from; i < to && i < left.size(); i++) sum += double(left[i]) * left[i];
    return std::sqrt(sum / double(to - from));
}

TEST(SoundEndToEndTest, FadeInQueryFadeOutDeleteHeardInTheOutput)
{
    ScriptAssembler s;
    s.Label("SYSTEM_START");
    s.Emit(SOUND_SET, {TextArg(0, "tone"), TextArg(2, "tone"), IntArg(3, 1), IntArg(5, FADE_IN_MS)});
    s.WaitMs(FADE_IN_MS + STEADY_MS);
    Query(s, 3, 1000);
    Query(s, 5, 1001);
    Query(s, 15, 1002);
    s.Emit(SOUND_SET, {TextArg(0, "tone"), IntArg(3, 0), IntArg(5, FADE_OUT_MS)});
    s.WaitMs(FADE_OUT_MS + 200);
    Query(s, 3, 1003);
    Query(s, 5, 1004);
    s.Emit(SOUND_DELETE, {TextArg(0, "tone")});
    Query(s, 1, 1005);
    s.WaitMs(AFTER_FADE_MS);
    s.If(ExprCode().Var(1000).Num(1).Op('='));
    s.If(ExprCode().Var(1001).Num(256).Op('='));
    s.If(Between(1002, FADE_IN_MS + STEADY_MS - 10, FADE_IN_MS + STEADY_MS + 50));
    s.If(ExprCode().Var(1003).Num(0).Op('='));
    s.If(ExprCode().Var(1004).Num(256).Op('='));
    s.If(ExprCode().Var(1005).Num(0).Op('='));
    s.Exit();
    for (int i = 0; i < 6; i++) s.EndIf();
    s.WaitMs(MISMATCH_WAIT_MS);
    s.Exit();
    std::vector<std::unique_ptr<PreparedGame>> games;
    games.push_back(std::make_unique<PreparedGame>());
    Prepare(*games[0], s, 10000);
    const SoundRun run = RunGames(games, "sound-e2e")[0];

    EXPECT_EQ(run.status, 0);
    ASSERT_TRUE(run.report.complete) << "the run wrote its report";
    EXPECT_TRUE(run.report.dialogs.empty());
    const long scriptMs = FADE_IN_MS + STEADY_MS + FADE_OUT_MS + 200 + AFTER_FADE_MS;
    EXPECT_LT(run.report.clock, scriptMs + 1000) << "some queried value differs";
    EXPECT_GE(run.report.clock, scriptMs);

    const std::vector<int16_t> left = LeftSamples(run.wav);
    ASSERT_GE(left.size(), size_t(scriptMs * RATE / 1000)) << "the output covers the run";
    // The tone starts within the first frames; from there on the script's times hold.
    size_t first = 0;
    while (first < left.size() && left[first] == 0) first++;
    const int64_t t0 = int64_t(first) * 1000 / RATE;
    ASSERT_LT(t0, 100);
    for (int64_t t = 0; t + 50 <= t0; t += 50) EXPECT_EQ(Rms(left, t), 0) << "silence before, at " << t;
    const double full = AMPLITUDE / std::sqrt(2.0);
    for (int64_t t = t0 + 100; t + 100 < t0 + FADE_IN_MS; t += 100)
        EXPECT_LT(Rms(left, t), Rms(left, t + 100)) << "rising at " << t - t0;
    for (int64_t t = t0 + FADE_IN_MS + 50; t + 50 < t0 + FADE_IN_MS + STEADY_MS; t += 50)
        EXPECT_NEAR(Rms(left, t), full, full * 0.01) << "steady at " << t - t0;
    const int64_t fadeOut = t0 + FADE_IN_MS + STEADY_MS + 50;
    for (int64_t t = fadeOut; t + 100 < fadeOut + FADE_OUT_MS - 150; t += 100)
        EXPECT_GT(Rms(left, t), Rms(left, t + 100)) << "falling at " << t - t0;
    for (int64_t t = fadeOut + FADE_OUT_MS + 100; t + 50 < scriptMs; t += 50)
        EXPECT_EQ(Rms(left, t), 0) << "silence after, at " << t - t0;
    std::printf("tone from %lld ms, clock at exit %ld ms\n", static_cast<long long>(t0), run.report.clock);
}

TEST(SoundEndToEndTest, PlayToTheEndTwiceGivesTheSameRun)
{
    ScriptAssembler s;
    s.Label("SYSTEM_START");
    s.Emit(SOUND_SET, {TextArg(0, "tone"), TextArg(2, "tone"), IntArg(3, 1), IntArg(9, 1), IntArg(10, 200)});
    s.Loop(-1).Wait(1);
    Query(s, 3, 1000);
    s.If(ExprCode().Var(1000).Num(0).Op('=')).Exit().EndIf();
    s.EndLoop();
    std::vector<std::unique_ptr<PreparedGame>> games;
    for (int i = 0; i < 2; i++) {
        games.push_back(std::make_unique<PreparedGame>());
        Prepare(*games.back(), s, 1500);
    }
    const std::vector<SoundRun> runs = RunGames(games, "sound-determinism");
    for (const SoundRun& run : runs) {
        EXPECT_EQ(run.status, 0);
        ASSERT_TRUE(run.report.complete);
        EXPECT_EQ(run.report.grace, 0);
        EXPECT_GE(run.report.clock, 1500) << "played to its end";
        EXPECT_LT(run.report.clock, 1700) << "and stopped there";
    }
    std::ifstream a(runs[0].reportPath), b(runs[1].reportPath);
    const std::string reportA((std::istreambuf_iterator<char>(a)), {}), reportB((std::istreambuf_iterator<char>(b)), {});
    EXPECT_EQ(reportA, reportB);
    EXPECT_GT(runs[0].wav.size(), size_t(1500 * RATE / 1000 * 4));
    EXPECT_TRUE(runs[0].wav == runs[1].wav) << "the same mixed output";
}

}  // namespace
