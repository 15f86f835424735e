// Sound tests: the headless platform with sound on, channels over images the tests build.
#pragma once
#include <cstring>
#include <source_location>
#include <string>
#include <vector>

#include "core/config.h"
#include "sound/sound_stream.h"
#include "tests/support/headless.h"
#include "tests/support/watchdog.h"

struct SoundOn {
    HeadlessPlatform platform;
    SoundOn()
    {
        g_soundEnabled = 1;
        InitDirectSound();
    }
    ~SoundOn() { ReleaseDirectSound(); }
};

// Gives the channel the image and opens its decoder.
inline int OpenImage(SoundChannel* ch, const std::vector<uint8_t>& bytes, uint8_t format)
{
    ch->format = format;
    ch->image = std::make_unique<uint8_t[]>(bytes.size());
    if (!bytes.empty()) std::memcpy(ch->image.get(), bytes.data(), bytes.size());
    ch->imageSize = int32_t(bytes.size());
    return OpenSoundDecoder(ch);
}

// Seeks to startMs and decodes `halves` halves, joined. A decode that never returns (a loop that jumps
// back for ever) fails the test within seconds through the watchdog.
inline std::vector<uint8_t> DecodeHalves(SoundChannel* ch, int32_t startMs, int halves, int* result,
                                         std::source_location where = std::source_location::current())
{
    Watchdog watchdog("the decode of " + std::to_string(halves) + " halves from " + std::to_string(startMs) + " ms",
                      WatchdogDefaultSeconds(), where);
    std::vector<uint8_t> out;
    *result = SeekChannel(ch, startMs);
    for (int i = 0; i < halves && *result == 0; i++) {
        *result = FillSoundHalf(ch);
        if (*result == 0) out.insert(out.end(), ch->decodeBuffer.get(), ch->decodeBuffer.get() + ch->bytesPerSecond);
    }
    return out;
}

#include <functional>
#include <mutex>

#include "core/object_tree.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "sound/sound_control.h"
#include "sound/sound_thread.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "tests/support/game_folder.h"

// A sound tree of the test's own under g_treeRoots[TREE_SOUNDS], a game folder for sound files, and
// passes of the sound thread run by the test on the virtual clock. Frees the tree at the end.
struct SoundWorld : SoundOn {
    GameFolder game;
    ObjectNode* root = nullptr;

    SoundWorld()
    {
        root = AllocTreeNode("", 0, 1);
        CreateSoundChannel(root);
        g_treeRoots[TREE_SOUNDS] = root;
        RegisterSoundCommands();
        AllocCommandQueueTexts();
    }
    ~SoundWorld()
    {
        {
            std::lock_guard<std::mutex> lock(g_engineLock);
            UnloadSoundTree(root->firstChild);
        }
        Free(root);
        g_treeRoots[TREE_SOUNDS] = nullptr;
    }
    static void Free(ObjectNode* node)
    {
        for (ObjectNode* c = node->firstChild; c;) {
            ObjectNode* next = c->nextSibling;
            Free(c);
            c = next;
        }
        delete static_cast<SoundChannel*>(node->payload);
        FreeTreeNode(node);
    }
    ObjectNode* Add(ObjectNode* parent, const char* name, uint8_t isFolder = 0, int64_t key = 1)
    {
        ObjectNode* node = AllocTreeNode(name, std::strlen(name), isFolder);
        CreateSoundChannel(node);
        std::lock_guard<std::mutex> lock(g_engineLock);
        InsertChildSorted(parent ? parent : root, node, key);
        return node;
    }
    static SoundChannel* Ch(ObjectNode* node) { return static_cast<SoundChannel*>(node->payload); }
    // A sound file in the game folder on the node, loaded by the ring.
    int32_t Load(ObjectNode* node, const char* file, const std::vector<uint8_t>& bytes, uint8_t format)
    {
        game.Write(file, bytes);
        {
            std::lock_guard<std::mutex> lock(g_engineLock);
            Ch(node)->format = format;
        }
        return PostSoundCommand(node, SOUND_CMD_LOAD, 0, file);
    }
    // Advances the virtual clock and runs one pass; the pass's result.
    int Pass(uint32_t ms = 20)
    {
        HeadlessAdvanceClock(ms);
        return RunSoundPass();
    }
    // Passes of 20 ms until `ms` of virtual time went by; the first nonzero result ends them.
    int Run(uint32_t ms)
    {
        for (uint32_t t = 0; t < ms; t += 20)
            if (int result = Pass(20); result != 0) return result;
        return 0;
    }
};
