/*
 * Drives SimDevice through start, receive and poll with frames from frames.h, and compares what it
 * sends with expected payloads. The tests cover parameter reads and writes (access, protection,
 * ranges, forced status) and the greeting, reset and password login. They also cover table reads
 * of memory, the identification text and the error log, plus the line terminal, configured faults
 * and delays, scheduled events, and malformed and random input. exchange returns the frames sent
 * for one request at a given time, and most cases build a fresh device so that no state leaks
 * between them.
 */
#include "sim/sim_device.h"

#include <gtest/gtest.h>

#include <random>

#include "frames.h"
#include "param/crc32.h"

namespace {

using namespace simtest;
using sim::DeviceConfig;
using sim::ParamSetup;
using sim::SimDevice;

// Combines both access bits, so a parameter can be both read and written.
constexpr uint8_t RW = sim::kAccessRead | sim::kAccessWrite;

// Each frame must go out on kTx with length 8, so tests that expect other identifiers or lengths
// read the output frames directly instead.
std::vector<ProtocolFrame> payloadsOf(const std::vector<vbus::Frame>& frames)
{
    std::vector<ProtocolFrame> payloads;
    for (const vbus::Frame& frame : frames) {
        EXPECT_EQ(kTx, frame.id);
        EXPECT_EQ(8, frame.len);
        ProtocolFrame payload;
        std::copy(std::begin(frame.data), std::end(frame.data), payload.begin());
        payloads.push_back(payload);
    }
    return payloads;
}

// Only frames sent during this receive call are returned; a delayed answer shows up later through
// poll.
std::vector<ProtocolFrame> exchange(SimDevice& device, const vbus::Frame& request, uint64_t now_ms = 0)
{
    std::vector<vbus::Frame> out;
    device.receive(request, now_ms, out);
    return payloadsOf(out);
}

// Reads a table the way the tool does: five bytes a frame at increasing offsets.
std::vector<uint8_t> readTable(SimDevice& device, uint32_t address, uint16_t length)
{
    std::vector<uint8_t> bytes;
    // One request yields every answer frame at once; each 0x81 frame holds a 16-bit offset in
    // bytes 1-2 and five data bytes, so the offsets must run 0, 5, 10 and so on.
    for (const ProtocolFrame& answer : exchange(device, tableRequest(address, length))) {
        EXPECT_EQ(0x81, answer[0]);
        EXPECT_EQ(bytes.size(), size_t(answer[1] << 8 | answer[2]));
        bytes.insert(bytes.end(), answer.begin() + 3, answer.end());
    }
    // The last frame may run past length and is padded, so the bytes are cut back to length; a
    // short reply fails the check first.
    EXPECT_GE(bytes.size(), length);
    bytes.resize(length);
    return bytes;
}

DeviceConfig parameterConfig()
{
    // ParamSetup fields go value, access, signed, protected and range, and ValueRange fields go
    // min, max, clamp. 0x100 to 0x103 differ in access and protection; 0x104 rejects values
    // outside 10..20, while 0x105 clamps them; 0x106 is signed and clamps to -5..5.
    DeviceConfig config;
    config.params[0x100] = ParamSetup{7, RW};
    config.params[0x101] = ParamSetup{9, sim::kAccessRead};
    config.params[0x102] = ParamSetup{1, sim::kAccessWrite};
    config.params[0x103] = ParamSetup{3, RW, false, true};
    config.params[0x104] = ParamSetup{15, RW, false, false, sim::ValueRange{10, 20, false}};
    config.params[0x105] = ParamSetup{15, RW, false, false, sim::ValueRange{10, 20, true}};
    config.params[0x106] = ParamSetup{0, RW, true, false, sim::ValueRange{-5, 5, true}};
    return config;
}

TEST(SimDeviceParameters, AnswersEachRequestLikeTheDevice)
{
    struct Case {
        const char* what;
        vbus::Frame request;
        std::vector<ProtocolFrame> answers;
        uint16_t number;  // parameter whose stored value is checked afterwards
        uint32_t stored;
    };
    // The status codes these cases expect: 0 carries the stored value, 1 is an unknown command, 4
    // refuses access, 6 is an unknown number, 16 is out of range, and 17 is clamped, carrying the
    // value stored. For example, writing 25 to 0x105 stores the maximum 20 and answers status(17,
    // 20); command 0 gets no answer.
    const Case cases[] = {
        {"read", readRequest(0x100), {valueAnswer(0x100, 7)}, 0x100, 7},
        {"read a read-only one", readRequest(0x101), {valueAnswer(0x101, 9)}, 0x101, 9},
        {"read a write-only one", readRequest(0x102), {status(4)}, 0x102, 1},
        {"read a protected one", readRequest(0x103), {status(4)}, 0x103, 3},
        {"read an unknown number", readRequest(0x999), {status(6)}, 0x100, 7},
        {"write", writeRequest(0x100, 42), {status(0, 42)}, 0x100, 42},
        {"write a read-only one", writeRequest(0x101, 1), {status(4)}, 0x101, 9},
        {"write a protected one", writeRequest(0x103, 1), {status(4)}, 0x103, 3},
        {"write an unknown number", writeRequest(0x999, 1), {status(6)}, 0x100, 7},
        {"write within a range", writeRequest(0x104, 20), {status(0, 20)}, 0x104, 20},
        {"write above a range", writeRequest(0x104, 21), {status(16)}, 0x104, 15},
        {"write below a range", writeRequest(0x104, 9), {status(16)}, 0x104, 15},
        {"write clamped to the maximum", writeRequest(0x105, 25), {status(17, 20)}, 0x105, 20},
        {"write clamped to the minimum", writeRequest(0x105, 0), {status(17, 10)}, 0x105, 10},
        {"signed write clamped", writeRequest(0x106, uint32_t(-10)), {status(17, uint32_t(-5))}, 0x106, uint32_t(-5)},
        {"signed write in range", writeRequest(0x106, uint32_t(-3)), {status(0, uint32_t(-3))}, 0x106, uint32_t(-3)},
        {"unknown command 2", command(2), {status(1)}, 0x100, 7},
        {"unknown command 0x50", command(0x50), {status(1)}, 0x100, 7},
        {"heartbeat", command(0), {}, 0x100, 7},
        {"software version is read-only", writeRequest(2, 5), {status(4)}, 2, 0x01020300},
        {"debug lamps follow the switches", writeRequest(21, 0x8001), {status(0, 0x8001)}, 22, 0x8001},
        {"flash mode refuses other values", writeRequest(25, 1), {status(16)}, 25, 0},
        {"reset refuses other values", writeRequest(0x40FF, 0x12345678), {status(16)}, 0x40FF, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new device for each case keeps a write in one case from changing the stored value
        // checked in another.
        SimDevice device(parameterConfig());
        EXPECT_EQ(c.answers, exchange(device, c.request));
        // Where the request names an unknown number, 0x100 is checked instead and must still hold
        // 7.
        EXPECT_EQ(c.stored, device.parameter(c.number));
    }
}

TEST(SimDeviceParameters, ForcedStatusAnswersReadsAndWritesWithoutCarryingThemOut)
{
    DeviceConfig config = parameterConfig();
    // A forced status replaces the normal answer: for 0x100 it carries the current value, and for
    // the unknown 0x999 it carries zero.
    config.forced_status[0x100] = 0x11;
    config.forced_status[0x999] = 3;
    SimDevice device(config);
    EXPECT_EQ(std::vector{status(0x11, 7)}, exchange(device, readRequest(0x100)));
    EXPECT_EQ(std::vector{status(0x11, 7)}, exchange(device, writeRequest(0x100, 42)));
    // The forced answer to the write of 42 leaves the stored 7 untouched.
    EXPECT_EQ(7u, device.parameter(0x100));
    EXPECT_EQ(std::vector{status(3)}, exchange(device, readRequest(0x999)));
    // Parameters without a forced status still answer normally.
    EXPECT_EQ(std::vector{valueAnswer(0x101, 9)}, exchange(device, readRequest(0x101)));
}

TEST(SimDeviceParameters, LampsReadBackTheSwitchesWritten)
{
    // An empty DeviceConfig still has parameters 21 and 22, whose written switches read back as
    // lamps.
    SimDevice device(DeviceConfig{});
    exchange(device, writeRequest(21, 0x00A5));
    EXPECT_EQ(std::vector{valueAnswer(22, 0x00A5)}, exchange(device, readRequest(22)));
}

TEST(SimDeviceGreeting, GreetsAtStartOnResetAndNotOnFirmwareUpdate)
{
    DeviceConfig config;
    config.rx_id = 0x123;
    config.tx_id = 0x321;
    SimDevice device(config);
    std::vector<vbus::Frame> out;
    // start sends one greeting on the device's tx_id, giving tx_id first and then rx_id.
    device.start(0, out);
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(0x321u, out[0].id);
    EXPECT_TRUE(std::equal(std::begin(out[0].data), std::end(out[0].data), greeting(0x321, 0x123).begin()));

    // Each of these three values restarts the device: the write is confirmed, then a greeting
    // follows.
    for (const uint32_t reset : {0x0F5F3868u, 0x8A1C69DDu, 0x6B2D8000u}) {
        out.clear();
        device.receive(frameOn(0x123, words(3, 0x40FF, reset)), 0, out);
        ASSERT_EQ(2u, out.size()) << std::hex << reset;
        EXPECT_EQ(0xF0, out[0].data[0]);  // the write is confirmed before the device restarts
        EXPECT_EQ(0x89, out[1].data[0]);
    }
    out.clear();
    // This value confirms the write and enters flash mode, with no greeting after it.
    device.receive(frameOn(0x123, words(3, 0x40FF, 0x7A6FD8CE)), 0, out);
    ASSERT_EQ(1u, out.size());
    EXPECT_TRUE(device.inFlashMode());
}

class SimDeviceLogin : public ::testing::TestWithParam<const char*> {};

TEST_P(SimDeviceLogin, UnlocksProtectedParametersUntilLogoutOrReset)
{
    DeviceConfig config;
    config.password = GetParam();
    config.params[0x200] = ParamSetup{77, RW, false, true};
    SimDevice device(config);
    // Logging in takes the CRC32 of the password written to parameter 0, then its bitwise
    // complement written to parameter 1.
    const uint32_t crc = BuildCrc32FromString(GetParam());

    EXPECT_EQ(std::vector{status(4)}, exchange(device, readRequest(0x200)));
    // A wrong complement fails the second write and leaves the device locked.
    EXPECT_EQ(std::vector{status(0, crc)}, exchange(device, writeRequest(0, crc)));
    // ~crc ^ 1 differs from the complement only in the lowest bit, yet it is refused.
    EXPECT_EQ(std::vector{status(4)}, exchange(device, writeRequest(1, ~crc ^ 1)));
    EXPECT_FALSE(device.loggedIn());

    exchange(device, writeRequest(0, crc));
    EXPECT_EQ(std::vector{status(0, ~crc)}, exchange(device, writeRequest(1, ~crc)));
    EXPECT_TRUE(device.loggedIn());
    EXPECT_EQ(std::vector{valueAnswer(0x200, 77)}, exchange(device, readRequest(0x200)));
    EXPECT_EQ(std::vector{status(4)}, exchange(device, readRequest(0)));  // the login words stay secret

    // Logout: 0 to both.
    exchange(device, writeRequest(0, 0));
    // Writing 0 to parameter 1 after 0 to parameter 0 is confirmed with value 0 and ends the
    // login.
    EXPECT_EQ(std::vector{status(0)}, exchange(device, writeRequest(1, 0)));
    EXPECT_FALSE(device.loggedIn());
    // After logout, the protected parameter refuses writes as well as reads.
    EXPECT_EQ(std::vector{status(4)}, exchange(device, writeRequest(0x200, 1)));

    exchange(device, writeRequest(0, crc));
    exchange(device, writeRequest(1, ~crc));
    // A reset value written to 0x40FF ends the login without a logout.
    exchange(device, writeRequest(0x40FF, 0x0F5F3868));
    EXPECT_FALSE(device.loggedIn());
}

// The empty password is legal: its CRC is 0, the complement 0xFFFFFFFF.
INSTANTIATE_TEST_SUITE_P(Passwords, SimDeviceLogin, ::testing::Values("dedid", ""));

TEST(SimDeviceTables, IdentificationTextReadsAsTheToolReadsIt)
{
    DeviceConfig config;
    config.ident = "PCU-200 test unit";
    SimDevice device(config);
    // Parameter 3 holds an address; the two bytes at it give the text length, big-endian, and the
    // text ends just before that address.
    const auto address = exchange(device, readRequest(3));
    ASSERT_EQ(1u, address.size());
    // The address is taken big-endian from value bytes 4 to 7 of the answer.
    const uint32_t a = uint32_t(address[0][4]) << 24 | address[0][5] << 16 | address[0][6] << 8 | address[0][7];
    const std::vector<uint8_t> length = readTable(device, a, 2);
    const uint16_t l = static_cast<uint16_t>(length[0] << 8 | length[1]);
    ASSERT_EQ(config.ident.size(), l);
    // The length read as a table of two shorts (four bytes) works as well.
    EXPECT_EQ((std::vector<uint8_t>{0, uint8_t(l), 0, 0}), readTable(device, a, 4));
    // The text spans the l bytes ending at a, so it starts at a - l.
    const std::vector<uint8_t> text = readTable(device, a - l, l);
    EXPECT_EQ(config.ident, std::string(text.begin(), text.end()));
}

TEST(SimDeviceTables, ServesMemoryAndRefusesAddressesOutsideIt)
{
    DeviceConfig config;
    // The region at 0x5000 holds seven bytes. "shorts" has a fixed count of 3 entries of 2 bytes,
    // and the other table takes its count from parameter 0x300, with 1-byte entries.
    config.memory.push_back({0x5000, {1, 2, 3, 4, 5, 6, 7}});
    config.tables.push_back({"shorts", {0x6000, false}, {3, false}, 2});
    config.tables.push_back({"sized by a parameter", {0x7000, false}, {0x300, true}, 1});
    config.params[0x300] = ParamSetup{4, RW};
    SimDevice device(config);

    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7}), readTable(device, 0x5000, 7));
    EXPECT_EQ((std::vector<uint8_t>{3, 4}), readTable(device, 0x5002, 2));
    // Three 2-byte entries counting 0, 1, 2, each big-endian.
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 1, 0, 2}), readTable(device, 0x6000, 6));
    // Parameter 0x300 holds 4, so the table has four 1-byte entries counting up from 0.
    EXPECT_EQ((std::vector<uint8_t>{0, 1, 2, 3}), readTable(device, 0x7000, 4));

    // The last frame carries what follows in memory, then zeros.
    EXPECT_EQ((std::vector{ProtocolFrame{0x81, 0, 0, 1, 2, 3, 4, 5}, ProtocolFrame{0x81, 0, 5, 6, 7, 0, 0, 0}}),
              exchange(device, tableRequest(0x5000, 6)));

    // Each of these is refused with status 4: one byte past the region's end, a start before it,
    // an unmapped address, zero length, and an address plus length that wraps past 32 bits.
    for (const auto& [address, length] :
         {std::pair<uint32_t, uint16_t>{0x5000, 8}, {0x4FFF, 2}, {0x9000, 1}, {0x5000, 0}, {0xFFFFFFFF, 0xFFFF}}) {
        SCOPED_TRACE(address);
        EXPECT_EQ(std::vector{status(4)}, exchange(device, tableRequest(address, length)));
    }
}

// The ring has four 8-byte slots. Parameter 16 gives its address, 17 its size and 18 the index.
TEST(SimDeviceErrorLog, RingHoldsTheEntriesOldestAtTheIndex)
{
    struct Case {
        const char* what;
        size_t entries;
        bool realtime;
        uint32_t index;       // parameter 18
        size_t slot_of_last;  // where the newest entry sits
        uint32_t stamp_of_last;
    };
    // Three entries leave the index at 3 with the newest in slot 2. Five entries in four slots put
    // the fifth in slot 0 and make the index 0x8001, where slot 1 now holds the oldest entry.
    const Case cases[] = {
        {"partly filled", 3, false, 3, 2, 150},
        {"overwritten once", 5, false, 0x8001, 0, 250},
        {"real-time stamps", 2, true, 2, 1, 1704067200 + 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceConfig config;
        config.error_log_size = 4;
        config.realtime_stamps = c.realtime;
        for (size_t i = 0; i < c.entries; ++i)
            config.error_log.push_back({static_cast<uint16_t>(0x8400 + i), static_cast<uint16_t>(i), std::nullopt});
        SimDevice device(config);
        EXPECT_EQ(4u, device.parameter(17));
        EXPECT_EQ(c.index, device.parameter(18));
        // Reading 32 bytes covers all four slots.
        const std::vector<uint8_t> ring = readTable(device, device.parameter(16), 32);
        const uint8_t* last = &ring[c.slot_of_last * 8];
        const uint16_t code = static_cast<uint16_t>(0x8400 + c.entries - 1);
        // A slot holds the code, the data (here the entry's position), and a 4-byte stamp, all
        // big-endian.
        EXPECT_EQ((std::vector<uint8_t>{uint8_t(code >> 8), uint8_t(code), 0, uint8_t(c.entries - 1),
                                        uint8_t(c.stamp_of_last >> 24), uint8_t(c.stamp_of_last >> 16),
                                        uint8_t(c.stamp_of_last >> 8), uint8_t(c.stamp_of_last)}),
                  std::vector<uint8_t>(last, last + 8));
    }
}

TEST(SimDeviceErrorLog, EntryStampsAndPlacementFollowTheConfiguration)
{
    DeviceConfig config;
    // Setting parameters 16 and 17 in the config moves the ring and resizes it.
    config.params[16] = ParamSetup{0x20002000, sim::kAccessRead};
    config.params[17] = ParamSetup{2, sim::kAccessRead};
    // The stamp 864000 + 18000 + 307 = 882307 is 0x000D7683, and the table returns it unchanged;
    // the second slot stays all zero.
    config.error_log.push_back({0x4301, 0xBEEF, 432000 * 2 + 18000 + 300 + 7});
    SimDevice device(config);
    EXPECT_EQ(0x20002000u, device.parameter(16));
    EXPECT_EQ(2u, device.parameter(17));
    EXPECT_EQ((std::vector<uint8_t>{0x43, 0x01, 0xBE, 0xEF, 0x00, 0x0D, 0x76, 0x83, 0, 0, 0, 0, 0, 0, 0, 0}),
              readTable(device, 0x20002000, 16));
}

TEST(SimDeviceTerminal, EchoesLinesAndRunsCommands)
{
    SimDevice device(DeviceConfig{});
    // Sends the text as terminal frames and gathers the 0x88 answers, reading each one only up to
    // its first zero byte.
    const auto type = [&](const std::string& text) {
        std::string shown;
        std::vector<ProtocolFrame> raw;
        for (const vbus::Frame& frame : terminalInput(text))
            for (const ProtocolFrame& answer : exchange(device, frame)) {
                EXPECT_EQ(0x88, answer[0]);
                raw.push_back(answer);
                for (size_t i = 1; i < 8 && answer[i]; ++i)
                    shown.push_back(static_cast<char>(answer[i]));
            }
        return std::pair{shown, raw};
    };
    EXPECT_EQ("version\nsoftware 01-02-03 T00\n", type("version\n").first);
    EXPECT_EQ("", type("sta").first);  // no answer before the line ends
    // "sta" and "tus\n" together make the line "status", which is echoed whole once the newline
    // arrives.
    EXPECT_EQ("status\nlogin no, flash mode off\n", type("tus\n").first);
    EXPECT_EQ("xyz\nunknown command: xyz\n", type("xyz\n").first);

    // The clear-screen sequence starts at byte 1 of its own frame.
    const auto cleared = type("clear\n").second;
    ASSERT_FALSE(cleared.empty());
    EXPECT_EQ((ProtocolFrame{0x88, 0x1B, '[', '2', 'J', 0, 0, 0}), cleared.back());

    // An overlong line is cut, not grown without end.
    const std::string shown = type(std::string(1000, 'a') + "\n").first;
    // Only the first kMaxLine + 1 characters are compared: kMaxLine copies of 'a', then the
    // newline.
    EXPECT_EQ(std::string(sim::TerminalInput::kMaxLine, 'a') + "\n", shown.substr(0, sim::TerminalInput::kMaxLine + 1));
}

TEST(SimDeviceFaults, ChangeTheAnswersAsConfigured)
{
    struct Case {
        const char* what;
        sim::Faults faults;
        std::vector<size_t> answered;  // which of six reads of 0x100 get an answer
        uint8_t length;
        uint16_t answered_number;
    };
    // every=3 answers only the third and sixth reads, length=5 sends 5-byte frames, and
    // other_param answers with number 0x101. only_param=0x200 confines the silence to another
    // parameter, so 0x100 is answered.
    const Case cases[] = {
        {"none", {}, {0, 1, 2, 3, 4, 5}, 8, 0x100},
        {"silent", {.silent = true}, {}, 8, 0x100},
        {"every third", {.every = 3}, {2, 5}, 8, 0x100},
        {"wrong length", {.length = 5}, {0, 1, 2, 3, 4, 5}, 5, 0x100},
        {"other parameter", {.other_param = true}, {0, 1, 2, 3, 4, 5}, 8, 0x101},
        {"only for another parameter", {.silent = true, .only_param = 0x200}, {0, 1, 2, 3, 4, 5}, 8, 0x100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceConfig config = parameterConfig();
        config.faults = c.faults;
        SimDevice device(config);
        std::vector<size_t> answered;
        for (size_t i = 0; i < 6; ++i) {
            std::vector<vbus::Frame> out;
            // The frames are read directly because payloadsOf would reject the 5-byte frames.
            device.receive(readRequest(0x100), 0, out);
            if (out.empty())
                continue;
            answered.push_back(i);
            ASSERT_EQ(1u, out.size());
            EXPECT_EQ(c.length, out[0].len);
            EXPECT_EQ(0x84, out[0].data[0]);
            EXPECT_EQ(c.answered_number, out[0].data[2] << 8 | out[0].data[3]);
        }
        EXPECT_EQ(c.answered, answered);
    }
}

TEST(SimDeviceFaults, OtherParameterAlsoAnswersWritesForTheWrongNumber)
{
    DeviceConfig config = parameterConfig();
    config.faults.other_param = true;
    SimDevice device(config);
    // The write to 0x100 is answered as a read answer for 0x101, carrying the written 42.
    EXPECT_EQ(std::vector{valueAnswer(0x101, 42)}, exchange(device, writeRequest(0x100, 42)));
}

TEST(SimDeviceFaults, DelayedAnswersComeWhenDue)
{
    DeviceConfig config = parameterConfig();
    config.faults.delay_ms = 100;
    SimDevice device(config);
    // A request at 1000 with a 100 ms delay gets no immediate answer and falls due at 1100.
    EXPECT_TRUE(exchange(device, readRequest(0x100), 1000).empty());
    EXPECT_EQ(1100u, device.nextDueMs());
    std::vector<vbus::Frame> out;
    // One millisecond early, nothing comes out yet.
    device.poll(1099, out);
    EXPECT_TRUE(out.empty());
    device.poll(1100, out);
    EXPECT_EQ(std::vector{valueAnswer(0x100, 7)}, payloadsOf(out));
    // With the queue empty, nextDueMs holds no value.
    EXPECT_FALSE(device.nextDueMs());
}

TEST(SimDeviceEvents, ScheduledFramesGoOutOnTime)
{
    using Kind = sim::ScheduledEvent::Kind;
    DeviceConfig config;
    // Times count from start: status 99 at 5 ms and every 50 after it, the trap at 10, and the bus
    // status and unclaimed frame at 20. A period of 0 sends once.
    config.events = {{Kind::Trap, 3, 0x1234, 10, 0},
                     {Kind::BusStatus, 0x10, 0, 20, 0},
                     {Kind::Unclaimed, 0x7EF, 0, 20, 0},
                     {Kind::Status, 99, 0, 5, 50}};
    SimDevice device(config);
    std::vector<vbus::Frame> out;
    device.start(1000, out);
    out.clear();
    device.poll(1004, out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(1005u, device.nextDueMs());

    // By 1020 all four are due, and they come out in time order, with the two at 20 in config
    // order.
    device.poll(1020, out);
    ASSERT_EQ(4u, out.size());
    EXPECT_TRUE(std::equal(out[0].data, out[0].data + 8, status(99).begin()));
    // The trap frame carries 0xFF, then arg1 and arg2, the latter big-endian.
    EXPECT_TRUE(std::equal(out[1].data, out[1].data + 8, ProtocolFrame{0xFF, 3, 0x12, 0x34}.begin()));
    // The bus status goes out on the error-flag identifier with the status value in byte 3.
    EXPECT_EQ(vbus::kErrorFlag, out[2].id);
    EXPECT_EQ(0x10, out[2].data[3]);
    EXPECT_EQ(0x7EFu, out[3].id);

    out.clear();
    // 1055 is 1005 + 50, the next periodic status.
    device.poll(1055, out);  // only the periodic status comes again
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(0xF0, out[0].data[0]);
}

TEST(SimDeviceRobustness, IgnoresFramesThatAreNoRequestsAndSurvivesNoise)
{
    SimDevice device(parameterConfig());
    vbus::Frame request = readRequest(0x100);
    // Frames shorter than eight bytes get no answer.
    for (uint8_t len = 0; len < 8; ++len) {
        request.len = len;
        EXPECT_TRUE(exchange(device, request).empty()) << int(len);
    }
    for (const uint32_t id :
         {kRx | vbus::kExtendedFlag, kRx | vbus::kRemoteFlag, kRx | vbus::kErrorFlag, uint32_t(kTx), 0x7FFu}) {
        std::vector<vbus::Frame> out;
        device.receive(frameOn(id, words(4, 0x100, 0)), 0, out);
        EXPECT_TRUE(out.empty()) << std::hex << id;
    }

    // Any bytes on the request identifier: answers stay well-formed frames.
    std::mt19937 random(4711);
    for (int i = 0; i < 20000; ++i) {
        vbus::Frame frame;
        frame.id = kRx;
        frame.len = 8;
        for (uint8_t& byte : frame.data)
            byte = static_cast<uint8_t>(random());
        // Keep table reads short so that the noise stays quick.
        if (frame.data[0] == 1)
            frame.data[2] = 0;
        // The time rises with each frame, and exchange still checks that every answer is an 8-byte
        // frame on kTx.
        exchange(device, frame, static_cast<uint64_t>(i));
    }
}

}  // namespace
