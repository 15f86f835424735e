/*
 * Feeds scripted mouse and key input to a region map and checks the code it answers along with its
 * keyboard cursor and mouse region. Most of the checks are rows of a table, each with regions to
 * define, inputs to send in order and sometimes a change to the map. Every row gets a fresh map,
 * so state carries over from one input to the next but not between rows. The remaining tests cover
 * rectangles, clearing, and polling, where the map reads the pointer from the platform itself.
 */
#include <gtest/gtest.h>

#include <vector>

#include "installer/regions.h"
#include "tests/installer/installer_test_support.h"

namespace {

// KEY marks an input that carries a key code. The button bits add thousands to the region's id in
// the answer: region 17 gives 17 for a hover, 1017 with LEFT and 5017 with RIGHT, and RIGHT wins
// when both are set.
constexpr int KEY = 0x100, LEFT = 0x01, RIGHT = 0x10;
constexpr int K_ENTER = 0x0D, K_SPACE = 0x20, K_ESC = 0x1B, K_LEFT = 0x25, K_UP = 0x26, K_RIGHT = 0x27, K_DOWN = 0x28;

// The last four fields are ids of the regions an arrow key moves to, with -1 for none; in these
// tables a key of -1 goes with regions that have no shortcut.
struct Region {
    int id, x, y, w, h, mask, key, left, right, up, down;
};
// The first row is what goes into HitTestRegions, the second what must come out: the answer, then
// the two cursors as they stand after the call.
struct Input {
    int flags, key, x, y;
    int code, keyCursor, mouseRegion;
};
enum Action { NONE = 0, REMOVE_17 = 1, DISABLE = 2, NOT_ATTACHED = 3, SPACE_AS_ENTER = 4 };
struct Case {
    const char* what;
    std::vector<Region> regions;
    std::vector<Input> inputs;
    Action action = NONE;
};

// Three menu items 15, 16, 17 stacked, wrapping up and down; 17 reaches region 45 on the right.
const std::vector<Region> MENU = {
    {15, 10, 10, 100, 20, 1, -1, -1, -1, 17, 16},
    {16, 10, 30, 100, 20, 1, -1, -1, -1, 15, 17},
    {17, 10, 50, 100, 20, 1, -1, -1, 45, 16, 15},
};
// The base comes by value, so adding regions leaves the shared menu unchanged.
std::vector<Region> With(std::vector<Region> base, std::vector<Region> more)
{
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

// With neither cursor set, the first arrow only lands on the lowest region: Down gives 15 and the
// next Down follows its neighbour to 16. With the mouse over 16, the first Down starts from there
// and gives 17 at once. Key inputs leave the mouse region alone even when their coordinates lie
// elsewhere, as in the Escape row, where the pointer is given at 300, 300 and the mouse region
// stays 15.
const std::vector<Case> CASES = {
    {"hover, left and right clicks", MENU,
     {{0, 0, 20, 55, 17, -1, 17}, {0, 0, 30, 60, 17, -1, 17}, {LEFT, 0, 30, 60, 1017, -1, 17},
      {RIGHT, 0, 30, 60, 5017, -1, 17}, {LEFT | RIGHT, 0, 30, 60, 5017, -1, 17}}},
    {"other button bits", MENU,
     {{0x02, 0, 20, 55, 2017, -1, 17}, {0x04, 0, 20, 55, 3017, -1, 17}, {0x20, 0, 20, 55, 6017, -1, 17},
      {0x40, 0, 20, 55, 7017, -1, 17}}},
    {"the first arrow takes the lowest region", MENU,
     {{KEY, K_DOWN, 500, 500, 15, 15, -1}, {KEY, K_DOWN, 500, 500, 16, 16, -1}, {KEY, K_UP, 500, 500, 15, 15, -1},
      {KEY, K_UP, 500, 500, 17, 17, -1}, {KEY, K_ENTER, 500, 500, 1017, 17, -1}}},
    {"the mouse's region is taken and moved from at once", MENU,
     {{0, 0, 20, 35, 16, -1, 16}, {KEY, K_DOWN, 20, 35, 17, 17, 16}}},
    {"no neighbour leaves the cursor", MENU,
     {{KEY, K_LEFT, 500, 500, 15, 15, -1}, {KEY, K_LEFT, 500, 500, 15, 15, -1}}},
    {"an arrow only onto a defined region", MENU,
     {{KEY, K_UP, 500, 500, 15, 15, -1}, {KEY, K_UP, 500, 500, 17, 17, -1}, {KEY, K_RIGHT, 500, 500, 17, 17, -1},
      {KEY, K_ENTER, 500, 500, 1017, 17, -1}}},
    {"an arrow with no region of the group", {{3, 0, 0, 10, 10, 2, -1, -1, -1, -1, -1}},
     {{KEY, K_DOWN, 500, 500, -1, -1, -1}}},
    {"Enter without cursors", MENU, {{KEY, K_ENTER, 500, 500, -1, -1, -1}}},
    {"Enter over a region", MENU, {{0, 0, 20, 15, 15, -1, 15}, {KEY, K_ENTER, 20, 15, 1015, 15, 15}}},
    {"Escape shortcut", With(MENU, {{91, 0, 0, 0, 0, 1, K_ESC, -1, -1, -1, -1}}),
     {{0, 0, 20, 15, 15, -1, 15}, {KEY, K_ESC, 300, 300, 1091, 15, 15}}},
    {"a key on a region with neighbours takes the cursor",
     With(MENU, {{30, 200, 0, 10, 10, 1, 'Y', 15, -1, -1, -1}}),
     {{KEY, 'Y', 500, 500, 1030, 30, -1}, {KEY, K_LEFT, 500, 500, 15, 15, -1}}},
    {"space is an ordinary key", With(MENU, {{40, 200, 0, 10, 10, 1, K_SPACE, -1, -1, -1, -1}}),
     {{KEY, K_DOWN, 500, 500, 15, 15, -1}, {KEY, K_SPACE, 500, 500, 1040, 15, -1}}},
    {"space as Enter", MENU, {{KEY, K_DOWN, 500, 500, 15, 15, -1}, {KEY, K_SPACE, 500, 500, 1015, 15, -1}},
     SPACE_AS_ENTER},
    {"moving onto another region drops the cursor", MENU,
     {{KEY, K_DOWN, 500, 500, 15, 15, -1}, {0, 0, 20, 55, 17, -1, 17}, {0, 0, 20, 35, 16, -1, 16},
      {0, 0, 500, 500, -1, -1, -1}}},
    {"removing the region under both cursors", MENU,
     {{0, 0, 20, 55, 17, -1, 17}, {KEY, K_ENTER, 20, 55, 1017, 17, 17}}, REMOVE_17},
    {"a disabled map", MENU, {{LEFT, 0, 20, 55, -1, -1, -1}}, DISABLE},
    {"an unattached map", MENU, {{LEFT, 0, 20, 55, -1, -1, -1}}, NOT_ATTACHED},
    {"ids outside 0 to 99 change nothing",
     {{100, 0, 0, 50, 50, 1, -1, -1, -1, -1, -1}, {-1, 0, 0, 50, 50, 1, -1, -1, -1, -1, -1}},
     {{LEFT, 0, 5, 5, -1, -1, -1}}},
    {"neighbours outside -1 to 99 are none", {{5, 0, 0, 10, 10, 1, -1, 150, -7, 100, 99}},
     {{KEY, K_LEFT, 500, 500, 5, 5, -1}, {KEY, K_RIGHT, 500, 500, 5, 5, -1}, {KEY, K_UP, 500, 500, 5, 5, -1}}},
};

TEST(Regions, InputSequences)
{
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        RegionMap map;
        map.InitRegionMap();
        // The map is only attached to a number here; HitTestRegions gets its coordinates as
        // arguments, so no window has to be open.
        if (c.action != NOT_ATTACHED) map.AttachRegionMap(1);
        if (c.action == DISABLE) map.enabled = 0;
        if (c.action == SPACE_AS_ENTER) map.spaceAsEnter = 1;
        // An id from 0 to MAX_REGIONS - 1 answers 1; others, such as 100 and -1, answer 0 and
        // define nothing.
        for (const Region& r : c.regions)
            EXPECT_EQ(map.SetRegion(r.id, r.x, r.y, r.w, r.h, r.mask, r.key, r.left, r.right, r.up, r.down),
                      r.id >= 0 && r.id < MAX_REGIONS ? 1 : 0);
        for (size_t i = 0; i < c.inputs.size(); i++) {
            const Input& in = c.inputs[i];
            SCOPED_TRACE(i);
            // Input 0 has put the mouse over 17. Removing that region must clear the mouse region
            // too, or the Enter that follows would answer for a region that is gone.
            if (c.action == REMOVE_17 && i == 1) {
                map.RemoveRegion(17);
                EXPECT_EQ(map.mouseRegion, -1);
                EXPECT_EQ(map.HitTestRegions(KEY, K_ENTER, 500, 500), -1);
                continue;
            }
            EXPECT_EQ(map.HitTestRegions(in.flags, in.key, in.x, in.y), in.code);
            EXPECT_EQ(map.keyCursor, in.keyCursor);
            EXPECT_EQ(map.mouseRegion, in.mouseRegion);
        }
    }
}

TEST(Regions, RectsAndClearing)
{
    RegionMap map;
    map.InitRegionMap();
    map.AttachRegionMap(1);
    map.SetRegion(7, 3, 4, 5, 6, 1, -1, -1, -1, -1, -1);
    int x, y, w, h;
    map.GetRegionRect(7, &x, &y, &w, &h);
    EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{3, 4, 5, 6}));
    // An undefined id and ids on either side of the range all fill the four values with -1.
    for (int id : {8, -1, 100}) {
        map.GetRegionRect(id, &x, &y, &w, &h);
        EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{-1, -1, -1, -1}));
    }
    // The hit before clearing shows that the point lies inside the region, so the -1 afterwards
    // comes from the clearing.
    EXPECT_EQ(map.HitTestRegions(0, 0, 4, 5), 7);
    map.ClearRegions();
    EXPECT_EQ(map.HitTestRegions(LEFT, 0, 4, 5), -1);
    map.GetRegionRect(7, &x, &y, &w, &h);
    EXPECT_EQ(x, -1);
}

// The pointer on the virtual screen less the client area's origin: inside the window and left of it.
TEST(Regions, PollReadsThePointerInClientCoordinates)
{
    RecordingPlatform platform;
    WindowDesc desc{"w", 100, 50, 200, 100, WINDOW_FRAMED | WINDOW_VISIBLE};
    int window = WindowCreate(desc);
    ASSERT_NE(window, 0);
    int ox = 0, oy = 0;
    // The frame sets the client area apart from the window's own position, so the origin is asked
    // for and not taken from the description.
    ASSERT_EQ(WindowGetClientOrigin(window, &ox, &oy), 0);
    RegionMap map;
    map.InitRegionMap();
    map.AttachRegionMap(window);
    map.SetRegion(1, 10, 10, 20, 20, 1, -1, -1, -1, -1, -1);
    // Spans x from -50 to -10, left of the client area, so it can be hit only if negative client
    // coordinates keep their sign.
    map.SetRegion(2, -50, 0, 40, 100, 1, -1, -1, -1, -1, -1);
    HeadlessSetCursorPosition(ox + 15, oy + 12);
    // Only buttons and key are passed. The pointer, 15, 12 in client coordinates, lies in region
    // 1, and the left button makes the answer 1001.
    EXPECT_EQ(map.PollRegions(LEFT, 0), 1001);
    EXPECT_EQ(map.lastX, 15);
    HeadlessSetCursorPosition(ox - 30, oy + 5);
    EXPECT_EQ(map.PollRegions(0, 0), 2);
    EXPECT_EQ(map.lastX, -30);
}

}  // namespace
