// The installer-script parser: pages, menus, panes, options and install blocks.
#include <cstring>
#include <new>

#include "installer/pages.h"
#include "installer/script_parser_internal.h"
#include "installer/sjis_text.h"
#include "installer/string_class.h"

// Put in as the item's text when a text id has no "#TEXT" entry, so the gap shows on the page and
// the parse goes on.
static const char NO_SUCH_TEXT[] = "登録内容から文字列を発見できませんでした";

// Needs lastPage to be a valid index and does not test it. ParsePageHeader raises it before its
// first use, and FindDirective finds no directive for the page states while it lies outside the
// table.
static InstallPage& CurrentPage(SetupController& s) { return s.pages[s.lastPage]; }

// Takes "#PAGE 3 title" as well as "#PAGE SUCCESS 3 title". A first argument that is no integer is
// still in s.token, so it is read there as the kind word, and the id comes from the next token.
int ParsePageHeader(SetupController& s)
{
    // Settles addPath before an option of this page can quote it: a default when no "#ADDPATH"
    // came, then a closing '\'. "abc" becomes "abc\", and an "#ADDPATH" after this page is
    // appended behind that.
    if (s.addPath[0] == '\0') CopyText(s.addPath, "tallowfen\\games");
    if (!EndsWithChar(s.addPath, '\\')) AppendTextTo(s.addPath, "\\");
    // lastPage is -1 before the first page, so pages take the indexes 0 to MAX_PAGES - 1. The test
    // stands before the increment to keep the index inside the table.
    if (s.lastPage >= MAX_PAGES - 1) return FailTableFull(s, "#PAGE");
    s.lastPage++;
    InstallPage& page = CurrentPage(s);
    int id;
    if (!ReadScriptInteger(s, &id)) {
        struct Kind {
            const char* word;
            int kind;
        };
        static const Kind KINDS[] = {{"SELECT", PAGE_SELECT}, {"SUCCESS", PAGE_SUCCESS}, {"FAILURE", PAGE_FAILURE}};
        if (EqualsNoCase(s.token, "INSTALL") || EqualsNoCase(s.token, "UNINSTALL")) {
            ShowScriptMessage(s, "#PAGE", "インストール・アンインストールのページ指定には対応していません");
            return 0;
        }
        // A word that is not in KINDS leaves the page plain, without a message.
        page.kind = PAGE_PLAIN;
        for (const Kind& kind : KINDS) {
            if (EqualsNoCase(s.token, kind.word)) page.kind = kind.kind;
        }
        if (!ReadScriptInteger(s, &id)) {
            ShowScriptMessage(s, "#PAGE", "ページIDが不正です");
            return 0;
        }
    }
    page.id = id;
    CopyText(page.title, ReadScriptToken(s));
    page.divide = -1;
    if (page.install) s.FreeInstallSection(page.install);
    s.mode = MODE_PAGE;
    return 1;
}

// Label (raw) and help (a text argument) of an item.
static void ReadLabelAndHelp(SetupController& s, PageMenuItem& item)
{
    CopyText(item.label, ReadScriptToken(s));
    ReadScriptText(s, item.help, TEXT_SIZE);
}

// The third argument is a text or a text id. An id is kept as a number with the count of its
// entries: after three "#TEXT" entries with id 12, "12" gives textId 12 and textCount 3. Entries
// that come later in the script are not counted.
static void ReadItemText(SetupController& s, PageMenuItem& item)
{
    StringClass third(ReadScriptToken(s));
    if (!third.IsInteger()) {
        CopyText(item.text, s.token);
        return;
    }
    int id = third.ToInt();
    item.textCount = s.CountTextEntries(id);
    if (item.textCount == 0) {
        item.textId = -1;
        CopyText(item.text, NO_SUCH_TEXT);
    } else {
        item.textId = id;
    }
}

// One item of the menu; a failed item is taken back.
int ParseMenuItem(SetupController& s, const char* directive)
{
    InstallPage& page = CurrentPage(s);
    if (page.lastItem >= MAX_ITEMS - 1) return FailTableFull(s, directive);
    PageMenuItem& item = page.items[++page.lastItem];
    // Clears the slot first, as each branch below fills only some of the fields.
    item = PageMenuItem{};
    struct Fixed {
        const char* word;
        int action;
    };
    static const Fixed FIXED[] = {
        {"#RETURN", ACTION_RETURN}, {"#EXIT", ACTION_EXIT}, {"#SELECT", ACTION_SELECT}, {"#GAME", ACTION_GAME}};
    for (const Fixed& fixed : FIXED) {
        // `directive` is the constant from the directive table and not the script's token, so an
        // exact compare is enough even when the script writes "#Return".
        if (std::strcmp(directive, fixed.word) == 0) {
            item.action = fixed.action;
            ReadLabelAndHelp(s, item);
            return 1;
        }
    }
    if (std::strcmp(directive, "#ITEM") == 0) {
        ReadLabelAndHelp(s, item);
        ReadItemText(s, item);
        return 1;
    }
    int id;
    if (std::strcmp(directive, "#JUMP") == 0) {
        if (ReadScriptInteger(s, &id) && id >= 0) {
            item.action = id;
            ReadLabelAndHelp(s, item);
        }
        return 1;
    }
    // "#EXECUTE": success page, failure page, label, help.
    const char* failure = nullptr;
    int failureId = -1;
    // The failure id is read only after a good success id, so the message names the first bad
    // argument.
    if (!ReadScriptInteger(s, &id)) failure = "成功時ジャンプページIDが不正です";
    else if (!ReadScriptInteger(s, &failureId)) failure = "失敗時ジャンプページIDが不正です";
    if (failure) {
        ShowScriptMessage(s, "#INSTALL", failure);
        item = PageMenuItem{};
        page.lastItem--;
        return 0;
    }
    item.action = id;
    item.failurePage = failureId;
    ReadLabelAndHelp(s, item);
    return 1;
}

// "PATH" is not resolved here: the marker "#DISPLAYPATH" goes into the pane text in its place.
// Another argument is a text, or the id of one.
int ParseDisp(SetupController& s)
{
    InstallPage& page = CurrentPage(s);
    if (!AllocPaneBlock(page.paneText)) return 0;
    ReadScriptToken(s);
    if (EqualsNoCase(s.token, "PATH")) {
        AppendTextTo(page.paneText->text, "#DISPLAYPATH");
        return 1;
    }
    // Resolved into a buffer of its own because ResolveTextReference overwrites its target, while
    // this text has to be added behind what the pane already holds.
    char text[TEXT_SIZE];
    s.ResolveTextReference(text, TEXT_SIZE);
    AppendTextTo(page.paneText->text, text);
    return 1;
}

int ParseDivide(SetupController& s)
{
    int rows;
    if (!ReadScriptInteger(s, &rows)) {
        ShowScriptMessage(s, "#DIVIDE", "分割ピクセル数が不正です");
        return 0;
    }
    // A negative number changes nothing: the page keeps divide -1 and the parser stays in the pane
    // state, where "#OPTION" is not accepted.
    if (rows < 0) return 1;
    InstallPage& page = CurrentPage(s);
    page.divide = rows;
    s.mode = MODE_OPTIONS;
    // Options are needed from 0 rows up, the pane text only above 0: "#DIVIDE 0" makes a pane of
    // options alone, "#DIVIDE 120" makes sure of both blocks.
    if (!AllocPaneBlock(page.options)) return 0;
    if (rows > 0 && !AllocPaneBlock(page.paneText)) return 0;
    return 1;
}

// The preset contents of one "#OPTION" word. A null text means that the line is built from
// addPath, while "" is a real, empty text.
struct OptionForm {
    const char* word;
    int kind;
    int value;
    const char* text;
    const char* yesLabel;
    const char* noLabel;
};

// Words are compared exactly, so "readme" does not match. The wide blanks in the "README" yes
// label bring it to the four characters of its no label.
static const OptionForm OPTION_FORMS[] = {
    {"PATH", OPTION_PATH, 1, nullptr, "追加する", "追加しない"},
    {"PATHSILENT", OPTION_PATHSILENT, 1, "", "", ""},
    {"SHORTCUT", OPTION_SHORTCUT, 1, "●デスクトップにショートカットを作ります", "作成する", "作成しない"},
    {"SAVEDATA", OPTION_SAVEDATA, 0, "●以前のセーブデータを削除します", "削除する", "削除しない"},
    {"CG", OPTION_CG, 0, "●セーブしたCGを削除します", "削除する", "削除しない"},
    {"README", OPTION_README, 1, "●説明ファイルを開きます", "開く　　", "開かない"},
    {"EXECUTE", OPTION_EXECUTE, 0, "●ゲームを起動します", "起動する", "起動しない"},
    {"MATERIAL", OPTION_MATERIAL, 0, "●素材を削除します", "削除する", "削除しない"},
};

// "●パスに「" + the sub-path without its closing '\' + "」を追加します".
static void BuildPathOptionText(const SetupController& s, PaneOption& option)
{
    // Works on a copy, since addPath itself has to keep its closing '\'.
    char path[TEXT_SIZE];
    CopyText(path, s.addPath);
    if (EndsWithChar(path, '\\')) path[std::strlen(path) - 1] = '\0';
    CopyText(option.text, "●パスに「");
    AppendTextTo(option.text, path);
    AppendTextTo(option.text, "」を追加します");
}

int ParseOption(SetupController& s)
{
    // Read before the block is tested, so that the argument is used up even when there is nothing
    // to store it in.
    ReadScriptToken(s);
    PaneBlock* block = CurrentPage(s).options.get();
    if (!block) return 1;
    if (block->lastOption >= MAX_OPTIONS - 1) return FailTableFull(s, "#OPTION");
    PaneOption& option = block->options[++block->lastOption];
    option = PaneOption{};
    for (const OptionForm& form : OPTION_FORMS) {
        if (std::strcmp(s.token, form.word) != 0) continue;
        option.kind = form.kind;
        option.value = form.value;
        // The path text is fixed at this moment; an "#ADDPATH" on a later line does not change it.
        if (form.text) CopyText(option.text, form.text);
        else BuildPathOptionText(s, option);
        CopyText(option.yesLabel, form.yesLabel);
        CopyText(option.noLabel, form.noLabel);
        if (form.kind == OPTION_README) s.readmeOptionGiven = 1;
        break;
    }
    return 1;
}

// A page has either panes or one install block. When something is there already the state stays
// MODE_PAGE, so the "#PRESET" and "#CUSTOM" lines that follow match no directive and are passed
// over.
int ParseInstallHeader(SetupController& s)
{
    InstallPage& page = CurrentPage(s);
    if (page.paneText || page.options || page.install) return 1;
    page.install.reset(new (std::nothrow) InstallBlock);
    if (!page.install) return 0;
    InstallBlock& block = *page.install;
    int n;
    // The leading number is optional and counts from 1: "3" selects preset index 2, and 0 or less
    // selects index 0. Without it the token just read is already the title, so no further token is
    // taken before the copy below.
    if (ReadScriptInteger(s, &n)) {
        s.defaultPreset = n > 0 ? n - 1 : 0;
        ReadScriptToken(s);
    } else {
        s.defaultPreset = 0;
    }
    CopyText(block.title, s.token);
    CopyText(block.text, ReadScriptToken(s));
    s.mode = MODE_INSTALL_BLOCK;
    return 1;
}

int ParsePreset(SetupController& s)
{
    InstallBlock& block = *CurrentPage(s).install;
    if (block.lastPreset >= MAX_PRESETS - 1) return FailTableFull(s, "#PRESET");
    Preset& preset = block.presets[++block.lastPreset];
    CopyText(preset.name, ReadScriptToken(s));
    ReadScriptText(s, preset.help, TEXT_SIZE);
    // Ids run up to "#ENDPRESET"; another word fails the parse. When all MAX_PRESET_IDS slots are
    // filled the closing word is left unread, and the main loop then passes over it as an unknown
    // word.
    for (int k = 0; k < MAX_PRESET_IDS; k++) {
        int id;
        if (ReadScriptInteger(s, &id)) {
            preset.ids[k] = id;
            continue;
        }
        if (std::strcmp(s.token, "#ENDPRESET") != 0) return 0;
        // A preset without ids gets the single id 0.
        if (k == 0) preset.ids[0] = 0;
        break;
    }
    return 1;
}

// Script ids are small numbers; one past the int range wraps as the processor's addition does.
static int32_t AddWrapping(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

// The offset keeps the ids of the three directives apart: id 7 is stored as 7 by "#CUSTOM", 57 by
// "#CUSTOMEX" and 107 by "#CUSTOMEX2". Only the last two pass withSize and have a size after the
// id.
int ParseComponent(SetupController& s, int idOffset, int withSize, const char* directive)
{
    InstallBlock& block = *CurrentPage(s).install;
    if (block.lastComponent >= MAX_COMPONENTS - 1) return FailTableFull(s, directive);
    Component& component = block.components[++block.lastComponent];
    int id;
    if (!ReadScriptInteger(s, &id)) return 0;
    component.id = AddWrapping(id, idOffset);
    if (withSize) {
        int size;
        if (!ReadScriptInteger(s, &size)) return 0;
        component.byteSize = size;
    }
    CopyText(component.name, ReadScriptToken(s));
    ReadScriptText(s, component.help, TEXT_SIZE);
    // The subfolder is optional: "#ENDCUSTOM" in its place means none. After a subfolder one more
    // token is taken as the closing word, without a look at what it is.
    ReadScriptToken(s);
    if (EqualsNoCase(s.token, "#ENDCUSTOM")) {
        component.subfolder[0] = '\0';
        return 1;
    }
    if (!StoreScriptPath(s, directive, component.subfolder, s.token, false)) return 0;
    ReadScriptToken(s);
    return 1;
}

int FinishInstallBlock(SetupController& s)
{
    InstallPage& page = CurrentPage(s);
    const InstallBlock& block = *page.install;
    bool complete = block.title[0] && block.text[0] && block.presets[0].name[0] && block.presets[0].help[0] &&
                    block.components[0].name[0] && block.components[0].help[0];
    // A block without title, text, or a first preset and component with name and help is dropped,
    // and the parse goes on with a page that has no install block.
    if (!complete) s.FreeInstallSection(page.install);
    s.mode = MODE_PAGE;
    return 1;
}
