#include "installer/installer.h"

#include <cstdio>
#include <vector>

#include "installer/markup_text.h"
#include "installer/script_messages.h"
#include "installer/setup_controller.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/window.h"

namespace {

// The start form: the "#START" background (black without one) with the three boxes shaded in the window
// colour and the caption in the menu box, presented.
void DrawStartForm(SetupController& setup)
{
    Picture& page = setup.pictures[0];
    Picture& background = setup.pictures[3];
    background.LoadPictureDefault(setup.backgroundName);  // else it stays the blank black picture
    background.BlitPictureToPicture(page, 0, 0, page.width, page.height, 0, 0);
    for (const BoxRect* box : {&setup.menuBox, &setup.paneBox, &setup.helpBox})
        page.ShadeRectangle(box->left, box->top, box->right - box->left, box->bottom - box->top, setup.windowColor);
    page.BlitPictureToSurface(setup.surface, 0, 0, page.width, page.height, 0, 0);
    const BoxRect& menu = setup.menuBox;
    TextBox box;
    box.InitTextBox(setup.surface, page, menu.left + 6, menu.top + 6, menu.right - menu.left - 6,
                    menu.bottom - menu.top - 6);
    box.SetTextBoxHanging(1);
    box.DrawTextBox(setup.caption);
    setup.surface.PresentSurface();
}

// Pumps events until the window is closed or the process is asked to end; an expose paints.
void RunWindowLoop(SetupController& setup)
{
    std::vector<PlatformEvent> events;
    for (;;) {
        events.clear();
        EventsPump(events);
        for (const PlatformEvent& ev : events) {
            if (ev.type == EVENT_QUIT || (ev.type == EVENT_CLOSE && ev.window == setup.window)) return;
            if (ev.type == EVENT_EXPOSED && ev.window == setup.window) setup.surface.PaintSurface();
        }
        if (events.empty()) ClockSleep(10);
    }
}

}  // namespace

int RunInstaller(SetupController& setup, int, char**)
{
    if (!setup.ParseInstallScript("install.ist")) {
        std::fprintf(stderr, "install: install.ist in the current folder is missing or broken\n");
        ShowInstallerError(0, "エラー",
                           "スクリプトファイルが見つからないか、壊れています\r\n"
                           "正常なインストーラスクリプトを用意して下さい");
        return 0;
    }
    int pages = setup.lastPage + 1;
    std::fprintf(stderr, "install: the installer script was read (%d page%s); its pages cannot be shown yet\n",
                 pages, pages == 1 ? "" : "s");
    WindowRegisterClass("setup_controller");
    WindowDesc desc{setup.caption, WINDOW_POS_CENTERED, WINDOW_POS_CENTERED, setup.screenWidth, setup.screenHeight,
                    WINDOW_FRAMED | WINDOW_VISIBLE, "setup_controller"};
    int window = WindowCreate(desc);
    if (window == 0) {
        std::fprintf(stderr, "install: the installer's window cannot be made\n");
        return 0;
    }
    setup.InitInstallerWindowResources(window);
    DrawStartForm(setup);
    RunWindowLoop(setup);  // the window goes with the platform at the end of the process
    return 1;
}
