// The sound-query command on a loaded 44.1-kHz stereo 16-bit WAV: every id, which of several ids wins,
// a number into a text variable, the play position; and the delete command's safety.
#include "tests/sound/sound_cmd_test_support.h"

namespace {

struct SoundQueryTest : SoundCmdTest {
    void SetUp() override
    {
        SoundCmdTest::SetUp();
        WriteRampWav("q.wav", 1000);
        ASSERT_EQ(Set({Str(0, "q"), Str(2, "q"), Int(6, 100), Int(7, 200), Int(8, 900), Int(9, 3), Int(11, 300),
                       Int(12, 200), Int(10, 150), Int(1, 1)}),
                  0);
        Run(20);
    }
    // What a query with these ids stores into the variable.
    void QueryInto(int32_t var, const std::vector<int>& ids)
    {
        std::vector<ArgDef> args = {Str(0, "q"), Out(var)};
        for (int id : ids) args.push_back(Int(uint8_t(id), 1));
        world.SetInstruction(args);
        EXPECT_EQ(CmdSoundQuery(), 0);
    }
    int64_t QueryInt(const std::vector<int>& ids)
    {
        QueryInto(INT_VAR, ids);
        return GetVarElementInt(INT_VAR, 0);
    }
};

TEST_F(SoundQueryTest, EveryIdAndWhichWins)
{
    struct Case {
        const char* name;
        std::vector<int> ids;
        int64_t expected;
    } cases[] = {
        {"file set", {1}, 1},       {"enabled", {2}, 1},      {"playing", {3}, 0},      {"paused", {4}, 0},
        {"volume", {5}, 150},       {"pan", {6}, 300},        {"frequency", {7}, 200},  {"format", {9}, 2},
        {"start", {10}, 100},       {"loop start", {11}, 200}, {"end", {12}, 900},      {"plays", {13}, 3},
        {"plays done", {14}, 0},    {"position", {15}, 0},    {"length", {16}, 1000},   {"channels", {17}, 2},
        {"bits", {18}, 16},         {"rate", {19}, 44100},    {"bytes/s", {20}, 176400}, {"bytes/s again", {21}, 176400},
        {"the first of 1 to 7 alone", {13, 3}, 0},
        {"1 before 5", {5, 1}, 1},
        {"the last of 9, 10 to 21 stays", {12, 10}, 900},
        {"9 first, 21 last", {21, 9}, 176400},
        {"15 then 16", {16, 15}, 1000},
        {"no id", {}, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.DeclareInt(INT_VAR, {}, -7);
        EXPECT_EQ(QueryInt(c.ids), c.expected);
        EXPECT_EQ(ScriptWorld::LastError(), 0);
    }
    QueryInto(TEXT_VAR, {8});
    EXPECT_STREQ(GetVarElementString(TEXT_VAR, 0), "q.wav");
    QueryInto(TEXT_VAR, {10, 8});
    EXPECT_EQ(ScriptWorld::LastError(), 101140) << "8 is stored first, then 10, a number";
}

TEST_F(SoundQueryTest, NumberIntoATextVariableAndTextIntoANumber)
{
    for (auto [var, id] : {std::pair{TEXT_VAR, 5}, std::pair{INT_VAR, 8}}) {
        ScriptWorld::ClearErrors();
        QueryInto(var, {id});
        EXPECT_EQ(ScriptWorld::LastError(), 101140);
        EXPECT_EQ(g_quitRequested, 1);
    }
}

TEST_F(SoundQueryTest, PositionAtAKnownTimeAndBeforeTheSound)
{
    struct Case {
        int32_t start;
        uint32_t after;
    } cases[] = {{100, 300}, {-500, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        // At its own speed (the set-up slowed it down), so the position follows the clock.
        ASSERT_EQ(Set({Str(0, "q"), Int(6, c.start), Int(12, 256), Int(3, 1)}), 0);
        const uint32_t playedAt = Ch("S0/q")->fadeStart;
        Run(c.after);
        const int64_t expected = c.start + int64_t(ClockNowMs() - playedAt);
        EXPECT_NEAR(QueryInt({15}), expected, 1);
        ASSERT_EQ(Set({Str(0, "q"), Str(2, "q")}), 0);
    }
}

TEST_F(SoundQueryTest, PositionOfAFormatWithoutItsSoundIsZero)
{
    ObjectNode* node = AllocTreeNode("r", 1, 0);
    SoundChannel* ch = CreateSoundChannel(node);
    ch->format = SOUND_FORMAT_WAV;
    ch->bytesPlayed = 5000;
    InsertChildSorted(s0, node, 1);
    world.SetInstruction({Str(0, "r"), Out(INT_VAR), Int(15, 1)});
    world.DeclareInt(INT_VAR, {}, -7);
    EXPECT_EQ(CmdSoundQuery(), 0);
    EXPECT_EQ(GetVarElementInt(INT_VAR, 0), 0);
}

// A sound that has ended, with a pan and a fade-out for it still in the ring, is deleted: the delete
// waits until its own stop is done (the requests before it with it), and only then are the node and the
// channel freed (ASan sees any later use).
TEST_F(SoundQueryTest, DeleteOfAFinishedSoundWaitsForItsRequests)
{
    ASSERT_EQ(Set({Str(0, "q"), Int(3, 1), Int(9, 1), Int(6, 800)}), 0);
    Run(400);
    ASSERT_EQ(Query("q", 3), 0);
    ObjectNode* node = Node("S0/q");
    PostSoundCommand(node, SOUND_CMD_SET_PAN, 10, nullptr);
    PostSoundCommand(node, SOUND_CMD_FADE_OUT, 100, nullptr);
    static int s_passes = 0;
    s_passes = 0;
    g_soundWaitHook = [] {
        s_passes++;
        RunSoundPassForWait();
    };
    EXPECT_EQ(Delete("q"), 0);
    EXPECT_EQ(s_passes, 1);
    EXPECT_EQ(g_soundQueueRead, g_soundQueueWrite);
    EXPECT_EQ(Node("S0/q"), nullptr);
    Run(40);
}

// A delete whose wait ends for the quit request unlinks the node and frees nothing: the requests that
// still name it are carried out safely afterwards.
TEST_F(SoundQueryTest, DeleteEndedByTheQuitRequestFreesNothing)
{
    ObjectNode* node = Node("S0/q");
    SoundChannel* ch = Ch("S0/q");
    PostSoundCommand(node, SOUND_CMD_SET_PAN, 10, nullptr);
    g_quitRequested = 1;
    EXPECT_EQ(Delete("q"), 0);
    EXPECT_EQ(Node("S0/q"), nullptr);
    EXPECT_EQ(node->parent, nullptr);
    EXPECT_STREQ(node->name, "q");
    RunSoundPass();
    EXPECT_EQ(g_soundQueueRead, g_soundQueueWrite);
    UnloadSoundChannel(ch);
    delete ch;
    FreeTreeNode(node);
}

}  // namespace
