// The page interface driven in this process as the program's loop drives it: the start page, then one
// input per step, with the frame presented after each. The real program's run on the same folder and the
// same input presents the same frames at the same present numbers.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "installer/page_actions.h"
#include "tests/installer/page_fixture.h"
#include "tests/support/installer_picture_writer.h"

struct InterfaceStep {
    enum Kind { KEY, MOVE, CLICK } kind;
    int a, b;  // the key, or a client point
    const char* folder;  // the chooser's answer the step asks for (a name below the test folder), or null
};

struct InterfaceFrame {
    int presentCount;
    std::vector<uint8_t> pixels;  // B, G, R, X rows of 640 x 480
};

// Down onto the first item, the pointer onto the third, a click on the JUMP to the SELECT page, a click on
// its SELECT item answered with the folder "target".
inline const std::vector<InterfaceStep> INTERFACE_STEPS = {
    {InterfaceStep::KEY, 0x28, 0, nullptr},
    {InterfaceStep::MOVE, 30, 90, nullptr},
    {InterfaceStep::CLICK, 30, 70, nullptr},
    {InterfaceStep::CLICK, 30, 50, "target"},
};

// The test folder: the script, a 640 x 480 ".cwl" background "bg", "install.bmp" and the folder "target".
inline void WriteInterfaceFolder(const TempFolder& folder)
{
    folder.WriteScript(PAGES_SCRIPT);
    folder.WriteRaw("bg.cwl", BuildLzExpand(BuildCwd(640, 480, PatternPixels(640, 480, 7))));
    folder.WriteRaw("install.bmp", "");  // the sign that the medium is here
    std::filesystem::create_directory(folder.path + "target");
}

inline InterfaceFrame FrameOf(int window)
{
    HeadlessFrame frame = HeadlessLastFrame(window);
    return {frame.presentCount, frame.pixels};
}

// Runs the steps on a world whose folder WriteInterfaceFolder filled; the frames after the start page and
// after each step.
inline std::vector<InterfaceFrame> RunInterfaceSteps(PageWorld& world)
{
    std::vector<InterfaceFrame> frames;
    SetupController& s = *world;
    if (!world.Open(PAGES_SCRIPT)) return frames;
    LoadBackgroundPicture(s);
    if (!EnterStartPage(s)) return frames;
    s.surface.PresentSurface();
    frames.push_back(FrameOf(world.window));
    for (const InterfaceStep& step : INTERFACE_STEPS) {
        if (step.folder) HeadlessQueueFolderAnswer(world.folder.path + step.folder);
        int ox = 0, oy = 0;
        WindowGetClientOrigin(world.window, &ox, &oy);
        if (step.kind == InterfaceStep::KEY) {
            s.inputLatch = 256;
            s.latchedKey = step.a;
        } else {
            HeadlessSetCursorPosition(ox + step.a, oy + step.b);
            if (step.kind == InterfaceStep::CLICK) s.inputLatch = 1;
        }
        ProcessMenuInput(s);
        frames.push_back(FrameOf(world.window));
    }
    return frames;
}
