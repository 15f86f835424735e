// Commands whose subsystems are not built yet: each reads and checks its arguments as the finished
// command will, and returns 0. The message-end command reads its records itself and reads nothing here.
#include "script/dispatch.h"
#include "script/scheduler.h"

// Gives command handlers that consume their arguments and have no further effect. Each passes its
// command slot to ReadCommandArgsOnly and hands back that call's result, so a script using one
// still has its arguments read; the exception is the message-end handler, which reads none. The
// functions keep no state of their own and can be called in any order.
int CmdLayerImageOp() { return ReadCommandArgsOnly(2); }
int CmdClipboardCopy() { return ReadCommandArgsOnly(5); }
int CmdClipboardPaste() { return ReadCommandArgsOnly(6); }
int CmdCsvLoad() { return ReadCommandArgsOnly(7); }
int CmdCsvCount() { return ReadCommandArgsOnly(8); }
int CmdDialogBox() { return ReadCommandArgsOnly(10); }
// The number must be the command's own slot, since it is all that tells the reader which command's
// arguments to expect. Slots 11 and 12, passed over just before this one, are else and exit, which
// have working handlers in the control files.
int CmdFile() { return ReadCommandArgsOnly(15); }
int CmdFileQuery() { return ReadCommandArgsOnly(16); }
int CmdFlashPlay() { return ReadCommandArgsOnly(17); }
int CmdFlashClose() { return ReadCommandArgsOnly(18); }
int CmdFlashQuery() { return ReadCommandArgsOnly(19); }
int CmdTextStyle() { return ReadCommandArgsOnly(21); }
int CmdTextStyleQuery() { return ReadCommandArgsOnly(22); }
int CmdFrameRate() { return ReadCommandArgsOnly(23); }
// The step from 23 to 35 passes over goto, gosub and the if family, slots 28 to 34, whose handlers
// move the thread and so cannot be reduced to reading arguments.
int CmdInputEnable() { return ReadCommandArgsOnly(35); }
int CmdSaveDataLoad() { return ReadCommandArgsOnly(40); }
int CmdMath() { return ReadCommandArgsOnly(46); }
int CmdProjection() { return ReadCommandArgsOnly(47); }
int CmdMenuSet() { return ReadCommandArgsOnly(48); }
int CmdMenuShow() { return ReadCommandArgsOnly(49); }
int CmdMenuDelete() { return ReadCommandArgsOnly(50); }
int CmdMenuQuery() { return ReadCommandArgsOnly(51); }
// This handler and its two neighbours are named by slot number alone; they behave just like the
// named ones.
int CmdArgsOnly52() { return ReadCommandArgsOnly(52); }
int CmdArgsOnly53() { return ReadCommandArgsOnly(53); }
int CmdArgsOnly54() { return ReadCommandArgsOnly(54); }
int CmdMouseCursor() { return ReadCommandArgsOnly(55); }
int CmdMoviePlay() { return ReadCommandArgsOnly(56); }
int CmdMovieStop() { return ReadCommandArgsOnly(57); }
int CmdMovieQuery() { return ReadCommandArgsOnly(58); }
int CmdArgsOnly59() { return ReadCommandArgsOnly(59); }
int CmdRegistryRead() { return ReadCommandArgsOnly(61); }
// Returning 0 directly means no argument expression is evaluated here, so this handler cannot fail
// on its arguments as the others might.
int CmdMessageEnd() { return 0; }
int CmdSaveDataWrite() { return ReadCommandArgsOnly(69); }
int CmdSaveDataDiscard() { return ReadCommandArgsOnly(70); }
int CmdArgsOnly71() { return ReadCommandArgsOnly(71); }
int CmdSoundSet() { return ReadCommandArgsOnly(72); }
int CmdSoundDelete() { return ReadCommandArgsOnly(73); }
int CmdSoundQuery() { return ReadCommandArgsOnly(74); }
int CmdPauseSettings() { return ReadCommandArgsOnly(76); }
// Slots 77 to 79 are also named in script/command_slots.h as SLOT_THREAD_SET, SLOT_THREAD_END and
// SLOT_THREAD_QUERY; the two places must agree.
int CmdThreadSet() { return ReadCommandArgsOnly(77); }
int CmdThreadEnd() { return ReadCommandArgsOnly(78); }
int CmdThreadQuery() { return ReadCommandArgsOnly(79); }
int CmdMessageControl() { return ReadCommandArgsOnly(80); }
int CmdMessageQuery() { return ReadCommandArgsOnly(81); }
int CmdTrayIcon() { return ReadCommandArgsOnly(82); }
int CmdVarEdit() { return ReadCommandArgsOnly(84); }
int CmdVarQuery() { return ReadCommandArgsOnly(85); }
int CmdMessageAppendValue() { return ReadCommandArgsOnly(86); }
// Slot 87, skipped here, is SLOT_WAIT.
int CmdWindowSet() { return ReadCommandArgsOnly(88); }
int CmdWindowHide() { return ReadCommandArgsOnly(89); }
int CmdWindowQuery() { return ReadCommandArgsOnly(90); }
int CmdMessageAppendText() { return ReadCommandArgsOnly(91); }
int CmdJpegContainerShow() { return ReadCommandArgsOnly(92); }
int CmdJpegContainerRelease() { return ReadCommandArgsOnly(93); }
int CmdJpegContainerQuery() { return ReadCommandArgsOnly(94); }

// The message text is not built yet: there is nothing to advance.
void ContinueMessageText() {}
