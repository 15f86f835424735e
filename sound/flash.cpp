// Flash: the host is a child area of window 0 at the placement, black; no Flash player exists here, so
// the control is never made (the missing-library path of every play) and the control's answers are 0.
#include <cstring>

#include "core/errors.h"
#include "core/object_tree.h"
#include "core/window_record.h"
#include "platform/child_area.h"
#include "platform/files.h"
#include "resource/error_codes.h"
#include "script/arg_access.h"
#include "script/variables.h"
#include "sound/media_calls.h"
#include "sound/media_placement.h"
#include "sound/movie.h"

// Replaced only after the new file could be opened, so a failed play keeps the former name.
char g_flashFile[MEDIA_FILE_BYTES] = "";
MediaRect g_flashRect;
int g_flashWindow = 0;
int g_flashControl = 0;
int32_t g_flashControlCount = 0;
uint8_t g_flashActive = 0;
int32_t g_flashTotalFrames = 0;
int32_t g_flashUserValue = 0;

namespace {

constexpr int ID_FILE = 0, ID_PLAY = 1, ID_X = 2, ID_USER = 6, ID_QUERY_OUT = 9;

int FlashPlayWork()
{
    char name[MEDIA_FILE_BYTES];
    // Normalised into a local buffer, so a bad name leaves g_flashFile as it was.
    if (ArgGiven(ID_FILE) && NormaliseMediaName(ArgText(ID_FILE), name) != 0) return -1;
    const MediaDisplay display = CurrentMediaDisplay();
    ApplyRectArgs(g_flashRect, ID_X);
    if (ArgGiven(ID_FILE)) {
        ResetRectParts(g_flashRect, ID_X, display);
        // Opened only to learn that the file is there, and closed again at once.
        FileHandle check = FilesOpenRegular(name);
        if (!check) {
            ReportErrorAtLineF(ERR_FILE_MISSING, 1, name);
            return -1;
        }
        FilesClose(check);
        std::memcpy(g_flashFile, name, std::strlen(name) + 1);
        // A new file makes queries 6 to 8 answer 0 until a play sets this again.
        g_flashActive = 0;
    }
    // Without id 1 at 1 the call only stores the file and rectangle; a host already on screen is
    // not moved.
    if (!ArgGiven(ID_PLAY) || ArgInt(ID_PLAY) != 1) return 0;
    // The placement is kept apart from g_flashRect, which PlaceFlashWindow needs unscaled for
    // later sizes.
    const MediaRect at = PlayPlacement(g_flashRect, display, false);
    // A second play closes the first host: nothing else would ever destroy it.
    ReleaseFlashControl();
    DestroyFlashWindow();
    // 0 when window 0 has no record or no window; no host is made then and the message below
    // appears.
    const int owner = g_windowRecords[0] ? g_windowRecords[0]->hwnd.load() : 0;
    g_flashWindow = owner ? ChildAreaCreate(owner) : 0;
    if (!g_flashWindow) {
        ShowMessageBoxF(nullptr, "ウィンドウを生成できませんでした。");
        return 0;
    }
    ChildAreaSetRect(g_flashWindow, at.x, at.y, at.w, at.h);
    ChildAreaShow(g_flashWindow, true);
    g_flashTotalFrames = CreateFlashControl(g_flashWindow, g_flashFile);
    g_flashUserValue = ArgGiven(ID_USER) ? int32_t(ArgInt(ID_USER)) : 0;
    // Set although no control exists, so the value given as id 6 can be read back through query 7.
    g_flashActive = 1;
    return 0;
}

// Safe to repeat with no host open; g_flashRect is kept, so queries 2 to 5 still answer the last
// rectangle.
int FlashCloseWork()
{
    ReleaseFlashControl();
    DestroyFlashWindow();
    g_flashFile[0] = '\0';
    g_flashActive = 0;
    g_flashUserValue = 0;
    g_flashTotalFrames = 0;
    return 0;
}

int64_t FlashQueryValue(int id)
{
    // The rectangle is answered at any time, but 6 to 8 only while active.
    switch (id) {
    case 0: return IsFlashPlaying();
    case 1: return GetFlashVariable("orvane");
    case 2: return g_flashRect.x;
    case 3: return g_flashRect.y;
    case 4: return g_flashRect.w;
    case 5: return g_flashRect.h;
    case 6: return g_flashActive ? GetFlashCurrentFrame() : 0;
    case 7: return g_flashActive ? g_flashUserValue : 0;
    case 8: return g_flashActive ? g_flashTotalFrames : 0;
    default: return 0;
    }
}

}  // namespace

int32_t CreateFlashControl(int, const char*)
{
    // The control-hosting library does not exist here: every call takes its missing-library path.
    ShowMessageBoxF(nullptr, "ATL.DLLが見つかりませんでした。");
    return 0;
}

int32_t IsFlashPlaying() { return 0; }
int32_t GetFlashCurrentFrame() { return 0; }

int32_t GetFlashVariable(const char* name)
{
    // Without a control the answer is 0 and no message is shown.
    if (!g_flashControl) return 0;
    ShowMessageBoxF(nullptr,
                    "変数 %s が見つかりませんでした。\r\nルートの変数になっているか、また整数が格納されているか、\r\n確認してください。",
                    name);
    return 0;
}

int ReleaseFlashControl()
{
    if (g_flashControlCount > 0) {
        g_flashControlCount--;
        g_flashControl = 0;
    }
    return 0;
}

void DestroyFlashWindow()
{
    if (!g_flashWindow) return;
    ChildAreaDestroy(g_flashWindow);
    // The cleared handle makes a second destroy do nothing and stops PlaceFlashWindow from moving
    // a host that is gone.
    g_flashWindow = 0;
}

void PlaceFlashWindow(double sx, double sy)
{
    if (!g_flashWindow) return;
    // Worked from the stored rectangle and not from the area's present one, so rounding does not
    // build up over repeated resizes.
    const MediaRect at = ResizePlacement(g_flashRect, CurrentMediaDisplay(), sx, sy);
    ChildAreaSetRect(g_flashWindow, at.x, at.y, at.w, at.h);
}

int CmdFlashPlay()
{
    if (FetchCommandArgs(SLOT_FLASH_PLAY) != 0) return -1;
    // The work changes child areas of window 0, so it runs on the main thread; the arguments are
    // fetched before it starts.
    return RunMediaWorkOnMainThread(FlashPlayWork);
}

int CmdFlashClose()
{
    if (FetchCommandArgs(SLOT_FLASH_CLOSE) != 0) return -1;
    return RunMediaWorkOnMainThread(FlashCloseWork);
}

int CmdFlashQuery()
{
    if (FetchCommandArgs(SLOT_FLASH_QUERY) != 0) return -1;
    if (!ArgGiven(ID_QUERY_OUT)) return 0;
    // The lowest id given wins and the rest are ignored: with 3 and 5 given, only y is stored.
    for (int id = 0; id <= 8; id++)
        if (ArgGiven(id)) {
            SetVarElementInt(ArgVarId(ID_QUERY_OUT), ArgVarElement(ID_QUERY_OUT), FlashQueryValue(id));
            return 0;
        }
    return 0;
}
