// The installer's one program-wide object: the model read from the installer script, the page state, the
// copy list of a run, the main window and its pictures. It is several megabytes large.
#pragma once
#include <cstdint>
#include <memory>

#include "installer/regions.h"
#include "installer/setup_records.h"
#include "installer/surface.h"
#include "installer/text_buffer.h"
#include "platform/files.h"

// Values of `mode`: the parser's state while the script is read, the run mode afterwards.
enum SetupMode {
    MODE_BEFORE_START = 0,  // before "#START"; also after a reset
    MODE_HEADER = 1,
    MODE_PAGE = 2,
    MODE_MENU = 3,
    MODE_PANE = 4,
    MODE_OPTIONS = 5,
    MODE_INSTALL_BLOCK = 6,
    MODE_PARSE_FAILED = 8,
    MODE_MENU_MODE = 9,  // parse finished; the user moves through the pages
    MODE_COPY_NEXT = 10,
    MODE_COPY_DISC2 = 11,
    MODE_COPY_DISC3 = 12,
    MODE_COPY_CHUNKS = 13,
    MODE_RUN_FINISHED = 14,
    MODE_RUN_SUCCEEDED = 15,
    MODE_RUN_FAILED = 16,
};

using Colour = uint32_t;  // red in the low byte, then green, then blue

class SetupController {
public:
    int32_t isNt6 = 0, isNt5 = 0, isXp = 0;
    int32_t wide = 0, reduce = 0, presetOnly = 0;
    int32_t screenWidth = 640, screenHeight = 480;
    TextEntry texts[MAX_TEXTS];
    int32_t lastText = -1;
    int32_t installerStartPage = -1, uninstallerStartPage = -1;
    int32_t history[MAX_HISTORY] = {};
    int32_t historyDepth = 0;
    int32_t shownItem = 0;
    char installPath[PATH_SIZE] = {};  // CP932, '\' separators, ending in '\'
    char addPath[TEXT_SIZE] = {};
    int32_t paneTextSaved[MAX_PAGES] = {};
    char savedPaneTexts[MAX_PAGES][TEXT_SIZE] = {};
    int32_t lastPage = -1;
    TextBuffer tokenizer;
    int32_t defaultPreset = -1;
    FileHandle copySource;
    FileHandle copyTarget;
    InstallPage progressPage;
    int32_t lastFile = -1;
    uint32_t totalKb = 0, chunksDone = 0;
    int32_t successPage = -1, failurePage = -1;
    int32_t currentFile = 0;
    uint32_t percentDone = 0, kbDone = 0, filePercent = 0;
    int32_t recordComponentIds[MAX_PRESET_IDS] = {};
    char copyList[MAX_COPY_FILES][PATH_SIZE] = {};
    int32_t copyListIds[MAX_COPY_FILES] = {};
    char profileName[PATH_SIZE] = {};
    int32_t checkDxVersion = 0;
    int32_t readmeOptionGiven = 0;
    uint8_t gameMenu = 0;
    int window = 0;  // the platform window, 0 none
    char application[PATH_SIZE] = {}, exeFile[PATH_SIZE] = {}, infoFile[PATH_SIZE] = {};
    char readme[PATH_SIZE] = {}, setupExe[PATH_SIZE] = {};
    char saveFiles[MAX_SAVE_FILES][PATH_SIZE] = {};
    char saveFolder[PATH_SIZE] = {};
    char volumeLabels[VOLUME_LABELS][PATH_SIZE] = {};
    char caption[TEXT_SIZE] = {};
    char backgroundName[TEXT_SIZE] = {};
    InstallPage pages[MAX_PAGES];
    BoxRect menuBox, paneBox, helpBox;
    Colour windowColor = 0x646464;
    Colour cursorColor = 0x00FF00;
    char selectColor[7] = {}, menuColor[7] = {}, optitleColor[7] = {};
    char opselectColor[7] = {}, installColor[7] = {}, errorColor[7] = {};
    char token[TEXT_SIZE] = {};
    int32_t uninstalling = 0;
    int32_t mode = MODE_BEFORE_START;
    Picture pictures[4];  // [0] the composed page, [3] the "#START" background
    Surface surface;
    RegionMap regions;
    TextStyleRecord textStyle;
    int32_t hoverRegion = -1, hitCode = -1, previousHover = -1;
    int32_t inputLatch = 0;
    int32_t latchedKey = 0;
    char sourceDir[PATH_SIZE] = {};
    char filePath[PATH_SIZE] = {};
    char startDir[PATH_SIZE] = {};
    uint8_t discsNeeded = 0;
    uint8_t dxMajor = 0, dxMinor = 0;
    int32_t osIndex = 0;
    char dxSetupPaths[DX_SETUP_PATHS][PATH_SIZE] = {};

    SetupController();
    virtual ~SetupController();
    SetupController(const SetupController&) = delete;
    SetupController& operator=(const SetupController&) = delete;

    void ResetInstallerScript();
    void ClearTextTable();
    // Page n, and the page at `lastPage`; 1, or 0 for an index outside the table.
    int ClearPageAt(int n);
    int ClearPage() { return ClearPageAt(lastPage); }
    int ClearPageMenuAt(int n);
    int ClearPageMenu() { return ClearPageMenuAt(lastPage); }
    int FreePagePanesAt(int n);
    int FreePagePanes() { return FreePagePanesAt(lastPage); }
    // Frees an install block (its page is left without one) and clears the run state.
    void FreeInstallSection(std::unique_ptr<InstallBlock>& block);
    // When the main window is made: the window, the default installation folder, the surface, the
    // pictures and the region map.
    void InitInstallerWindowResources(int newWindow);

    // Reads the installer script at a logical path into the model. 1 when it was read and passed the final
    // check; 0 otherwise.
    int ParseInstallScript(const char* path);
    // The current token as a text argument: the last "#TEXT" entry with that id when it is a number,
    // else the token itself.
    void ResolveTextReference(char* dst, int dstSize);
    int CountTextEntries(int id) const;

private:
    void ClearRunState();
};

// The default installation folder in the model's form: the user's home folder as a logical path (CP932,
// '\' separators, ending in '\'). Empty when the home folder is unknown, has no CP932 form or does not fit.
void FindDefaultInstallPath(char* dst, int dstSize);
// A path of this machine as the installer shows it to the user: the native path a logical one (CP932, '\')
// names, with '/' between its names and after a folder that ends in '\', in CP932 as the pages and boxes
// draw it. The model keeps its logical form; only what is shown changes. Empty for an empty path.
std::string DisplayPath(const std::string& logical);
// The part of `rest` (a logical path below the folder) that DisplayPath of folder + rest adds to
// DisplayPath of the folder.
std::string DisplayPathBelow(const std::string& folder, const std::string& rest);
