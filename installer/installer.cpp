#include "installer/installer.h"

#include <cstdio>

int RunInstaller(int, char**)
{
    std::fprintf(stderr, "install: the installer is not built yet\n");
    return 1;
}
