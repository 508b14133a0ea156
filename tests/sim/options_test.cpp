/*
 * Checks that sim::parseOptions puts each option into its field of Options or DeviceConfig and
 * rejects bad input with an error naming the option. Also checks how sim::makeDeviceConfig merges
 * the parsed options with a Description, covering CAN identifiers and parameter entries. parse
 * only adapts a braced argument list to parseOptions.
 */
#include "sim/options.h"

#include <gtest/gtest.h>

namespace {

using sim::Options;

// args is taken by value so each test can pass a braced list of string literals.
bool parse(std::vector<std::string> args, Options& options, std::string& error)
{
    return sim::parseOptions(args, options, error);
}

TEST(SimOptions, ReadsTheDeviceSettings)
{
    Options options;
    std::string error;
    // Both "--rx=0x200" and "--tx 513" are used, so the equals form and the separate-value form
    // are each accepted, with hexadecimal and decimal numbers; "--fault" is repeated, and each
    // occurrence sets its own field.
    ASSERT_TRUE(parse({"--bus",
                       "b1",
                       "--rx=0x200",
                       "--tx",
                       "513",
                       "--password",
                       "pw",
                       "--fault",
                       "delay=50",
                       "--fault",
                       "every=2",
                       "--fault-param",
                       "7",
                       "--flash-nak",
                       "3:0x1E",
                       "--error",
                       "0x8405:0x12:999",
                       "--error",
                       "1",
                       "--send",
                       "trap=4:0x22@100/500",
                       "--memory",
                       "0x10=00ff7F",
                       "--traffic",
                       "max",
                       "--answer-status",
                       "0x110=0x11",
                       "-v"},
                      options, error))
        << error;
    const sim::DeviceConfig& d = options.device;
    EXPECT_EQ("b1", options.bus);
    EXPECT_EQ(0x200, d.rx_id);
    EXPECT_EQ(513, d.tx_id);
    EXPECT_EQ("pw", d.password);
    EXPECT_EQ(50u, d.faults.delay_ms);
    EXPECT_EQ(2u, d.faults.every);
    // "--fault-param 7" sets only_param.
    EXPECT_EQ(7, d.faults.only_param);
    EXPECT_EQ((std::map<uint16_t, uint16_t>{{0x110, 0x11}}), d.forced_status);
    ASSERT_TRUE(d.flash_nak);
    // "3:0x1E" is read as block:code.
    EXPECT_EQ(3u, d.flash_nak->block);
    EXPECT_EQ(0x1E, d.flash_nak->code);
    ASSERT_EQ(2u, d.error_log.size());
    // "0x8405:0x12:999" is read as code:data:stamp.
    EXPECT_EQ(0x8405, d.error_log[0].code);
    EXPECT_EQ(0x12, d.error_log[0].data);
    EXPECT_EQ(999u, d.error_log[0].stamp);
    // "--error 1" gives an entry with code 1 and no stamp, which stays unset.
    EXPECT_FALSE(d.error_log[1].stamp);
    ASSERT_EQ(1u, d.events.size());
    // In "trap=4:0x22@100/500", the kind comes before '=', arg2 after ':', and the period after
    // '/'.
    EXPECT_EQ(sim::ScheduledEvent::Kind::Trap, d.events[0].kind);
    EXPECT_EQ(0x22u, d.events[0].arg2);
    EXPECT_EQ(500u, d.events[0].period_ms);
    ASSERT_EQ(1u, d.memory.size());
    // The hex digits are read in pairs, in either case, so "00ff7F" becomes three bytes.
    EXPECT_EQ((std::vector<uint8_t>{0x00, 0xFF, 0x7F}), d.memory[0].bytes);
    // "--traffic max" is stored as rate 0, which TrafficGenerator treats as no limit.
    EXPECT_EQ(0u, options.traffic_rate);
    EXPECT_TRUE(options.verbose);
}

TEST(SimOptions, RefusesBadOptionsNamingThem)
{
    // Each case pairs an argument list with a substring the error must contain, usually the option
    // name. Among them: a missing --bus, a flag given a value, a stray positional argument, an
    // out-of-range identifier (0x800, where 0x200 and 513 were accepted), malformed and
    // out-of-range values, and contradictory options.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "--bus is required"},
        {{"--bus", "a/b"}, "--bus"},
        {{"--bus"}, "needs a value"},
        {{"--bus", "b", "--rx", "0x800"}, "--rx"},
        {{"--bus", "b", "--tx", "-1"}, "--tx"},
        {{"--bus", "b", "--verbose=1"}, "takes no value"},
        {{"--bus", "b", "--frobnicate"}, "unknown option"},
        {{"--bus", "b", "stray"}, "unexpected argument"},
        {{"--bus", "b", "--param", "5"}, "--param"},
        {{"--bus", "b", "--param", "0x10000=1"}, "--param"},
        {{"--bus", "b", "--param", "5=1:X"}, "--param"},
        {{"--bus", "b", "--range", "5=10:1"}, "--range"},
        {{"--bus", "b", "--clamp", "5=1"}, "--clamp"},
        {{"--bus", "b", "--sw-version", "1.2.3"}, "--sw-version"},
        {{"--bus", "b", "--sw-version", "1.2.3.256"}, "--sw-version"},
        {{"--bus", "b", "--prod-date", "32.1.2020"}, "--prod-date"},
        {{"--bus", "b", "--error", "0"}, "--error"},
        {{"--bus", "b", "--error", "1:2:x"}, "--error"},
        {{"--bus", "b", "--error-log-size", "8192"}, "--error-log-size"},
        {{"--bus", "b", "--memory", "0x10=abc"}, "--memory"},
        {{"--bus", "b", "--memory", "0x10=0x"}, "--memory"},
        {{"--bus", "b", "--traffic", "0"}, "--traffic"},
        {{"--bus", "b", "--send", "trap=300@0"}, "--send"},
        {{"--bus", "b", "--send", "hello"}, "--send"},
        {{"--bus", "b", "--send", "boom@5"}, "--send"},
        {{"--bus", "b", "--fault", "every=0"}, "--fault"},
        {{"--bus", "b", "--fault", "length=8"}, "--fault"},
        {{"--bus", "b", "--fault", "sometimes"}, "--fault"},
        {{"--bus", "b", "--answer-status", "0x110"}, "--answer-status"},
        {{"--bus", "b", "--answer-status", "0x110=0x10000"}, "--answer-status"},
        {{"--bus", "b", "--flash-nak", "0"}, "--flash-nak"},
        {{"--bus", "b", "--flash-nak", "1:0x1F"}, "--flash-nak"},
        {{"--bus", "b", "--password", std::string(255, 'p')}, "--password"},
        {{"--bus", "b", "--description", "x.xml", "--no-description"}, "exclude"},
        {{"--bus", "b", "--description="}, "--description: needs a file name"},
    };
    // Each case gets fresh Options and a fresh error string, so one failure cannot leave state for
    // the next.
    for (const auto& [args, expected] : cases) {
        Options options;
        std::string error;
        EXPECT_FALSE(parse(args, options, error)) << expected;
        // The stream prints the actual error when the expected substring is missing.
        EXPECT_NE(std::string::npos, error.find(expected)) << error;
    }
}

TEST(SimOptions, IdentifiersComeFromTheDescriptionUnlessGiven)
{
    // The tool receives on rxid and sends on txid: the device listens on txid
    // and answers on rxid.
    sim::Description description;
    // These identifiers are from the tool's side, so the defaults cross: the device's rx_id
    // becomes 0x320 and its tx_id 0x321.
    description.tool_rx_id = 0x321;
    description.tool_tx_id = 0x320;
    const struct {
        std::vector<std::string> args;
        uint16_t rx;
        uint16_t tx;
    } cases[] = {
        {{}, 0x320, 0x321},
        {{"--rx", "0x200"}, 0x200, 0x321},
        {{"--tx", "0x201"}, 0x320, 0x201},
        {{"--rx", "0x100", "--tx", "0x101"}, 0x100, 0x101},
    };
    // Each override replaces only its own side and leaves the other taken from the description.
    for (const auto& c : cases) {
        Options options;
        std::string error;
        std::vector<std::string> args = {"--bus", "b"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ASSERT_TRUE(parse(args, options, error)) << error;
        const sim::DeviceConfig config = sim::makeDeviceConfig(options, description);
        EXPECT_EQ(c.rx, config.rx_id) << c.args.size();
        EXPECT_EQ(c.tx, config.tx_id) << c.args.size();
    }
    // Without canconfig the usual pair.
    const sim::DeviceConfig plain = sim::makeDeviceConfig(Options{}, sim::Description{});
    // Even Options that were never parsed, with an empty Description, are accepted and give
    // 0x100/0x101, the same pair as kRx/kTx in frames.h.
    EXPECT_EQ(0x100, plain.rx_id);
    EXPECT_EQ(0x101, plain.tx_id);
}

TEST(SimOptions, CommandLineParametersGoOverTheDescription)
{
    sim::Description description;
    // Parameter 0x110 appears three times: first as a signed, read-only entry without a value,
    // then twice as write-only with values 1 and 2; parameter 5 has the value 99.
    description.params = {{0x110, sim::kAccessRead, true, std::nullopt},
                          {0x110, sim::kAccessWrite, false, 1},
                          {0x110, sim::kAccessWrite, false, 2},
                          {5, sim::kAccessRead, false, 99}};
    Options options;
    std::string error;
    // --serial and --sw-version give values for the well-known parameters 5 and 2, and ":W" marks
    // the new parameter 0x300 as writable.
    ASSERT_TRUE(parse({"--bus", "b", "--param", "0x110=-3", "--clamp", "0x110=-5:5", "--protect", "0x110", "--serial",
                       "4711", "--sw-version", "13.12.11.7", "--param", "0x300=1:W"},
                      options, error))
        << error;
    const sim::DeviceConfig config = sim::makeDeviceConfig(options, description);

    // The first entry of a number gives access and type, the first valueHex the value.
    EXPECT_EQ(1u, sim::makeDeviceConfig(Options{}, description).params.at(0x110).value);
    const sim::ParamSetup& described = config.params.at(0x110);
    // -3 is stored in two's complement as a 32-bit value.
    EXPECT_EQ(uint32_t(-3), described.value);
    // The access and sign still come from the first description entry, though the value came from
    // the command line.
    EXPECT_EQ(sim::kAccessRead, described.access);
    EXPECT_TRUE(described.is_signed);
    EXPECT_TRUE(described.is_protected);
    ASSERT_TRUE(described.range);
    EXPECT_TRUE(described.range->clamp);
    // --clamp 0x110=-5:5 gives a range from -5 to 5 with clamp set.
    EXPECT_EQ(-5, described.range->min);

    // --serial 4711 replaces the described value 99 in parameter 5, and the described read access
    // stays.
    EXPECT_EQ(4711u, config.params.at(5).value);
    EXPECT_EQ(sim::kAccessRead, config.params.at(5).access);
    // A well-known parameter set only from the command line keeps its usual access.
    EXPECT_EQ(0x0D0C0B07u, config.params.at(2).value);
    EXPECT_EQ(sim::kAccessRead, config.params.at(2).access);
    // The ":W" suffix of "--param 0x300=1:W" gives write access.
    EXPECT_EQ(sim::kAccessWrite, config.params.at(0x300).access);
}

}  // namespace
