// The installer-script parser: the main loop, the directive table and the header directives.
#include <cstdio>
#include <cstring>
#include <utility>

#include "installer/script_messages.h"
#include "installer/script_parser_internal.h"
#include "installer/sjis_text.h"
#include "installer/string_class.h"

// Takes the place of a text whose id is unknown, so a wrong reference does not fail the parse.
static const char NO_SUCH_TEXT[] = "登録内容から文字列を発見できませんでした";

// Overwrites s.token, which the handlers share. A handler that needs a word after reading the next
// argument has to copy it first, as ParseSetColor does.
const char* ReadScriptToken(SetupController& s) { return s.tokenizer.NextToken(s.token, TEXT_SIZE); }

// *value is set even when the token is no integer, so callers have to go by the result. The token
// stays in s.token, which lets ParsePageHeader and ParseInstallHeader read it again as a word.
bool ReadScriptInteger(SetupController& s, int* value)
{
    StringClass number(ReadScriptToken(s));
    *value = number.ToInt();
    return number.IsInteger();
}

// For arguments where a malformed number is not reported as such; ParseSetColor checks only the
// range afterwards.
int ReadScriptNumber(SetupController& s)
{
    StringClass number(ReadScriptToken(s));
    return number.ToInt();
}

// The two steps are tied together by s.token: the first fills it, the second reads it.
void ReadScriptText(SetupController& s, char* dst, int dstSize)
{
    ReadScriptToken(s);
    s.ResolveTextReference(dst, dstSize);
}

void ShowScriptMessage(SetupController& s, const char* caption, const char* text)
{
    ShowInstallerError(s.window, caption, text);
}

// Its result is 0 so that a handler can return the call itself and end the parse.
int FailTableFull(SetupController& s, const char* directive)
{
    ShowScriptMessage(s, directive, "登録できる数を超えています");
    return 0;
}

// Searches from the newest entry back, so of two entries with id 5 the later one wins. An entry
// with an empty text is passed over, and an older one with the same id is used if there is one.
void SetupController::ResolveTextReference(char* dst, int dstSize)
{
    if (!dst || dstSize <= 0) return;
    StringClass number(token);
    if (!number.IsInteger()) {
        CopyTextBounded(dst, size_t(dstSize), token);
        return;
    }
    int id = number.ToInt();
    // With no entries lastText is -1, the loop does not run and the substitute text is given.
    int last = lastText < MAX_TEXTS ? lastText : MAX_TEXTS - 1;
    for (int i = last; i >= 0; i--) {
        if (texts[i].id == id && texts[i].length != 0) {
            CopyTextBounded(dst, size_t(dstSize), texts[i].text);
            return;
        }
    }
    CopyTextBounded(dst, size_t(dstSize), NO_SUCH_TEXT);
}

// ---- directives accepted in every state

static int ParseStart(SetupController& s)
{
    CopyText(s.caption, ReadScriptToken(s));
    CopyText(s.backgroundName, ReadScriptToken(s));
    s.mode = MODE_HEADER;
    return 1;
}

// Fills the first free slot from 1 up; slot 0 belongs to "#VOLUMEDEMO".
static int ParseVolume(SetupController& s)
{
    // With slot 3 taken the label is not read here. The main loop meets it as the next word and
    // passes over it unless it is a directive.
    if (s.volumeLabels[3][0] != '\0') return 1;
    ReadScriptToken(s);
    for (int i = 1; i < VOLUME_LABELS; i++) {
        if (s.volumeLabels[i][0] == '\0') {
            CopyText(s.volumeLabels[i], s.token);
            break;
        }
    }
    return 1;
}

static int ParseVolumeDemo(SetupController& s)
{
    CopyText(s.volumeLabels[0], ReadScriptToken(s));
    return 1;
}

// The version is one number with the minor digit last: 81 gives major 8 and minor 1, 90 gives 9
// and 0.
static int ParseCheckDxVersion(SetupController& s)
{
    int number = ReadScriptNumber(s);
    s.checkDxVersion = 1;
    s.dxMajor = uint8_t(number / 10);
    s.dxMinor = uint8_t(number % 10);
    return 1;
}

// One handler for each path slot; the directive table fixes INDEX, so no range test is needed at
// run time.
template <int INDEX> static int ParseDxPath(SetupController& s)
{
    CopyText(s.dxSetupPaths[INDEX], ReadScriptToken(s));
    return 1;
}

// The script may end only between pages. In the header state RunFinalCheck sets the closing mode;
// an "#END" inside an open page, or before "#START", fails the parse.
static int ParseEnd(SetupController& s)
{
    if (s.mode == MODE_HEADER) RunFinalCheck(s);
    else s.mode = MODE_PARSE_FAILED;
    return 1;
}

// A pane closed without content leaves the page without pane blocks, so a later "#PANE" or
// "#INSTALL" on the same page is still accepted.
static int ParseEndPane(SetupController& s)
{
    InstallPage& page = s.pages[s.lastPage];
    if ((s.mode == MODE_PANE && !page.paneText) || (s.mode == MODE_OPTIONS && !page.options)) s.FreePagePanes();
    s.mode = MODE_PAGE;
    return 1;
}

// ---- header (state 1)

static int ParseInit(SetupController& s)
{
    int value;
    // Both ids are required, the installer's first. They are only stored here, as the pages they
    // name come later in the script.
    if (!ReadScriptInteger(s, &value)) {
        ShowScriptMessage(s, "#INIT", "インストーラの起動ページIDが不正です");
        return 0;
    }
    s.installerStartPage = value;
    if (!ReadScriptInteger(s, &value)) {
        ShowScriptMessage(s, "#INIT", "アンインストーラの起動ページIDが不正です");
        return 0;
    }
    s.uninstallerStartPage = value;
    return 1;
}

// InitInstallerWindowResources makes the surface and pictures in this size, so the directive
// counts only when it is parsed before that call.
static int ParseWide(SetupController& s)
{
    s.wide = 1;
    s.screenWidth = 800;
    s.screenHeight = 600;
    return 1;
}

// The value of the assignment, 1, is also the handler's "go on".
static int ParseReduce(SetupController& s) { return s.reduce = 1; }

static int ParsePresetOnly(SetupController& s) { return s.presetOnly = 1; }

// Named arrays because a string literal cannot be a template argument. The same array is the word
// in the directive table and the caption of the path message, so the two cannot drift apart.
static constexpr char FILEPATH[] = "#FILEPATH", APPLICATION[] = "#APPLICATION", EXEFILE[] = "#EXEFILE";
static constexpr char INFOFILE[] = "#INFOFILE", README[] = "#README", SETUPEXE[] = "#SETUPEXE";

// FIELD selects the member at compile time, which gives each path directive a plain function that
// fits the table. A path that is too long fails the parse.
template <char (SetupController::*FIELD)[PATH_SIZE], const char* WORD> static int ParsePathField(SetupController& s)
{
    return StoreScriptPath(s, WORD, s.*FIELD, ReadScriptToken(s), false);
}

static int ParseSaveFile(SetupController& s)
{
    // The name is read even if it is then dropped, so it cannot be taken for a directive. It is
    // dropped when a save folder is set or when the slots are full.
    ReadScriptToken(s);
    if (s.saveFolder[0] != '\0') return 1;
    for (auto& name : s.saveFiles)
        if (name[0] == '\0') return StoreScriptPath(s, "#SAVEFILE", name, s.token, false);
    return 1;
}

// The first folder stays; a second one is read and ignored. Once it is set, later "#SAVEFILE"
// names are ignored too.
static int ParseSaveFolder(SetupController& s)
{
    ReadScriptToken(s);
    if (s.saveFolder[0] != '\0') return 1;
    return StoreScriptPath(s, "#SAVEFOLDER", s.saveFolder, s.token, false);
}

// Appends, so "#ADDPATH a\" followed by "#ADDPATH b" gives "a\b".
static int ParseAddPath(SetupController& s)
{
    return StoreScriptPath(s, "#ADDPATH", s.addPath, ReadScriptToken(s), true);
}

static int ParseSetPos(SetupController& s)
{
    ReadScriptToken(s);
    BoxRect* box = nullptr;
    if (EqualsNoCase(s.token, "MENU")) box = &s.menuBox;
    else if (EqualsNoCase(s.token, "PANE")) box = &s.paneBox;
    else if (EqualsNoCase(s.token, "HELP")) box = &s.helpBox;
    // For an unknown box the four numbers are left unread; the main loop passes over them, as no
    // directive has such a word.
    if (!box) return 1;
    box->left = ReadScriptNumber(s);
    box->top = ReadScriptNumber(s);
    box->right = ReadScriptNumber(s);
    box->bottom = ReadScriptNumber(s);
    return 1;
}

static int ParseSetColor(SetupController& s)
{
    char word[TEXT_SIZE];
    // Copied because the three numbers that follow overwrite s.token.
    CopyText(word, ReadScriptToken(s));
    int rgb[3];
    bool outside = false;
    for (int& component : rgb) {
        component = ReadScriptNumber(s);
        // A component out of range is brought to the nearest limit and the parse goes on: 300
        // becomes 255, and one message covers all three. The limits also keep each component to
        // two hex digits, so that `hex` holds six digits and the closing zero.
        if (component < 0 || component > 255) {
            outside = true;
            component = component < 0 ? 0 : 255;
        }
    }
    if (outside) ShowScriptMessage(s, "#SETCOLOR", "色指定が不正です");
    // Red is the lowest byte here but comes first in the text: 255, 128, 0 gives 0x0080FF and
    // "ff8000". WINDOW and CURSOR take the number, the names in the table below take the text.
    Colour value = Colour(rgb[0]) | Colour(rgb[1]) << 8 | Colour(rgb[2]) << 16;
    char hex[7];
    std::snprintf(hex, sizeof hex, "%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
    struct Named {
        const char* word;
        char (SetupController::*text)[7];
    };
    static const Named NAMED[] = {
        {"SELECT", &SetupController::selectColor},   {"MENU", &SetupController::menuColor},
        {"OPTITLE", &SetupController::optitleColor}, {"OPSELECT", &SetupController::opselectColor},
        {"INSTALL", &SetupController::installColor}, {"ERROR", &SetupController::errorColor},
    };
    if (EqualsNoCase(word, "WINDOW")) s.windowColor = value;
    else if (EqualsNoCase(word, "CURSOR")) s.cursorColor = value;
    for (const Named& named : NAMED) {
        if (EqualsNoCase(word, named.word)) CopyText(s.*named.text, hex);
    }
    return 1;
}

static int ParseText(SetupController& s)
{
    if (s.lastText >= MAX_TEXTS - 1) return FailTableFull(s, "#TEXT");
    int id;
    // The id is checked before lastText is raised, so a bad one does not use up an entry.
    if (!ReadScriptInteger(s, &id)) {
        ShowScriptMessage(s, "#TEXT", "テキストIDが不正です");
        return 0;
    }
    TextEntry& entry = s.texts[++s.lastText];
    entry.id = id;
    CopyText(entry.text, ReadScriptToken(s));
    // ResolveTextReference uses the length to pass over empty texts.
    entry.length = int32_t(std::strlen(entry.text));
    return 1;
}

// ---- menu items (state 3)

template <const char* WORD> static int ParseItemOf(SetupController& s) { return ParseMenuItem(s, WORD); }
// Arrays for the same reason as the path words above. The trailing underscores are only in the C++
// names, not in the script's words.
static constexpr char ITEM[] = "#ITEM", JUMP[] = "#JUMP", RETURN_[] = "#RETURN", EXIT_[] = "#EXIT";
static constexpr char SELECT_[] = "#SELECT", GAME[] = "#GAME", EXECUTE[] = "#EXECUTE";

static int ParseEndMenu(SetupController& s)
{
    if (s.pages[s.lastPage].lastItem < 0) s.ClearPageMenu();
    s.mode = MODE_PAGE;
    return 1;
}

// ---- page (state 2)

static int ParseEndPage(SetupController& s)
{
    s.mode = MODE_HEADER;
    return 1;
}

static int ParseMenu(SetupController& s)
{
    // A page has one menu. If the first item already has a label the state stays MODE_PAGE, and
    // the items of the second menu are passed over as unknown words.
    if (s.pages[s.lastPage].items[0].label[0] == '\0') s.mode = MODE_MENU;
    return 1;
}

static int ParsePane(SetupController& s)
{
    const InstallPage& page = s.pages[s.lastPage];
    // Refused when the page already has a pane or an install block; ParseInstallHeader makes the
    // same test from its side.
    if (!page.paneText && !page.options && !page.install) s.mode = MODE_PANE;
    return 1;
}

static int ParseCustom(SetupController& s) { return ParseComponent(s, 0, 0, "#CUSTOM"); }
static int ParseCustomEx(SetupController& s) { return ParseComponent(s, 50, 1, "#CUSTOMEX"); }
static int ParseCustomEx2(SetupController& s) { return ParseComponent(s, 100, 1, "#CUSTOMEX2"); }

// ---- the table

constexpr unsigned IN(int state) { return 1u << state; }
// States 0 to 6, the bits of 0x7F. The modes from 8 up have no bit, as no directive is accepted
// there.
constexpr unsigned EVERY_STATE = IN(0) | IN(1) | IN(2) | IN(3) | IN(4) | IN(5) | IN(6);

// `states` has bit n set when the word is accepted in state n; a handler's 0 ends the parse.
struct Directive {
    const char* word;
    unsigned states;
    int (*handler)(SetupController&);
};

// A word is found only in the states given here, so the handlers rely on them: those of the page
// states use the current page without a test of their own.
static const Directive DIRECTIVES[] = {
    {"#START", EVERY_STATE, ParseStart},
    {"#VOLUME", EVERY_STATE, ParseVolume},
    {"#VOLUMEDEMO", EVERY_STATE, ParseVolumeDemo},
    {"#CHECKDXVERSION", EVERY_STATE, ParseCheckDxVersion},
    {"#OS95DXPATH", EVERY_STATE, ParseDxPath<0>},
    {"#OS98DXPATH", EVERY_STATE, ParseDxPath<1>},
    {"#OSMEDXPATH", EVERY_STATE, ParseDxPath<2>},
    {"#OS2000DXPATH", EVERY_STATE, ParseDxPath<3>},
    {"#OSXPDXPATH", EVERY_STATE, ParseDxPath<4>},
    {"#END", EVERY_STATE, ParseEnd},
    {"#ENDPANE", IN(MODE_PANE) | IN(MODE_OPTIONS), ParseEndPane},
    {"#INIT", IN(MODE_HEADER), ParseInit},
    {"#WIDE", IN(MODE_HEADER), ParseWide},
    {"#REDUCE", IN(MODE_HEADER), ParseReduce},
    {"#PRESETONLY", IN(MODE_HEADER), ParsePresetOnly},
    {FILEPATH, IN(MODE_HEADER), ParsePathField<&SetupController::filePath, FILEPATH>},
    {APPLICATION, IN(MODE_HEADER), ParsePathField<&SetupController::application, APPLICATION>},
    {EXEFILE, IN(MODE_HEADER), ParsePathField<&SetupController::exeFile, EXEFILE>},
    {INFOFILE, IN(MODE_HEADER), ParsePathField<&SetupController::infoFile, INFOFILE>},
    {README, IN(MODE_HEADER), ParsePathField<&SetupController::readme, README>},
    {SETUPEXE, IN(MODE_HEADER), ParsePathField<&SetupController::setupExe, SETUPEXE>},
    {"#SAVEFILE", IN(MODE_HEADER), ParseSaveFile},
    {"#SAVEFOLDER", IN(MODE_HEADER), ParseSaveFolder},
    {"#ADDPATH", IN(MODE_HEADER), ParseAddPath},
    {"#SETPOS", IN(MODE_HEADER), ParseSetPos},
    {"#SETCOLOR", IN(MODE_HEADER), ParseSetColor},
    {"#TEXT", IN(MODE_HEADER), ParseText},
    {"#PAGE", IN(MODE_HEADER), ParsePageHeader},
    {"#ENDPAGE", IN(MODE_PAGE), ParseEndPage},
    {"#MENU", IN(MODE_PAGE), ParseMenu},
    {"#PANE", IN(MODE_PAGE), ParsePane},
    {"#INSTALL", IN(MODE_PAGE), ParseInstallHeader},
    {ITEM, IN(MODE_MENU), ParseItemOf<ITEM>},
    {JUMP, IN(MODE_MENU), ParseItemOf<JUMP>},
    {RETURN_, IN(MODE_MENU), ParseItemOf<RETURN_>},
    {EXIT_, IN(MODE_MENU), ParseItemOf<EXIT_>},
    {SELECT_, IN(MODE_MENU), ParseItemOf<SELECT_>},
    {GAME, IN(MODE_MENU), ParseItemOf<GAME>},
    {EXECUTE, IN(MODE_MENU), ParseItemOf<EXECUTE>},
    {"#ENDMENU", IN(MODE_MENU), ParseEndMenu},
    {"#DISP", IN(MODE_PANE), ParseDisp},
    {"#DIVIDE", IN(MODE_PANE), ParseDivide},
    {"#OPTION", IN(MODE_OPTIONS), ParseOption},
    {"#PRESET", IN(MODE_INSTALL_BLOCK), ParsePreset},
    {"#CUSTOM", IN(MODE_INSTALL_BLOCK), ParseCustom},
    {"#CUSTOMEX", IN(MODE_INSTALL_BLOCK), ParseCustomEx},
    {"#CUSTOMEX2", IN(MODE_INSTALL_BLOCK), ParseCustomEx2},
    {"#ENDINSTALL", IN(MODE_INSTALL_BLOCK), FinishInstallBlock},
};

// Null means that the main loop drops the word and reads the next one. Unknown words, and known
// ones in the wrong state, are passed over this way without a message.
static const Directive* FindDirective(const SetupController& s)
{
    int state = s.mode;
    // Tested before IN shifts by the state, which keeps the shift within the bits in use.
    if (state < 0 || state > MODE_INSTALL_BLOCK) return nullptr;
    // Inside a page there is always a current page.
    if (state >= MODE_PAGE && (s.lastPage < 0 || s.lastPage >= MAX_PAGES)) return nullptr;
    // ParsePreset, ParseComponent and FinishInstallBlock use the block without a null test.
    if (state == MODE_INSTALL_BLOCK && !s.pages[s.lastPage].install) return nullptr;
    const char* word = s.token;
    for (const Directive& d : DIRECTIVES) {
        if ((d.states & IN(state)) && EqualsNoCase(word, d.word)) return &d;
    }
    return nullptr;
}

// Starts from the mode it finds, so a second script needs ResetInstallerScript before it.
int SetupController::ParseInstallScript(const char* path)
{
    if (!path) return 0;
    // Loaded aside first, so that a script that cannot be read leaves the tokenizer as it was.
    TextBuffer loaded;
    if (!loaded.LoadTextFile(path)) return 0;
    // The three fields belong together and have to be exchanged as a set; the reading position
    // then starts again at the top of the new text.
    std::swap(tokenizer.owns, loaded.owns);
    std::swap(tokenizer.data, loaded.data);
    std::swap(tokenizer.size, loaded.size);
    tokenizer.pos = 0;
    tokenizer.atEnd = 0;
    tokenizer.line = 1;

    while (mode != MODE_PARSE_FAILED && mode != MODE_MENU_MODE) {
        ReadScriptToken(*this);
        // A token read together with the end of the text is handled before the end counts.
        const Directive* directive = FindDirective(*this);
        // A handler's 0 returns at once and leaves what was read so far in the model; only the way
        // through MODE_PARSE_FAILED clears it.
        if (directive && !directive->handler(*this)) return 0;
        // Reaching the end of the text without a successful "#END" is a failure. After one the
        // mode is MODE_MENU_MODE, and what follows in the text no longer counts.
        if (mode != MODE_MENU_MODE && tokenizer.IsAtEnd()) mode = MODE_PARSE_FAILED;
    }
    if (mode == MODE_PARSE_FAILED) {
        ResetInstallerScript();
        return 0;
    }
    return 1;
}
