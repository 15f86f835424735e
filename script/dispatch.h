// The command table: one handler per command slot, filled once when the command file is loaded, and the
// small commands of the script machine itself.
#pragma once
#include <cstdint>

#include "script/types.h"

extern CommandHandler g_commandHandlers[COMMAND_SLOTS];

// Every slot CmdUnknown, then the fixed handlers.
void FillCommandHandlers();

int CmdWait();
int CmdNoOp();
int CmdUnknown();
int CmdArgsOnly0();
int CmdArgsOnly14();
int CmdArgsOnly83();
int CmdMissingObjectReport();

// Evaluates and checks the current instruction's arguments for the slot: 0, or -1 when that failed.
int ReadCommandArgsOnly(uint8_t slot);

// The commands of the other subsystems. Until each is built it reads its arguments and returns 0.
int CmdLayerSet();
int CmdLayerImageOp();
int CmdLayerDelete();
int CmdLayerQuery();
int CmdClipboardCopy();
int CmdClipboardPaste();
int CmdCsvLoad();
int CmdCsvCount();
int CmdDialogBox();
int CmdFile();
int CmdFileQuery();
int CmdFlashPlay();
int CmdFlashClose();
int CmdFlashQuery();
int CmdTextStyle();
int CmdTextStyleQuery();
int CmdFrameRate();
int CmdInputEnable();
int CmdSaveDataLoad();
int CmdSaveDataWrite();
int CmdSaveDataDiscard();
int CmdArgsOnly71();
int CmdMath();
int CmdProjection();
int CmdMenuSet();
int CmdMenuShow();
int CmdMenuDelete();
int CmdMenuQuery();
int CmdArgsOnly52();
int CmdArgsOnly53();
int CmdArgsOnly54();
int CmdMouseCursor();
int CmdMoviePlay();
int CmdMovieStop();
int CmdMovieQuery();
int CmdArgsOnly59();
int CmdRegistryRead();
int CmdMessageEnd();
int CmdSoundSet();
int CmdSoundDelete();
int CmdSoundQuery();
int CmdPauseSettings();
int CmdThreadSet();
int CmdThreadEnd();
int CmdThreadQuery();
int CmdMessageControl();
int CmdMessageQuery();
int CmdMessageAppendValue();
int CmdMessageAppendText();
int CmdTrayIcon();
int CmdWindowSet();
int CmdWindowHide();
int CmdWindowQuery();
int CmdVarEdit();
int CmdVarQuery();
int CmdJpegContainerShow();
int CmdJpegContainerRelease();
int CmdJpegContainerQuery();
