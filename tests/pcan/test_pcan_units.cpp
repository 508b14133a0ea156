// Pure parts of the driver: state file formats, filter, queue and clock.
#include <gtest/gtest.h>

#include "platform/pcan/adapter_list.h"
#include "platform/pcan/client_filter.h"
#include "platform/pcan/client_queue.h"
#include "platform/pcan/driver_clock.h"
#include "platform/pcan/net_registry.h"
#include "platform/pcan/pcan.h"

namespace {

// Net 32 and bitrate 0xFFFF are the highest values accepted; 33 and 0x10000 are rejected in the
// next test.
TEST(NetRegistryText, RoundTripsNamesWithBlanks)
{
    const std::vector<pcan::NetEntry> nets = {
        {1, "pcan_usb", "vdev:3", 0x001C, "tarvo_net_HW01"},
        {32, "pcan_pci", "if:can0", 0xFFFF, "a net with blanks"},
    };
    std::vector<pcan::NetEntry> back;
    std::string error;
    ASSERT_TRUE(pcan::parseNetRegistry(pcan::formatNetRegistry(nets), back, &error)) << error;
    ASSERT_EQ(2u, back.size());
    EXPECT_EQ("a net with blanks", back[1].name);
    EXPECT_EQ("if:can0", back[1].adapter);
    EXPECT_EQ(0xFFFF, back[1].bitrate);
    EXPECT_EQ(32, back[1].number);
}

TEST(NetRegistryText, RejectsEveryMalformedLineAndNamesIt)
{
    // Each text breaks one rule: net number from 1 to 32, a known family, the "vdev:" form with a
    // number up to 255, a hex bitrate of at most four digits, a name of at most 19 characters (the
    // one here has 20), a name present, and number and name unique.
    const char* bad[] = {
        "0 pcan_usb vdev:1 0x001C zero",  // net numbers start at 1
        "33 pcan_usb vdev:1 0x001C too_high",
        "1 pcan_xyz vdev:1 0x001C family",
        "1 pcan_usb dev:1 0x001C adapter",
        "1 pcan_usb vdev:256 0x001C adapter_number",
        "1 pcan_usb vdev:1 28 decimal_bitrate",
        "1 pcan_usb vdev:1 0x10000 wide_bitrate",
        "1 pcan_usb vdev:1 0x001C twenty_characters_xx",
        "1 pcan_usb vdev:1 0x001C",
        "1 pcan_usb vdev:1 0x001C a\n1 pcan_usb vdev:2 0x001C b",  // same number
        "1 pcan_usb vdev:1 0x001C a\n2 pcan_usb vdev:2 0x001C a",  // same name
    };
    for (const char* text : bad) {
        std::vector<pcan::NetEntry> nets;
        std::string error;
        EXPECT_FALSE(pcan::parseNetRegistry(text, nets, &error)) << text;
        EXPECT_NE(std::string::npos, error.find("line ")) << text;
    }
}

TEST(AdapterListText, ParsesAndRejectsDuplicates)
{
    std::vector<pcan::VirtualAdapter> adapters;
    std::string error;
    // Comment and blank lines are skipped, the name is the rest of the line with its blanks, and
    // number 3 may appear in two families.
    ASSERT_TRUE(
        pcan::parseAdapterList("# comment\n\npcan_usb 3 bus0 PCAN-USB one\npcan_pci 3 bus1 card\n", adapters, &error));
    ASSERT_EQ(2u, adapters.size());
    EXPECT_EQ("PCAN-USB one", adapters[0].name);
    // The rejected cases are: the same number twice in one family, a bus name that leaves its
    // folder, and number 300.
    EXPECT_FALSE(pcan::parseAdapterList("pcan_usb 3 bus0 a\npcan_usb 3 bus1 b\n", adapters, &error));
    EXPECT_FALSE(pcan::parseAdapterList("pcan_usb 3 ../x a\n", adapters, &error));
    EXPECT_FALSE(pcan::parseAdapterList("pcan_usb 300 bus0 a\n", adapters, &error));
}

CanMsg standard(uint32_t id)
{
    CanMsg msg;
    msg.id = id;
    return msg;
}

// The ranges are 0x100 alone and 0x200 to 0x20F. Exact mode passes only ids inside a range. Coarse
// mode passes the whole span from the lowest to the highest bound, so 0x150 passes coarse but not
// exact, and 0x0FF and 0x210 pass neither.
TEST(ClientFilter, ExactPassesOnlyRangesAndCoarseThePlaneBetween)
{
    pcan::ClientFilter filter;
    EXPECT_FALSE(filter.passes(standard(0x100))) << "no range registered";
    filter.addRange(standard(0x100), standard(0x100));
    filter.addRange(standard(0x200), standard(0x20F));
    struct Case {
        uint32_t id;
        bool exact;
        bool coarse;
    };
    const Case cases[] = {
        {0x100, true, true}, {0x20F, true, true}, {0x150, false, true}, {0x0FF, false, false}, {0x210, false, false},
    };
    for (const Case& c : cases) {
        filter.setExact(true);
        EXPECT_EQ(c.exact, filter.passes(standard(c.id))) << std::hex << c.id;
        filter.setExact(false);
        EXPECT_EQ(c.coarse, filter.passes(standard(c.id))) << std::hex << c.id;
    }
    CanMsg extended = standard(0x100);
    extended.msgtype = CAN_MSGTYPE_EXTENDED;
    EXPECT_FALSE(filter.passes(extended)) << "standard ranges do not cover extended identifiers";
    CanMsg status;
    status.msgtype = CAN_MSGTYPE_STATUS;
    filter.clear();
    // A cleared filter still lets status frames through.
    EXPECT_TRUE(filter.passes(status));
    filter.openAll();
    EXPECT_TRUE(filter.passes(standard(0x7FF)));
}

TEST(ClientQueue, OverflowKeepsTheNewestAndReportsOncePerEpisode)
{
    // Capacity is 4. Six pushes overflow it, and one slot goes to the overrun status frame, so
    // only the newest three data frames, 4, 5 and 6, remain.
    pcan::ClientQueue queue(4);
    for (uint32_t id = 1; id <= 6; ++id)
        queue.push({standard(id), {}, 1});
    pcan::RxEntry entry;
    std::vector<uint32_t> ids;
    int overruns = 0;
    while (queue.pop(entry)) {
        if (entry.msg.msgtype == CAN_MSGTYPE_STATUS) {
            EXPECT_EQ(CAN_ERR_QOVERRUN, entry.msg.data[3]);
            ++overruns;
        } else {
            ids.push_back(uint32_t{entry.msg.id});
        }
    }
    EXPECT_EQ(1, overruns);
    EXPECT_EQ((std::vector<uint32_t>{4, 5, 6}), ids) << "oldest dropped, newest kept; the status frame takes one place";

    // The queue was emptied by reading, so this overflow is a new episode and gets its own status
    // frame.
    for (uint32_t id = 1; id <= 5; ++id)
        queue.push({standard(id), {}, 1});
    int second = 0;
    while (queue.pop(entry))
        second += entry.msg.msgtype == CAN_MSGTYPE_STATUS;
    EXPECT_EQ(1, second) << "a new overflow after a read is reported again";
}

TEST(DriverClock, SplitsMicrosecondsIntoTheTimestampFields)
{
    // The result is (3 * 2^32 + 0x12345678) milliseconds plus 999 microseconds. The low 32 bits of
    // the milliseconds go to millis, the bits above them to millis_overflow, and the remainder
    // below a millisecond to micros.
    const uint64_t micros = ((uint64_t{3} << 32) + 0x12345678ull) * 1000 + 999;
    const CanTimestamp stamp = pcan::timestampFromMicros(micros);
    EXPECT_EQ(0x12345678u, stamp.millis);
    EXPECT_EQ(3, stamp.millis_overflow);
    EXPECT_EQ(999, stamp.micros);
    EXPECT_EQ(micros, pcan::microsFromTimestamp(stamp));
}

}  // namespace
