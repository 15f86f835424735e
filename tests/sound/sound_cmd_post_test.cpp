// The sound-set command's requests: which arguments post what, in which order, and which it waits for;
// the commands' refusals and what they leave posted.
#include "resource/loader.h"
#include "resource/pack_index.h"
#include "tests/sound/sound_cmd_test_support.h"
#include "tests/support/pack_writer.h"

namespace {

using R = PostedRequest;

// Runs sound-set commands from a table and compares the requests each one leaves in the sound
// queue with a list. A request is given as its kind, its value, its file name and whether the
// command waited for it. The cases share the sound "S0/a", which is deleted before each one and
// loaded again where a case asks for it. A refused command answers -1, posts nothing and sets an
// error, whereas a file that is not found answers 0 with no error.
struct PostCase {
    const char* name;
    bool loadedFirst;  // "S0/a" holds a loaded a.wav before the command
    std::vector<ArgDef> args;
    int result;
    std::vector<PostedRequest> posted;
    int32_t error;  // the report's code, 0 for none
};

struct SoundPostTest : SoundCmdTest {};

TEST_F(SoundPostTest, RequestsByArgument)
{
    // 4 characters of folder, 247 of name and 4 of extension make 255, the longest name that is
    // accepted.
    const std::string name255 = "sub\\" + std::string(247, 'n') + ".wav";
    const std::string name256 = "sub\\" + std::string(248, 'n') + ".wav";
    ASSERT_EQ(name255.size(), 255u);
    std::string script255 = name255, script256 = name256;
    // Position 3 is the separator: the script writes '/', and the request carries the name with a
    // backslash.
    script255[3] = script256[3] = '/';
    // Loads, stops, plays and pauses are waited for; fade-outs and plain settings are not.
    // Requests follow a fixed order, not that of the arguments, so the enable's volume of 256
    // comes early and the given 99 last, where it holds. "B" becomes "b.wav", lower-cased and with
    // its extension added. For argument 4 only 1 appears as a pause; 7 resumes.
    const PostCase cases[] = {
        {"a file alone", false, {Str(0, "a"), Str(2, "a.wav")}, 0, {{SOUND_CMD_LOAD, 0, "a.wav", true}}, 0},
        {"a file on a loaded sound stops it first",
         true,
         {Str(0, "a"), Str(2, "B")},
         0,
         {{SOUND_CMD_STOP, 0, "", true}, {SOUND_CMD_LOAD, 0, "b.wav", true}},
         0},
        {"file, play, fade and volume: the target before the play",
         false,
         {Str(0, "a"), Str(2, "a"), Int(3, 1), Int(5, 2000), Int(10, 128)},
         0,
         {{SOUND_CMD_LOAD, 0, "a.wav", true}, {SOUND_CMD_SET_FADE_TARGET, 128, "", false},
          {SOUND_CMD_PLAY, 2000, "", true}},
         0},
        {"every setting in the order of work",
         false,
         {Str(0, "a"), Str(2, "a.wav"), Int(12, 300), Int(11, 100), Int(10, 99), Int(9, 2), Int(8, 900), Int(7, 50),
          Int(6, 40), Int(1, 1)},
         0,
         {{SOUND_CMD_LOAD, 0, "a.wav", true}, {SOUND_CMD_SET_VOLUME, 256, "", false},
          {SOUND_CMD_SET_START, 40, "", false}, {SOUND_CMD_SET_LOOP_START, 50, "", false},
          {SOUND_CMD_SET_END, 900, "", false}, {SOUND_CMD_SET_LOOPS, 2, "", false},
          {SOUND_CMD_SET_PAN, 100, "", false}, {SOUND_CMD_SET_FREQUENCY, 300, "", false},
          {SOUND_CMD_SET_VOLUME, 99, "", false}},
         0},
        {"fade-out without waiting", true, {Str(0, "a"), Int(3, 0), Int(5, 500)}, 0,
         {{SOUND_CMD_FADE_OUT, 500, "", false}}, 0},
        {"pause", true, {Str(0, "a"), Int(4, 1)}, 0, {{SOUND_CMD_PAUSE, 1, "", true}}, 0},
        {"resume", true, {Str(0, "a"), Int(4, 7)}, 0, {{SOUND_CMD_PAUSE, 0, "", true}}, 0},
        {"a folder path with a file", false, {Str(0, "f/"), Str(2, "a.wav")}, -1, {}, 101292},
        {"an existing folder with a file", false, {Str(0, "/"), Str(2, "a.wav")}, -1, {}, 101292},
        {"a sound path without file or node", false, {Str(0, "none"), Int(3, 1)}, 0, {}, 0},
        {"a file not found stops the old sound", true, {Str(0, "a"), Str(2, "missing")}, 0,
         {{SOUND_CMD_STOP, 0, "", true}}, 0},
        {"a pack entry that is not a sound", false, {Str(0, "a"), Str(2, "pic.wav")}, -1, {}, 100030},
        {"a missing folder on the path", false, {Str(0, "nofolder/a"), Str(2, "a.wav")}, -1, {}, 100230},
        {"a located name of 255 bytes", false, {Str(0, "a"), Str(2, script255)}, 0,
         {{SOUND_CMD_LOAD, 0, name255, true}}, 0},
        {"a located name of 256 bytes is refused", false, {Str(0, "a"), Str(2, script256)}, -1, {}, 900090},
    };
    WriteRampWav("a.wav", 300);
    WriteRampWav("b.wav", 300);
    WriteRampWav(name255, 100);
    // The file does exist, so the refusal of this name comes from its length alone.
    WriteRampWav(name256, 100);
    PackSpec pack = SimplePack({{"pic.wav", "not a sound"}});
    // The name still ends in ".wav", so the entry is refused for its stored type, not its
    // extension.
    pack.entries[0].fileType = FILE_TYPE_PNG;
    WritePack(game, "data.opf", pack);
    InitUnscrambleTables();
    // The index is built after the pack is written, so that it can hold the entry.
    ASSERT_EQ(BuildPackIndex(), 0);
    for (const PostCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Delete("a"), 0);
        if (c.loadedFirst) {
            // Loaded through Set and not Posted, so these requests stay out of the list compared
            // below.
            ASSERT_EQ(Set({Str(0, "a"), Str(2, "a.wav")}), 0);
        }
        // Comes after the preparation, so that the code checked belongs to the case's own command.
        ScriptWorld::ClearErrors();
        int result = 0;
        EXPECT_EQ(Posted(c.args, &result), c.posted);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(ScriptWorld::LastError(), c.error);
        // Whatever was posted is carried out; a refusal leaves no new node behind.
        Run(100);
        if (c.result != 0) {
            EXPECT_EQ(Node("S0/f", 1), nullptr);
        }
    }
    // Neither a play without a file nor a later case may have made this node.
    EXPECT_EQ(Node("S0/none"), nullptr);
}

TEST_F(SoundPostTest, SoundOffPostsNothingAndMakesNothing)
{
    WriteRampWav("a.wav", 300);
    g_soundEnabled = 0;
    // A start value the command does not return here, so the 0 below must come from the call.
    int result = -2;
    EXPECT_TRUE(Posted({Str(0, "a"), Str(2, "a.wav"), Int(3, 1)}, &result).empty());
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Node("S0/a"), nullptr);
}

TEST_F(SoundPostTest, LoadedFileSetsTheFormatAndPlays)
{
    WriteRampWav("a.wav", 300);
    // The file is named without its extension, yet the channel keeps "a.wav" and gets its format
    // from the load.
    ASSERT_EQ(Set({Str(0, "a"), Str(2, "a"), Int(3, 1)}), 0);
    SoundChannel* ch = Ch("S0/a");
    ASSERT_NE(ch, nullptr);
    EXPECT_EQ(ch->format, SOUND_FORMAT_WAV);
    EXPECT_STREQ(ch->fileName, "a.wav");
    EXPECT_EQ(ch->state, SOUND_PLAYING) << "a fade of time 0 ends on the pass that plays";
    EXPECT_EQ(Node("S0/a")->sortKey, 1);
}

}  // namespace
