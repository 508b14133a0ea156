// pcan-netconfig dump and replay in candump's log format.
#include <time.h>

#include <fstream>

#include "platform/pcan/virtual_bus.h"
#include "tests/pcan/driver_fixture.h"
#include "tests/support/child_process.h"
#include "tools/candump_log.h"

namespace {

const std::string kTool = PCAN_NETCONFIG;

// Appends the bytes in order and counts them in len, so busFrame(0x101, {0x84, 0}) has len 2.
vbus::Frame busFrame(uint32_t id, std::initializer_list<uint8_t> bytes)
{
    vbus::Frame frame;
    frame.id = id;
    for (const uint8_t byte : bytes)
        frame.data[frame.len++] = byte;
    return frame;
}

// Only the first len data bytes are compared, and time is not part of a frame, so whatever follows
// the data does not matter.
bool sameFrame(const vbus::Frame& a, const vbus::Frame& b)
{
    return a.id == b.id && a.len == b.len && std::equal(a.data, a.data + a.len, b.data);
}

TEST(CandumpLog, LinesAreWrittenAsCandumpLogsThemAndReadBack)
{
    struct Case {
        tools::LogRecord record;
        const char* line;
    };
    // Microseconds print as seconds with six decimals, so 5 becomes (0.000005). Extended IDs take
    // eight digits, padded as in 00000001, and a remote frame ends in #R.
    const Case cases[] = {
        {{1700000000123456, "demo", busFrame(0x101, {0x84, 0, 0, 2, 0, 0, 0, 1})},
         "(1700000000.123456) demo 101#8400000200000001"},
        {{5, "can0", busFrame(0x7FF, {})}, "(0.000005) can0 7FF#"},
        {{1000000, "b", busFrame(0x12345678 | vbus::kExtendedFlag, {0xAB})}, "(1.000000) b 12345678#AB"},
        {{1000000, "b", busFrame(0x00000001 | vbus::kExtendedFlag, {})}, "(1.000000) b 00000001#"},
        {{2000001, "b", busFrame(0x123 | vbus::kRemoteFlag, {})}, "(2.000001) b 123#R"},
        {{2000001, "b", busFrame(0x1ABCDEF0 | vbus::kExtendedFlag | vbus::kRemoteFlag, {})}, "(2.000001) b 1ABCDEF0#R"},
        {{3000000, "b", vbus::makeStatusEvent(0x10)}, "(3.000000) b 20000000#0000001000000000"},
    };
    // Each record must format to exactly its line and parse back to the same time, bus and frame.
    for (const Case& c : cases) {
        EXPECT_EQ(c.line, tools::formatLogLine(c.record));
        const Result<tools::LogRecord> back = tools::parseLogLine(c.line);
        ASSERT_TRUE(back) << c.line << ": " << back.error();
        EXPECT_EQ(c.record.micros, back->micros) << c.line;
        EXPECT_EQ(c.record.bus, back->bus) << c.line;
        EXPECT_TRUE(sameFrame(c.record.frame, back->frame)) << c.line;
    }
    // CRLF endings and blank or whitespace-only lines are skipped. Times need not rise: 0.5 after
    // 1.0 is kept as the second record.
    const Result<std::vector<tools::LogRecord>> log =
        tools::parseLog("(1.000000) a 101#11.22\r\n\n   \n(0.500000) b 20000004#0000000000000000\n");
    ASSERT_TRUE(log) << log.error();
    ASSERT_EQ(2u, log->size());
    EXPECT_EQ(2, (*log)[0].frame.len) << "cansend's '.' between bytes is taken";
    EXPECT_EQ(vbus::kErrorFlag | 4u, (*log)[1].frame.id) << "error frames keep their class bits";
}

TEST(CandumpLog, ABadLineIsNamedByItsNumber)
{
    const char* bad_lines[] = {
        "101#00",
        "(1.000000) b",
        "(1.5) b 101#00",
        "(1.0000001) b 101#00",
        "(x.000000) b 101#00",
        "1.000000 b 101#00",
        "(1.000000) b 1234#00",
        "(1.000000) b 101#123",
        "(1.000000) b 101#001122334455667788",
        "(1.000000) b 123##0112233",
        "(1.000000) b 40000000#00",
        "(1.000000) b 101#00 T",
        "(1.000000)  b 101#00",
    };
    // Each bad line is placed third, after a good line and an empty one, so the reported number
    // shows that empty lines are counted too.
    for (const char* bad : bad_lines) {
        const Result<std::vector<tools::LogRecord>> log =
            tools::parseLog(std::string("(1.000000) b 101#00\n\n") + bad + "\n(2.000000) b 101#00\n");
        ASSERT_FALSE(log) << bad;
        // The error must start with the line number and also quote the offending text.
        EXPECT_EQ(0u, log.error().find("line 3: ")) << log.error();
        EXPECT_NE(std::string::npos, log.error().find(bad)) << log.error();
    }
}

// Each test gets an endpoint on bus "rp" before any tool run, so nothing the tool sends there can
// go unheard.
class NetConfigLog : public DriverTest {
protected:
    void SetUp() override
    {
        DriverTest::SetUp();
        std::string error;
        receiver_ = vbus::Endpoint::open("rp", &error);
        ASSERT_TRUE(receiver_) << error;
    }

    // The ofstream closes when this returns, so the file is complete before any tool opens the
    // path. Each call overwrites traffic.log.
    std::string writeLog(const std::vector<tools::LogRecord>& records)
    {
        const std::string path = dir_ + "/traffic.log";
        std::ofstream file(path);
        for (const tools::LogRecord& record : records)
            file << tools::formatLogLine(record) << "\n";
        return path;
    }

    struct Arrival {
        vbus::Frame frame;
        std::chrono::steady_clock::time_point time;
    };

    // What the receiver gets until count frames came or ten seconds passed.
    std::vector<Arrival> receive(size_t count)
    {
        // All frames taken in one receive call share a single arrival time, so a gap is only
        // visible between frames that came in separate calls. A last batch can also push the
        // result past count.
        std::vector<Arrival> got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::vector<vbus::Frame> frames;
        while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
            frames.clear();
            receiver_->receive(frames, 100);
            const auto now = std::chrono::steady_clock::now();
            for (const vbus::Frame& frame : frames)
                got.push_back({frame, now});
        }
        return got;
    }

    static double secondsBetween(const Arrival& a, const Arrival& b)
    {
        return std::chrono::duration<double>(b.time - a.time).count();
    }

    std::unique_ptr<vbus::Endpoint> receiver_;
};

TEST_F(NetConfigLog, DumpPrintsLogLinesThatReadBack)
{
    // Two sockets in dir_/bus/rp means the dump has joined beside receiver_, so the frames sent
    // below reach it.
    const auto sockets = [&] {
        size_t n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir_ + "/bus/rp"))
            n += entry.path().extension() == ".sock";
        return n;
    };
    timespec before{};
    ::clock_gettime(CLOCK_REALTIME, &before);
    ChildProcess dump({kTool, "dump", "rp"});
    for (int i = 0; i < 500 && sockets() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::vector<vbus::Frame> sent = {busFrame(0x101, {0x84, 0, 0, 2, 0, 0, 0, 1}),
                                           busFrame(0x12345678 | vbus::kExtendedFlag | vbus::kRemoteFlag, {}),
                                           vbus::makeStatusEvent(0x10)};
    ASSERT_EQ(0, runProgram({kTool, "send", "rp", "101#8400000200000001"}));
    ASSERT_EQ(0, runProgram({kTool, "send", "rp", "12345678#R"}));
    ASSERT_EQ(0, runProgram({kTool, "status", "rp", "0x10"}));
    // The lower bound is one second before the test's start, in microseconds. For tv_sec
    // 1700000000 it is 1699999999000000.
    uint64_t previous = static_cast<uint64_t>(before.tv_sec) * 1000000 - 1000000;
    for (const vbus::Frame& frame : sent) {
        const std::string line = dump.readLine();
        const Result<tools::LogRecord> record = tools::parseLogLine(line);
        ASSERT_TRUE(record) << line << ": " << record.error();
        EXPECT_EQ("rp", record->bus);
        EXPECT_TRUE(sameFrame(frame, record->frame)) << line;
        EXPECT_GE(record->micros, previous) << line << ": wall-clock time of reception, in order";
        previous = record->micros;
    }
    timespec after{};
    ::clock_gettime(CLOCK_REALTIME, &after);
    // tv_sec drops the fraction, so one second is added to the end time.
    EXPECT_LE(previous, static_cast<uint64_t>(after.tv_sec + 1) * 1000000);
    // Without a count, dump runs until it is signalled and must then exit with 0.
    dump.signal(SIGTERM);
    EXPECT_EQ(0, dump.wait()) << "ends cleanly when told to";
}

TEST_F(NetConfigLog, AReplayedLogArrivesCompleteInOrderWithItsSpacingScaled)
{
    // Five frames, a pause, five more: the pause is what must survive the replay.
    const uint64_t start = 1700000000000000;
    const uint64_t pause = 1200000;
    std::vector<tools::LogRecord> records;
    for (uint8_t i = 0; i < 10; ++i)
        records.push_back({start + i * 1000 + (i >= 5 ? pause : 0), "can0", busFrame(0x100 + i, {i})});
    const std::string path = writeLog(records);

    struct Case {
        const char* speed;
        double factor;
    };
    for (const Case& c : {Case{"1", 1.0}, Case{"4", 4.0}}) {
        ChildProcess replay({kTool, "replay", "rp", path, "--speed", c.speed});
        // The 1.2 s pause makes frames 4 and 5 come in separate receive calls, which gives them
        // distinct times to measure.
        const std::vector<Arrival> got = receive(records.size());
        EXPECT_EQ(0, replay.wait());
        ASSERT_EQ(records.size(), got.size()) << "speed " << c.speed;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(sameFrame(records[i].frame, got[i].frame)) << "speed " << c.speed << ", frame " << i;
        // At speed 4: 1200000 / 1e6 / 4 = 0.3 s, accepted between 0.15 and 1.7 s. At speed 1 the
        // range is 0.6 to 5.3 s around 1.2 s.
        const double expected = pause / 1e6 / c.factor;
        const double gap = secondsBetween(got[4], got[5]);
        EXPECT_GE(gap, expected * 0.5) << "speed " << c.speed;
        EXPECT_LE(gap, expected * 4 + 0.5) << "speed " << c.speed << ": generous, only to see the scaling";
    }
}

TEST_F(NetConfigLog, AtSpeedZeroALongLogArrivesCompleteAndInOrder)
{
    std::vector<tools::LogRecord> records;
    // Frames are 0.1 s apart, which is 300 s in real time. Speed 0 must therefore drop the spacing
    // for all 3000 to arrive within receive's ten seconds. The two data bytes hold i's low and
    // high byte, so every frame differs.
    for (uint32_t i = 0; i < 3000; ++i)
        records.push_back({1000000 + uint64_t{i} * 100000, "can0",
                           busFrame(i | vbus::kExtendedFlag, {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)})});
    ChildProcess replay({kTool, "replay", "rp", writeLog(records), "--speed", "0"});
    const std::vector<Arrival> got = receive(records.size());
    EXPECT_EQ(0, replay.wait());
    ASSERT_EQ(records.size(), got.size());
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_TRUE(sameFrame(records[i].frame, got[i].frame)) << "frame " << i;
}

TEST_F(NetConfigLog, ABadLogLineIsReportedWithItsNumberAndNothingIsSent)
{
    const std::string path = dir_ + "/bad.log";
    std::ofstream(path) << "(1.000000) can0 101#00\n(1.100000) can0 102#00\n(1.200000) can0 10#00\n";
    std::string output;
    EXPECT_EQ(1, runProgram({kTool, "replay", "rp", path}, &output));
    EXPECT_NE(std::string::npos, output.find(path + ": line 3: '10#00' is no CAN frame")) << output;
    EXPECT_EQ(1, runProgram({kTool, "replay", "rp", dir_ + "/missing.log"}, &output));
    EXPECT_NE(std::string::npos, output.find("missing.log")) << output;
    std::vector<vbus::Frame> frames;
    // Since even the valid first lines must not arrive, replay has to reject the whole file before
    // sending anything.
    EXPECT_EQ(0u, receiver_->receive(frames)) << "nothing of a bad log goes out";
}

TEST_F(NetConfigLog, BadArgumentsGiveUsageAndFailure)
{
    // Every entry has at least two words, so args[1] and args[2] exist once the tool is put in
    // front.
    const std::vector<std::vector<std::string>> bad = {
        {"replay", "rp"},
        {"replay", "rp", "f", "g"},
        {"replay", "rp", "f", "--speed"},
        {"replay", "rp", "f", "--speed", "-1"},
        {"replay", "rp", "f", "--speed", "fast"},
        {"replay", "rp", "f", "--slow"},
        {"replay", "../escape", "f"},
        {"dump", "rp", "--tables"},
        {"dump", "rp", "1", "2"},
        {"dump", "--table"},
    };
    for (std::vector<std::string> args : bad) {
        args.insert(args.begin(), kTool);
        std::string output;
        EXPECT_EQ(2, runProgram(args, &output)) << args[1] << " " << args[2];
        EXPECT_NE(std::string::npos, output.find("usage: pcan-netconfig")) << output;
    }
}

}  // namespace
