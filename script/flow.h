// Control flow: labels, goto, gosub and return, conditional blocks, loops, the label test and the end
// command, and the helpers they share.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "script/command_slots.h"
#include "script/project.h"

// Reports 101600 for a stack of the command that would pass 63 open entries. -1.
int ReportStackDepth(uint8_t slot);
// Reports 101300: the command has no open block (or call) of the opening command. -1.
int ReportNoOpenBlock(uint8_t slot, uint8_t opener);
// Gives the thread the label's depths above the bases, checked before they are stored: 0 or -1 (101600).
int SetThreadLabelDepths(ScriptThread* thread, const LabelRecord& label, int64_t ifBase, int64_t loopBase);
// Copies a text into a thread's text slot, which only grows.
void CopyStringGrow(std::string& slot, const char* text);
// The flags of the ten slots 1..10 of one call level (the call parameters or the return values) for a
// call or a return that gives the slots of `given` (bit p for slot p), and every slot not given cleared:
// integer 0, floating 0.0, its text emptied. `held`: the level's slots that may hold anything but the
// cleared state (only those are cleared), left as `given`. The caller fills the given slots.
void ClearCallSlots(uint32_t given, uint32_t* held, int64_t* ints, double* reals, std::string* texts,
                    uint8_t* flags);

int CmdElse();
int CmdExit();
int CmdGoto();
int CmdGosub();
int CmdIf();
int CmdIfJumpEnd();
int CmdIfBreak();
int CmdIfRepeat();
int CmdIfEnd();
int CmdLabelExists();
int CmdLoop();
int CmdLoopBreak();
int CmdLoopContinue();
int CmdLoopEnd();
int CmdReturn();
