// Shared set-up of the sound-command tests: a script world whose command table holds the three sound
// commands, sound on with the headless output, a sound tree as start-up leaves it (the folder "S0" that
// paths are resolved against), a game folder for sound files, error texts that name their code, the
// wait hook that runs a sound pass and moves the clock by 1 ms in place of the sound thread, and a
// recorder of the requests the commands post.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/errors.h"
#include "core/object_tree.h"
#include "core/startup.h"
#include "graphics/span_kernels.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/headless/audio_control.h"
#include "script/variables.h"
#include "shell/process_shell.h"
#include "sound/sound_control.h"
#include "sound/sound_script.h"
#include "sound/sound_stream.h"
#include "sound/sound_thread.h"
#include "tests/sound/sound_test_support.h"
#include "tests/support/command_table.h"
#include "tests/support/game_folder.h"
#include "tests/support/script_world.h"
#include "tests/support/wav_writer.h"

// One request as the recorder saw it in the ring.
struct PostedRequest {
    uint8_t kind = 0;
    int32_t param = 0;
    std::string text;  // SOUND_CMD_LOAD only
    bool waited = false;
    bool operator==(const PostedRequest&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const PostedRequest& r)
{
    return out << "{kind " << int(r.kind) << ", param " << r.param << ", \"" << r.text << "\""
               << (r.waited ? ", waited}" : "}");
}

// The requests posted since the last look, oldest first: those between the recorder's index and the
// ring's write index. The wait hook looks before each pass it runs and marks the newest one waited.
struct RingRecorder {
    int32_t seen = 0;
    std::vector<PostedRequest> requests;
    bool on = false;
    void Look(bool waiting)
    {
        if (!on) return;
        std::lock_guard<std::mutex> lock(g_engineLock);
        for (; seen != g_soundQueueWrite; seen = (seen + 1) % SOUND_QUEUE_SIZE) {
            PostedRequest r{g_soundQueue.kind[seen], g_soundQueue.param[seen], {}, false};
            if (r.kind == SOUND_CMD_LOAD) r.text = g_soundQueue.text[seen];
            requests.push_back(r);
        }
        if (waiting && !requests.empty()) requests.back().waited = true;
    }
};

inline RingRecorder g_ringRecorder;

// One pass of the sound thread's loop and 1 ms of virtual time, as the wait hook of single-threaded
// tests; a sound error shows its box and sets the quit request, as the thread does.
inline void RunSoundPassForWait()
{
    g_ringRecorder.Look(true);
    HeadlessAdvanceClock(1);
    if (int result = RunSoundPass(); result < 0) ShowSoundError(result);
}

struct SoundCmdTest : ::testing::Test {
    ScriptWorld world;
    GameFolder game;
    ObjectNode* root = nullptr;
    ObjectNode* s0 = nullptr;
    static constexpr int32_t TEXT_VAR = 1000, INT_VAR = 1001, REAL_VAR = 1002;

    void SetUp() override
    {
        g_baseFolderNative = game.native;
        SelectSpanKernels();
        InitPathSpecialChars();
        const uint8_t order[2] = {2, 1};  // .wav, then .ogg
        std::memcpy(g_soundExtensionOrder, order, sizeof order);
        g_soundEnabled = 1;
        InitDirectSound();
        root = AllocTreeNode("", 0, 1);
        CreateSoundChannel(root);
        g_treeRoots[TREE_SOUNDS] = root;
        s0 = AllocTreeNode("S0", 2, 1);
        CreateSoundChannel(s0);
        InsertChildSorted(root, s0, 1);
        std::strcpy(g_treeBasePaths[TREE_SOUNDS], "S0");
        RegisterSoundCommands();
        AllocCommandQueueTexts();
        g_soundQueueRead = g_soundQueueWrite = 0;
        g_soundWaitHook = RunSoundPassForWait;
        for (uint8_t slot : {SLOT_SOUND_SET, SLOT_SOUND_DELETE, SLOT_SOUND_QUERY}) {
            const CommandDef& def = CanonicalCommandTable()[slot];
            world.DefineCommand(slot, def.name, def.params);
        }
        static const int32_t CODES[] = {100010, 100030, 100230, 101140, 101292, 110200, 900090};
        static std::string texts[std::size(CODES)];
        for (size_t i = 0; i < std::size(CODES); i++) {
            texts[i] = "#" + std::to_string(CODES[i]);
            g_errorCodes[g_errorTextCount] = CODES[i];
            g_errorTexts[g_errorTextCount++] = texts[i].c_str();
        }
        world.DeclareText(TEXT_VAR);
        world.DeclareInt(INT_VAR);
        world.DeclareFloat(REAL_VAR);
        g_ringRecorder = {};
        ScriptWorld::ClearErrors();
    }
    void TearDown() override
    {
        g_soundWaitHook = nullptr;
        {
            std::lock_guard<std::mutex> lock(g_engineLock);
            UnloadSoundTree(root->firstChild);
        }
        SoundWorld::Free(root);
        g_treeRoots[TREE_SOUNDS] = nullptr;
        ReleaseDirectSound();
        ScriptWorld::ClearErrors();
    }
    // Arguments by id.
    static ArgDef Str(uint8_t id, const std::string& text) { return {id, 1, 0, ExprCode().Text(text)}; }
    static ArgDef Int(uint8_t id, int64_t v) { return {id, 1, 0, ExprCode().Num(v)}; }
    static ArgDef Out(int32_t var) { return {22, 1, 0, ExprCode().Out(uint16_t(var))}; }

    int Set(const std::vector<ArgDef>& args)
    {
        world.SetInstruction(args);
        return CmdSoundSet();
    }
    int Delete(const std::string& path)
    {
        world.SetInstruction({Str(0, path)});
        return CmdSoundDelete();
    }
    // The integer a query of one id stores into INT_VAR.
    int64_t Query(const std::string& path, int id)
    {
        world.SetInstruction({Str(0, path), Out(INT_VAR), Int(uint8_t(id), 1)});
        EXPECT_EQ(CmdSoundQuery(), 0);
        return GetVarElementInt(INT_VAR, 0);
    }
    // The requests a command posted, in order, and which it waited for.
    std::vector<PostedRequest> Posted(const std::vector<ArgDef>& args, int* result = nullptr)
    {
        g_ringRecorder.on = true;
        g_ringRecorder.requests.clear();
        {
            std::lock_guard<std::mutex> lock(g_engineLock);
            g_ringRecorder.seen = g_soundQueueWrite;
        }
        int r = Set(args);
        if (result) *result = r;
        g_ringRecorder.Look(false);
        g_ringRecorder.on = false;
        return g_ringRecorder.requests;
    }

    // Passes of 20 ms (the sound thread's idle period) until `ms` of virtual time went by.
    static void Run(uint32_t ms)
    {
        for (uint32_t t = 0; t < ms; t += 20) {
            HeadlessAdvanceClock(20);
            if (int result = RunSoundPass(); result < 0) ShowSoundError(result);
        }
    }

    static ObjectNode* Node(const char* resolved, int32_t kind = 0)
    {
        return FindNodeByPath(g_treeRoots[TREE_SOUNDS], resolved, kind);
    }
    static SoundChannel* Ch(const char* resolved, int32_t kind = 0)
    {
        ObjectNode* node = Node(resolved, kind);
        return node ? static_cast<SoundChannel*>(node->payload) : nullptr;
    }
    // The output buffer's volume in 1/100 dB, or 1 when the channel has no buffer.
    static int32_t BufferVolume(const SoundChannel* ch)
    {
        int32_t v = 1;
        if (ch && ch->dsBuffer) AudioBufferGetVolume(ch->dsBuffer, &v);
        return v;
    }
    // A 44.1-kHz 16-bit stereo ramp WAV of `ms` in the game folder.
    void WriteRampWav(const std::string& name, uint32_t ms)
    {
        game.Write(name, BuildWav({1, 2, 44100, 16, RampPcm16(44100 * ms / 1000, 2)}));
    }
};
