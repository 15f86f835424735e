#include "installer/installer.h"

#include <cstdio>

#include "installer/script_messages.h"
#include "installer/setup_controller.h"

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
    return 1;
}
