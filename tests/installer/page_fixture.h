// A parsed installer script on the headless platform with its window open, the boxes the page drawing
// hands to the text drawing, and the box functions it enters.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "installer/pages.h"
#include "installer/sjis_text.h"
#include "installer/system_calls.h"
#include "platform/files.h"
#include "platform/window.h"
#include "tests/installer/installer_test_support.h"

struct RecordedBox {
    int x, y, w, h;
    std::string text;
};

inline std::vector<RecordedBox> g_recordedBoxes;
inline std::vector<std::string> g_recordedDraws;

inline void RecordBox(int x, int y, int w, int h, const std::string& text) { g_recordedBoxes.push_back({x, y, w, h, text}); }
inline void RecordDraw(const char* function) { g_recordedDraws.push_back(function); }

struct PageWorld {
    RecordingPlatform platform;
    TempFolder folder;
    std::unique_ptr<SetupController> setup = NewSetup();
    int window = 0;

    PageWorld()
    {
        g_recordedBoxes.clear();
        g_recordedDraws.clear();
        SetPageDrawHooks(RecordBox, RecordDraw);
    }
    ~PageWorld()
    {
        SetPageDrawHooks(nullptr, nullptr);
        SetDiskQueries(nullptr, nullptr);
    }
    PageWorld(const PageWorld&) = delete;
    PageWorld& operator=(const PageWorld&) = delete;

    // Parses the script, opens the window as the program does and makes the folder the source folder.
    bool Open(std::u8string_view script)
    {
        if (ParseText(*setup, folder, script) != 1) return false;
        SetupController& s = *setup;
        WindowDesc desc{s.caption, WINDOW_POS_CENTERED, WINDOW_POS_CENTERED, s.screenWidth, s.screenHeight,
                        WINDOW_FRAMED | WINDOW_VISIBLE, "setup_controller"};
        window = WindowCreate(desc);
        s.InitInstallerWindowResources(window);
        SetMessageOwner(window, "セットアップコントローラ");
        std::string logical = FilesLogicalFromNative(folder.path);
        CopyText(s.sourceDir, logical.c_str());
        CopyText(s.startDir, logical.c_str());
        return true;
    }
    SetupController& operator*() { return *setup; }
    SetupController* operator->() { return setup.get(); }
    // The text of the first recorded box at (x, y), empty when none.
    std::string FirstBoxAt(int x, int y) const
    {
        for (const RecordedBox& box : g_recordedBoxes)
            if (box.x == x && box.y == y) return box.text;
        return {};
    }
    // The text of the last recorded box at (x, y), empty when none.
    std::string LastBoxAt(int x, int y) const
    {
        for (auto it = g_recordedBoxes.rbegin(); it != g_recordedBoxes.rend(); ++it)
            if (it->x == x && it->y == y) return it->text;
        return {};
    }
};

// The default boxes' text boxes: menu, pane text (without options), help.
constexpr int MENU_X = 22, MENU_Y = 22, PANE_X = 188, PANE_Y = 28, HELP_X = 188, HELP_Y = 368;

// Pages of the tests: 10 a menu with a three-text item and a text pane; 20 a SELECT page with the path
// marker and a PATH option; 40 options only; 50 an install block; 30 and 31 the success and failure pages.
inline constexpr char8_t PAGES_SCRIPT[] = u8R"(#START "セットアップ" "bg"
#INIT 10 11
#APPLICATION "app"
#EXEFILE "game"
#INFOFILE "game.inf"
#TEXT 1 "一つ目"
#TEXT 1 "二つ目"
#TEXT 1 "三つ目"
#TEXT 2 "別の文"
#PAGE 10 "メニュー"
#MENU
#ITEM "説明" "説明を読みます" 1
#JUMP 20 "次へ" "インストール先へ"
#RETURN "戻る" "前のページへ"
#EXIT "終了" "終了します"
#ENDMENU
#PANE
#DISP "ようこそ"
#ENDPANE
#ENDPAGE
#PAGE SELECT 20 "インストール先"
#MENU
#SELECT "フォルダ選択" "フォルダを選びます"
#EXECUTE 30 31 "インストール" "インストールを始めます"
#JUMP 40 "設定" "設定へ"
#RETURN "戻る" "前のページへ"
#ENDMENU
#PANE
#DISP "インストール先"
#DISP PATH
#DIVIDE 120
#OPTION PATH
#ENDPANE
#ENDPAGE
#PAGE 40 "設定"
#MENU
#JUMP 50 "部品" "部品へ"
#RETURN "戻る" "前のページへ"
#ENDMENU
#PANE
#DIVIDE 0
#OPTION SHORTCUT
#OPTION README
#ENDPANE
#ENDPAGE
#PAGE 50 "部品"
#MENU
#RETURN "戻る" "前のページへ"
#ENDMENU
#INSTALL "プリセット" "部品"
#PRESET "全部" "全部入れます" 0 10 11 #ENDPRESET
#PRESET "最小" "最小限です" 0 #ENDPRESET
#CUSTOM 0 "本体" "本体です" #ENDCUSTOM
#CUSTOM 10 "音声" "音声です" voice #ENDCUSTOM
#CUSTOM 11 "動画" "動画です" movie #ENDCUSTOM
#ENDINSTALL
#ENDPAGE
#PAGE SUCCESS 30 "完了"
#MENU
#EXIT "終了" "終了します"
#ENDMENU
#PANE
#DISP "完了しました"
#ENDPANE
#ENDPAGE
#PAGE FAILURE 31 "失敗"
#MENU
#EXIT "終了" "終了します"
#ENDMENU
#PANE
#DISP "失敗しました"
#ENDPANE
#ENDPAGE
#END
)";

// Shows page `id` as the current page with its regions laid out.
inline void ShowPage(SetupController& s, int id)
{
    s.historyDepth = 0;
    s.history[0] = id;
    s.regions.ClearRegions();
    RegisterEscapeRegion(s);
    DrawBackground(s, 0);
    DrawPage(s);
}
