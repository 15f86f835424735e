// The headless control's list of GPU device states: the three words in order, anything else refused whole.
#include <gtest/gtest.h>

#include "platform/gpu_device.h"
#include "platform/headless/gpu_states.h"

namespace {

TEST(HeadlessGpuStates, TheListGivesTheStatesInOrderOrNothing)
{
    struct Case {
        const char* list;
        bool ok;
        std::vector<int> states;
    } cases[] = {
        {"ok,lost,reset", true, {GPU_DEVICE_OK, GPU_DEVICE_LOST, GPU_DEVICE_NOT_RESET}},
        {"reset", true, {GPU_DEVICE_NOT_RESET}},
        {"", true, {}},
        {"ok,Lost", false, {}},
        {"ok,,lost", false, {}},
        {"2", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        std::vector<int> states = {99};
        EXPECT_EQ(HeadlessParseGpuStates(c.list, &states), c.ok);
        if (c.ok) EXPECT_EQ(states, c.states);
        else EXPECT_EQ(states, std::vector<int>{99});
    }
}

}  // namespace
