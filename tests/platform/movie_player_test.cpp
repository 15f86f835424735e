// The movie player on the headless platform: every container and codec row plays its pictures in order,
// never early, at the area, with the sound the capture holds exactly as a plain decode gives it; without
// an output the platform clock paces it; hostile files are refused or played to their end; the decode
// thread plays a movie to its end on the virtual clock.
#include <gtest/gtest.h>

#if ORVANE_MOVIES
#include <algorithm>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/headless/audio_control.h"
#include "platform/movie.h"
#include "platform/window.h"
#include "tests/support/game_folder.h"
#include "tests/support/headless.h"
#include "tests/support/movie_writer.h"

namespace {

// The centre pixel read back is (16 + 32, 8 + 24) = (48, 32) in the window. W and H are also the
// size handed to the reference decode, so both sides compare pictures of one size.
constexpr int AREA_X = 16, AREA_Y = 8, W = 64, H = 48;

struct Shown {
    int64_t clockMs;
    uint32_t colour;
};

// TearDown runs before the members are destroyed, so the sound output closes while the headless
// platform is still up.
struct MoviePlayerTest : ::testing::Test {
    HeadlessPlatform platform;
    GameFolder game;
    int window = 0;

    void SetUp() override
    {
        window = WindowCreate({"m", 0, 0, 160, 120, 0});
        ASSERT_GT(window, 0);
    }
    void TearDown() override { AudioClose(); }

    // Gives back the native path, which the reference decode needs; the player is given the bare
    // name instead. A failed write is reported here but does not stop the test.
    std::string Write(const std::string& name, const MovieSpec& spec)
    {
        std::string error;
        std::string path = game.NativePath(name);
        EXPECT_EQ(WriteMovieFile(path, spec, &error), 0) << error;
        return path;
    }

    // Packs the bytes, stored blue, green, red and one more, into 0xRRGGBB. In the 160 wide window
    // the offset is (32 * 160 + 48) * 4 = 20672. Before a first frame the answer is 0, which
    // cannot be told from black.
    uint32_t CentreOfArea() const
    {
        HeadlessFrame f = HeadlessLastFrame(window);
        if (f.width == 0) return 0;
        const uint8_t* p = f.pixels.data() + (size_t(AREA_Y + H / 2) * f.width + AREA_X + W / 2) * 4;
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }

    // Steps the movie on the virtual clock to its end, noting each picture shown.
    std::vector<Shown> PlayByHand(int movie, uint32_t limitMs = 20000)
    {
        std::vector<Shown> shown;
        // Counting from the present number at entry leaves out pictures shown before this call, as
        // when a stopped movie is resumed.
        int presents = HeadlessLastFrame(window).presentCount;
        uint32_t start = ClockNowMs();
        // The limit is in virtual milliseconds. Reaching it just leaves the loop, so callers must
        // check MovieEnded themselves.
        while (MovieEnded(movie) == 0 && ClockNowMs() - start < limitMs) {
            int next = MovieStep(movie);
            int now = HeadlessLastFrame(window).presentCount;
            // A new picture is told by the present count, not by its colour, because five frames
            // in a row share a colour. It is noted before the break below, so a picture shown by
            // the last step is kept.
            if (now != presents) shown.push_back({MovieClockMs(movie), CentreOfArea()});
            presents = now;
            if (next < 0) break;
            // Moves time on by just the wait the step asked for; a longer jump could pass the due
            // time of the next picture and make it late or dropped.
            HeadlessAdvanceClock(uint32_t(next));
        }
        return shown;
    }
};

struct MovieRowTest : MoviePlayerTest, ::testing::WithParamInterface<MovieRow> {};

TEST_P(MovieRowTest, PlaysPicturesInOrderAndTheSoundAsDecoded)
{
    MovieSpec spec;
    spec.row = GetParam();
    const std::string name = std::string("clip.") + MovieRowExtension(spec.row);
    const std::string path = Write(name, spec);
    ReferenceTrack ref;
    ASSERT_EQ(DecodeMovieReference(path, W, H, &ref), 0);
    // Five frames are written for each colour, so frame i has colour i / 5: frames 0 to 4 have the
    // first, frame 7 the second.
    ASSERT_EQ(ref.frames.size(), MOVIE_COLOURS.size() * 5);
    for (size_t i = 0; i < ref.frames.size(); i++)
        EXPECT_TRUE(ColoursClose(ref.frames[i].centre, MOVIE_COLOURS[i / 5], 3)) << "frame " << i;

    ASSERT_EQ(AudioOpen(), 0);
    // Capture is on before the movie runs, because the comparison below expects the track's first
    // sample at the very start of the capture.
    HeadlessAudioSetCapture(true);
    const int movie = MovieOpen(name, window);
    ASSERT_GT(movie, 0);
    ASSERT_EQ(MovieSetArea(movie, AREA_X, AREA_Y, W, H), 0);
    // With false the movie is left for this thread to step; PlayByHand does that, which makes the
    // run repeatable.
    ASSERT_EQ(MovieRun(movie, false), 0);
    std::vector<Shown> shown = PlayByHand(movie);
    ASSERT_EQ(MovieEnded(movie), 1);

    // Every picture in order, none before its time nor a frame after it (the sound's clock).
    uint64_t shownCount = 0, dropped = 0;
    MovieFrameCounts(movie, &shownCount, &dropped);
    EXPECT_EQ(shownCount, ref.frames.size());
    EXPECT_EQ(dropped, 0u);
    ASSERT_EQ(shown.size(), ref.frames.size());
    for (size_t i = 0; i < shown.size(); i++) {
        EXPECT_TRUE(ColoursClose(shown[i].colour, ref.frames[i].centre, 3)) << "frame " << i;
        // A picture due at 120 ms with 40 ms frames may be shown from 120 up to 159 ms, but not at
        // 160, when the next is due.
        EXPECT_GE(shown[i].clockMs, ref.frames[i].timeMs) << "frame " << i;
        EXPECT_LT(shown[i].clockMs, ref.frames[i].timeMs + ref.frameMs) << "frame " << i;
    }
    // The capture holds the track from its first block on.
    std::vector<int16_t> capture = HeadlessAudioCapture();
    // The capture may run on after the track, so only its beginning is compared. The size must be
    // asserted first, since std::equal would otherwise read past the end of a shorter capture.
    ASSERT_GE(capture.size(), ref.sound.size());
    EXPECT_TRUE(std::equal(ref.sound.begin(), ref.sound.end(), capture.begin()));
    EXPECT_NEAR(ToneFrequency(capture, 2000, 22050), 440.0, 2.0);
    // It ends on time: the longer of the pictures and the sound.
    const int64_t length = std::max<int64_t>(ref.frames.back().timeMs + ref.frameMs, int64_t(ref.sound.size() / 2 * 1000 / 44100));
    EXPECT_GE(MovieClockMs(movie), length);
    EXPECT_LT(MovieClockMs(movie), length + ref.frameMs);
    MovieClose(movie);
}

INSTANTIATE_TEST_SUITE_P(Rows, MovieRowTest, ::testing::ValuesIn(MOVIE_ROWS),
                         [](const auto& info) { return std::string(MovieRowName(info.param)); });

TEST_F(MoviePlayerTest, WithoutAnOutputThePlatformClockPacesItToItsEnd)
{
    const std::string path = Write("clip.avi", {.row = MOVIE_MPEG4_AVI});
    // Set before MovieOpen, which tries to open the output itself. The movie must still open, with
    // AudioIsOpen at 0.
    HeadlessAudioFailNextOpen(true);
    const int movie = MovieOpen("clip.avi", window);
    ASSERT_GT(movie, 0);
    EXPECT_EQ(AudioIsOpen(), 0);
    MovieSetArea(movie, AREA_X, AREA_Y, W, H);
    const uint32_t start = ClockNowMs();
    MovieRun(movie, false);
    std::vector<Shown> shown = PlayByHand(movie);
    EXPECT_EQ(shown.size(), MOVIE_COLOURS.size() * 5);
    const uint32_t took = ClockNowMs() - start;
    // The whole movie lasts 1200 ms, so it may not finish sooner, and it must end less than 40 ms
    // after that.
    EXPECT_GE(took, 1200u);
    EXPECT_LT(took, 1240u);
    MovieClose(movie);
}

TEST_F(MoviePlayerTest, SoundAloneOpensTheOutputItselfAndPlaysNoPicture)
{
    Write("tone.ogv", {.row = MOVIE_THEORA_OGG, .picture = false, .soundSeconds = 0.5});
    // The output has to be closed here, or the check after MovieOpen would not show that the movie
    // opened it.
    ASSERT_EQ(AudioIsOpen(), 0);
    const int movie = MovieOpen("tone.ogv", window);
    ASSERT_GT(movie, 0);
    EXPECT_EQ(AudioIsOpen(), 1);
    HeadlessAudioSetCapture(true);
    MovieRun(movie, false);
    EXPECT_TRUE(PlayByHand(movie).empty());
    EXPECT_EQ(MovieEnded(movie), 1);
    EXPECT_NEAR(ToneFrequency(HeadlessAudioCapture(), 1000, 11025), 440.0, 2.0);
    MovieClose(movie);
    EXPECT_EQ(AudioIsOpen(), 0);  // the output it opened is closed with it
}

TEST_F(MoviePlayerTest, HostileFilesAreRefusedOrPlayedToTheirEnd)
{
    const std::string path = Write("whole.mpg", {.row = MOVIE_MPEG1_PS});
    std::vector<uint8_t> whole = game.Read("whole.mpg");
    // The size keeps the three cuts below in range and apart: for 4200 bytes they fall at 200,
    // 1400 and 4100.
    ASSERT_GT(whole.size(), 4096u);
    game.Write("empty.mpg", std::string_view());
    game.Write("garbage.mpg", std::string(5000, '\x5a'));
    // A name that leads to no file answers -1; a file that is there but cannot be played answers
    // -2.
    EXPECT_EQ(MovieOpen("missing.mpg", window), -1);
    EXPECT_EQ(MovieOpen("", window), -1);
    EXPECT_EQ(MovieOpen("empty.mpg", window), -2);
    EXPECT_EQ(MovieOpen("garbage.mpg", window), -2);
    for (size_t cut : {size_t(200), whole.size() / 3, whole.size() - 100}) {
        game.Write("cut.mpg", std::vector<uint8_t>(whole.begin(), whole.begin() + ptrdiff_t(cut)));
        const int movie = MovieOpen("cut.mpg", window);
        // A cut file may be refused or opened, as either is acceptable. Once opened, it has to
        // reach its end within 5000 virtual ms instead of waiting for data that never comes.
        if (movie < 0) {
            EXPECT_EQ(movie, -2) << cut;
            continue;
        }
        MovieRun(movie, false);
        PlayByHand(movie, 5000);
        EXPECT_EQ(MovieEnded(movie), 1) << cut;
        MovieClose(movie);
    }
}

TEST_F(MoviePlayerTest, StoppedItKeepsItsPictureAndGoesOnWhereItStopped)
{
    Write("clip.webm", {.row = MOVIE_VP8_WEBM});
    ASSERT_EQ(AudioOpen(), 0);
    const int movie = MovieOpen("clip.webm", window);
    MovieSetArea(movie, AREA_X, AREA_Y, W, H);
    MovieRun(movie, false);
    // At least 1 ms passes per step, so a step answering 0 cannot hold time still. It also keeps a
    // -1 from being cast to uint32_t, which would jump the clock by 4294967295 ms.
    for (int i = 0; i < 30; i++) HeadlessAdvanceClock(uint32_t(std::max(MovieStep(movie), 1)));
    MovieStop(movie);
    const int64_t at = MovieClockMs(movie);
    const uint32_t colour = CentreOfArea();
    // Half a second goes by while stopped. The step must answer -1, and neither the movie's clock
    // nor its picture may have changed.
    HeadlessAdvanceClock(500);
    EXPECT_EQ(MovieStep(movie), -1);
    EXPECT_EQ(MovieClockMs(movie), at);
    EXPECT_EQ(CentreOfArea(), colour);
    MovieRun(movie, false);
    PlayByHand(movie);
    EXPECT_EQ(MovieEnded(movie), 1);
    MovieClose(movie);
}

// The decode thread steps the movie on the virtual clock while this thread sleeps on it and reads the
// movie's state, against the mixer that plays its sound.
struct ThreadedMoviePlayerTest : MoviePlayerTest {};

TEST_F(ThreadedMoviePlayerTest, DecodePlaysToTheEndAndPostsItsNotice)
{
    Write("clip.avi", {.row = MOVIE_MPEG4_AVI});
    ASSERT_EQ(AudioOpen(), 0);
    const int movie = MovieOpen("clip.avi", window);
    MovieSetArea(movie, AREA_X, AREA_Y, W, H);
    // The notice is asked for before the run begins, so the end cannot come before the request.
    MovieSetNotify(movie, MOVIE_NOTIFY_EVENTS);
    MovieRun(movie);
    // Waits at most 400 * 10 = 4000 virtual ms, over three times the length of this clip, so a
    // stalled movie fails the test rather than hanging it.
    for (int i = 0; i < 400 && MovieEnded(movie) == 0; i++) ClockSleep(10);
    EXPECT_EQ(MovieEnded(movie), 1);
    int code = 0;
    EXPECT_EQ(MovieGetEvent(movie, &code), 0);
    EXPECT_EQ(code, MOVIE_EVENT_COMPLETE);
    // The second call finds the queue empty, so the end was posted once.
    EXPECT_EQ(MovieGetEvent(movie, &code), -1);
    uint64_t shown = 0, dropped = 0;
    MovieFrameCounts(movie, &shown, &dropped);
    // Thread timing may make a picture late enough to drop, so the sum is checked here, where the
    // hand-stepped test demands no drops.
    EXPECT_EQ(shown + dropped, MOVIE_COLOURS.size() * 5);
    MovieClose(movie);
}

}  // namespace
#endif
