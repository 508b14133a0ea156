// Where each received data frame goes.
#include "can/rx_routing.h"

#include <gtest/gtest.h>

namespace {

// Builds a message group with only the id and data length set; every other field keeps its
// default.
MdfGroup Group(uint16_t id, uint8_t dlc)
{
    MdfGroup group;
    group.canId = id;
    group.dlc = dlc;
    return group;
}

// Builds a received frame with only the id, the length and the first data byte set, which are the
// three things the routing is tested on.
CanMsg Frame(uint32_t id, uint8_t len, uint8_t first = 0)
{
    CanMsg frame;
    frame.id = id;
    frame.len = len;
    frame.data[0] = first;
    return frame;
}

TEST(RxRouting, EachFrameGoesWhereItBelongs)
{
    // Two described messages, then the CAN-Status group (id 0, dlc 0 here).
    const std::vector<MdfGroup> groups = {Group(0x200, 8), Group(0x201, 4), Group(0x300, 2)};
    // Each row gives a frame, whether the message window is open, the expected route and the
    // expected group index, where -1 means no group.
    const struct {
        const char* name;
        CanMsg frame;
        bool window;
        RxRoute route;
        int group;
    } cases[] = {
        {"own transmission", Frame(0x100, 8, 0x04), true, RxRoute::OwnFrame, -1},
        {"parameter answer", Frame(0x101, 8, 0x84), true, RxRoute::ParamAnswer, -1},
        {"answer of seven bytes", Frame(0x101, 7, 0x84), true, RxRoute::WrongLength, -1},
        {"flash answer", Frame(0x101, 8, 0x05), true, RxRoute::FlashAnswer, -1},
        {"short flash answer", Frame(0x101, 2, 0x05), true, RxRoute::FlashAnswer, -1},
        {"described message", Frame(0x201, 4), true, RxRoute::MessageGroup, 1},
        {"described id, other length", Frame(0x201, 8), true, RxRoute::Unclaimed, -1},
        {"message window off", Frame(0x200, 8), false, RxRoute::Unclaimed, -1},
        {"status group never matches", Frame(0x300, 2), true, RxRoute::Unclaimed, -1},
        {"unknown id", Frame(0x555, 8), true, RxRoute::Unclaimed, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 0x101 is the answer id and 0x100 the own transmit id. The rows show that 0x101 with
        // first byte 0x84 needs eight bytes, while 0x05 is a flash answer at any length shown.
        const RxDecision decision = RouteFrame(c.frame, 0x101, 0x100, c.window, groups);
        EXPECT_EQ(decision.route, c.route);
        EXPECT_EQ(decision.group, c.group);
    }
}

TEST(RxRouting, WithoutADescriptionNothingIsAGroup)
{
    // With an empty group list, even an id and length that would match a group give Unclaimed.
    EXPECT_EQ(RouteFrame(Frame(0x200, 8), 0x101, 0x100, true, {}).route, RxRoute::Unclaimed);
}

}  // namespace
