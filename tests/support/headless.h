// The headless platform for tests: started in the constructor, stopped in the destructor. The control
// functions (clock, events, dialogs, frames) come with it.
#pragma once
#include "platform/headless/control.h"
#include "platform/platform.h"

struct HeadlessPlatform {
    HeadlessPlatform() { PlatformInitWith(PLATFORM_HEADLESS); }
    ~HeadlessPlatform() { PlatformShutdown(); }
    HeadlessPlatform(const HeadlessPlatform&) = delete;
    HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;
};
