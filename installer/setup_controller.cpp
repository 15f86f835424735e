/*
 * Sets up, clears and takes down the state that the script parser fills and a copy run uses. The
 * constructor clears the whole page table, while ResetInstallerScript goes only up to lastPage.
 * Clearing a page empties its menu and frees either its install block or its panes. Freeing an
 * install block also clears the run state, which closes the two copy files.
 */
#include "installer/setup_controller.h"

#include <cstring>

#include "installer/sjis_text.h"

SetupController::SetupController()
{
    for (Picture& picture : pictures) picture.InitPicture();
    textStyle.InitTextDefaults();
    regions.InitRegionMap();
    CopyText(selectColor, "ffff00");
    CopyText(menuColor, "ff9933");
    CopyText(optitleColor, "00ffaa");
    CopyText(opselectColor, "55ddff");
    CopyText(installColor, "ff00ff");
    CopyText(errorColor, "ff0000");
    for (int i = 0; i < MAX_PAGES; i++) ClearPageAt(i);
    ClearTextTable();
    ClearRunState();
}

SetupController::~SetupController()
{
    ResetInstallerScript();
    surface.DestroySurface();
    for (Picture& picture : pictures) picture.DestroyPicture();
    tokenizer.FreeTextBuffer();
}

// An index or id of -1 means none. Emptying the first byte of each copy list entry is enough to
// make it an empty string. As the open files are closed too, freeing an install section during a
// copy ends that copy's state.
void SetupController::ClearRunState()
{
    lastFile = -1;
    FilesClose(copySource);
    FilesClose(copyTarget);
    totalKb = 0;
    chunksDone = 0;
    currentFile = 0;
    percentDone = 0;
    kbDone = 0;
    filePercent = 0;
    successPage = -1;
    failurePage = -1;
    for (int32_t& id : recordComponentIds) id = -1;
    for (auto& entry : copyList) entry[0] = '\0';
}

void SetupController::ResetInstallerScript()
{
    sourceDir[0] = '\0';
    filePath[0] = '\0';
    uninstalling = 0;
    lastText = -1;
    installerStartPage = -1;
    uninstallerStartPage = -1;
    shownItem = -1;
    defaultPreset = -1;
    historyDepth = 0;
    std::memset(history, 0, sizeof history);
    installPath[0] = '\0';
    addPath[0] = '\0';
    std::memset(paneTextSaved, 0, sizeof paneTextSaved);
    std::memset(savedPaneTexts, 0, sizeof savedPaneTexts);
    caption[0] = '\0';
    backgroundName[0] = '\0';
    menuBox = paneBox = helpBox = BoxRect{};
    // Has to run while lastPage still holds the old count, so the index is set to -1 only
    // afterwards.
    for (int i = 0; i <= lastPage && i < MAX_PAGES; i++) ClearPageAt(i);
    lastPage = -1;
    token[0] = '\0';
    window = 0;
    mode = MODE_BEFORE_START;
    hoverRegion = hitCode = previousHover = -1;
    regions.ClearRegions();
    ClearTextTable();
    tokenizer.ResetTextBuffer();
    for (Picture& picture : pictures) picture.ReleasePicture();
}

void SetupController::ClearTextTable()
{
    for (TextEntry& entry : texts) {
        entry.id = -1;
        entry.length = 0;
        entry.text[0] = '\0';
    }
}

int SetupController::ClearPageAt(int n)
{
    if (n < 0 || n >= MAX_PAGES) return 0;
    InstallPage& page = pages[n];
    page.id = -1;
    page.kind = PAGE_PLAIN;
    page.pathValid = 1;
    page.divide = -1;
    page.title[0] = '\0';
    ClearPageMenuAt(n);
    // The parser gives a page panes or an install block, not both, so one branch is enough.
    if (page.install) FreeInstallSection(page.install);
    else FreePagePanesAt(n);
    return 1;
}

int SetupController::ClearPageMenuAt(int n)
{
    if (n < 0 || n >= MAX_PAGES) return 0;
    InstallPage& page = pages[n];
    // Limits the index to the table; for an empty menu it is -1 and the loop does not run.
    int last = page.lastItem < MAX_ITEMS ? page.lastItem : MAX_ITEMS - 1;
    for (int i = last; i >= 0; i--) page.items[i] = PageMenuItem{};
    page.lastItem = -1;
    return 1;
}

int SetupController::FreePagePanesAt(int n)
{
    if (n < 0 || n >= MAX_PAGES) return 0;
    pages[n].paneText.reset();
    pages[n].options.reset();
    return 1;
}

// Takes the owning pointer by reference, so the page itself is left with null.
void SetupController::FreeInstallSection(std::unique_ptr<InstallBlock>& block)
{
    block.reset();
    ClearRunState();
}

// Counts entries with an empty text as well, unlike ResolveTextReference, which passes over them.
int SetupController::CountTextEntries(int id) const
{
    int n = 0;
    for (int i = 0; i <= lastText && i < MAX_TEXTS; i++) {
        if (texts[i].id == id) n++;
    }
    return n;
}

void SetupController::InitInstallerWindowResources(int newWindow)
{
    // 0 keeps the window already set. This comes first because the surface and the region map
    // below are tied to it.
    if (newWindow != 0) window = newWindow;
    FindDefaultInstallPath(installPath, PATH_SIZE);
    SetCompressedPictureSwitch(1, ".cwl", ".cwd", PICTURE_SIZE_OFFSET);
    surface.CreateSurface(window, screenWidth, screenHeight);
    for (Picture& picture : pictures) picture.CreateBlankPicture(screenWidth, screenHeight);
    regions.AttachRegionMap(window);
}
