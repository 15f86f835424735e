// The frame-rate command, the input switches and the three commands that only read their arguments.
#include "shell/system_commands.h"

#include <algorithm>

#include "core/input_state.h"
#include "script/args.h"
#include "script/arg_access.h"
#include "shell/cursor.h"
#include "shell/frame.h"

namespace {

constexpr int64_t MIN_FPS = 1, MAX_FPS = 1000;

}  // namespace

void SetFrameRate(int64_t fps)
{
    // Above 1000 a frame's whole-millisecond interval is 0 and every frame counts as late; 0 would divide
    // by zero.
    g_framesPerSecond = int32_t(std::clamp(fps, MIN_FPS, MAX_FPS));
}

int CmdFrameRate()
{
    if (FetchCommandArgs(SLOT_FRAME_RATE) != 0) return -1;
    if (ArgGiven(0)) SetFrameRate(ArgInt(0));
    if (ArgGiven(1)) g_frameSkipAllowed = ArgInt(1) != 0 ? 1 : 0;
    return 0;
}

int CmdInputEnable()
{
    if (FetchCommandArgs(SLOT_INPUT_ENABLE) != 0) return -1;
    if (ArgGiven(0)) g_keyboardInputEnabled = ArgInt(0) != 0 ? 1 : 0;
    if (!ArgGiven(2)) return 0;
    const uint8_t enabled = ArgInt(2) != 0 ? 1 : 0;
    if (g_mouseInputEnabled == 1 && enabled == 0) {
        g_cursorRequest = 2;
        g_cursorShown = 0;
    } else if (g_mouseInputEnabled == 0 && enabled == 1) {
        g_cursorRequest = 1;
        g_cursorShown = 1;
    }
    g_mouseInputEnabled = enabled;
    return 0;
}

int CmdArgsOnly52() { return FetchCommandArgs(SLOT_ARGS_ONLY_52) != 0 ? -1 : 0; }
int CmdArgsOnly53() { return FetchCommandArgs(SLOT_ARGS_ONLY_53) != 0 ? -1 : 0; }
int CmdArgsOnly54() { return FetchCommandArgs(SLOT_ARGS_ONLY_54) != 0 ? -1 : 0; }
