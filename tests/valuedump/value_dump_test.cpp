/*
 * Drives ValueDumpMain in-process against a scripted FakeBus. It checks the requests the program
 * sends, the values it writes into the time-stamped result file, its console text, its PARAMLIST
 * log and its return codes. The ValueDumpRun fixture writes kDevice as the source and opens the
 * log in the scratch directory. It passes a ValueDumpServices whose CAN factory, clock, local time
 * and console all point at fixture state. Each test first sets m_bus.script or a failure field,
 * then calls Run or RunDefault, then reads back through Console, Log and Output; ValueDumpStatus
 * repeats one test over a table of answers to parameter 16.
 */
#include "valuedump/value_dump.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <pugixml.hpp>

#include <csignal>
#include <optional>

#include "fake_can.h"
#include "run_time.h"
#include "scratch_dir.h"
#include "valuedump/paramlist_log.h"

namespace {

// Numbers appear both as hex and as decimal: a and c share 16 (0x0010), so 16 is requested twice.
// The valueHex of a goes out in its request and stays in the result when its read fails, and w's
// unprefixed "1f" comes back normalised as 0x0000001F.
constexpr const char* kDevice = R"(<?xml version="1.0"?>
<cviconfig>
  <paramlistlist>
    <paramlistlistdesc><name>L1</name><paramlist>
      <param><name>a</name><nr>0x0010</nr><type type="INT_DEZ"/><acl_mask mask="RW"/><valueHex>0x01020304</valueHex></param>
      <param><name>w</name><nr>0x0011</nr><type type="UINT_HEX"/><acl_mask mask="W"/><valueHex>1f</valueHex></param>
      <param><name>b</name><nr>32</nr><type type="UINT_DEZ"/><acl_mask mask="R"/><valueHex>0x00000009</valueHex></param>
    </paramlist></paramlistlistdesc>
    <paramlistlistdesc><name>L2</name><paramlist>
      <param><name>c</name><nr>16</nr><type type="CONV_FLOAT"/><acl_mask mask="R"/><scale>0.5</scale></param>
    </paramlist></paramlistlistdesc>
  </paramlistlist>
</cviconfig>
)";

// The destination name dump.xml with the stamp from the local_time service inserted before the
// extension; tests look for this name, not the one given on the command line.
constexpr const char* kOutputName = "dump_20130512_143001.xml";

// Builds an 8-byte frame on rx_id: byte 0x84, a zero, the number big-endian, then the value
// big-endian, so ValueAnswer(32, 7) is {0x84, 0, 0x00, 0x20, 0, 0, 0, 0x07}.
CanFrame ValueAnswer(uint16_t number, uint32_t value, uint16_t rx_id = kDefaultRxId)
{
    return Frame(rx_id, {0x84, 0, static_cast<uint8_t>(number >> 8), static_cast<uint8_t>(number),
                         static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                         static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)});
}

// Same layout as ValueAnswer with the first byte set to 0xF0, so the code sits where the number
// would be: StatusAnswer(4, 99) is {0xF0, 0, 0x00, 0x04, 0, 0, 0, 0x63}, always on kDefaultRxId.
CanFrame StatusAnswer(uint16_t code, uint32_t value = 0)
{
    CanFrame frame = ValueAnswer(code, value);
    frame.data[0] = 0xF0;
    return frame;
}

class ValueDumpRun : public ::testing::Test {
protected:
    // The log must be open before any run so its error lines land in the scratch file; m_console
    // is a fresh temporary file for each test.
    void SetUp() override
    {
        m_source = m_dir.Write("device.xml", kDevice);
        m_destination = m_dir.File("dump.xml");
        LogSetLevel(1);
        LogOpen(m_dir.File(kParamListLogName));
        m_console = std::tmpfile();
        // Parameter 32 (b) answers 7 unless a test replaces m_bus as a whole, which drops this
        // script.
        m_bus.script[32] = {{0, ValueAnswer(32, 7)}};
    }
    void TearDown() override
    {
        LogClose();
        std::fclose(m_console);
    }

    // Each create_can call wraps the same m_bus in a new FakeCan, so written frames, filters and
    // the created and closed flags collect in the fixture, and the clock comes from that bus so
    // write_times can be compared in exact milliseconds.
    ValueDumpServices Services()
    {
        ValueDumpServices services;
        services.create_can = [this] { return std::make_unique<FakeCan>(m_bus); };
        services.clock = m_bus.clock.Clock();
        services.local_time = RunTime;
        services.console = m_console;
        return services;
    }

    int Run(std::vector<std::string> args) { return RunWith(std::move(args), Services()); }

    // Prepends the program name as argv[0]; the pointers in argv refer into args, which lives
    // until ValueDumpMain returns.
    int RunWith(std::vector<std::string> args, const ValueDumpServices& services)
    {
        args.insert(args.begin(), "ValueDump");
        std::vector<const char*> argv;
        for (const std::string& arg : args) {
            argv.push_back(arg.c_str());
        }
        return ValueDumpMain(static_cast<int>(argv.size()), argv.data(), services);
    }

    // Three arguments leave the identifiers at their defaults, shown by the first test as 0x400
    // and 0x401.
    int RunDefault() { return Run({m_source, m_destination, "TarvoNet"}); }

    // Rewinds before reading, so each call returns everything written so far, not only the text
    // since the previous call.
    std::string Console() const
    {
        std::rewind(m_console);
        std::string text;
        for (int c; (c = std::fgetc(m_console)) != EOF;) {
            text += static_cast<char>(c);
        }
        return text;
    }

    std::string Log() const { return ScratchDir::Read(m_dir.File(kParamListLogName)); }

    bool OutputExists() const { return std::filesystem::exists(m_dir.File(kOutputName)); }

    // `value` and `valueHex` of a parameter in the result file.
    std::pair<std::string, std::string> Output(const char* name)
    {
        // Parses the result file on the first call only and reuses it afterwards, so within one
        // test it reflects the first run's file.
        if (!m_output.document_element()) {
            EXPECT_TRUE(m_output.load_file(m_dir.File(kOutputName).c_str()));
        }
        // Returns the first param whose name child matches; on no match it records a failure and
        // returns two empty strings.
        for (const pugi::xpath_node& found : m_output.select_nodes("//param")) {
            const pugi::xml_node param = found.node();
            if (std::string(param.child_value("name")) == name) {
                return {param.child_value("value"), param.child_value("valueHex")};
            }
        }
        ADD_FAILURE() << "no parameter " << name;
        return {};
    }

    // Polls come every 7 ms after a first 5 ms sleep: after 2 s the first
    // request goes out again at every hundredth poll, and the wait ends after 5 s.
    void ExpectRepeatsAndTimeOutOfTheFirstRequest() const
    {
        // Walks the leading writes while they still request number 16, checks that each repeat
        // equals the first request byte for byte, and collects each offset from the first write.
        // After 2107 ms the steps are 700 ms, that is 100 polls of 7 ms, and the write at 5005 ms
        // marks the end of the wait.
        const uint32_t start = m_bus.write_times.at(0);
        std::vector<uint32_t> offsets;
        for (std::size_t i = 0; i < m_bus.written.size() && FakeBus::NumberOf(m_bus.written[i]) == 16; ++i) {
            offsets.push_back(m_bus.write_times[i] - start);
            EXPECT_EQ(std::vector<uint8_t>(m_bus.written[i].data, m_bus.written[i].data + 8),
                      std::vector<uint8_t>(m_bus.written[0].data, m_bus.written[0].data + 8));
        }
        EXPECT_EQ(offsets, (std::vector<uint32_t>{0, 2107, 2807, 3507, 4207, 4907}));
        EXPECT_EQ(m_bus.write_times.at(offsets.size()) - start, 5005u);  // the next parameter's request
    }

    ScratchDir m_dir;
    std::string m_source;
    std::string m_destination;
    std::FILE* m_console = nullptr;
    FakeBus m_bus;
    pugi::xml_document m_output;
};

}  // namespace

TEST_F(ValueDumpRun, ReadsEveryReadableParameterAndSavesTheValues)
{
    // One scripted step serves every request for 16, so both a and c read 0xFFFFFFFF.
    m_bus.script[16] = {{0, ValueAnswer(16, 0xFFFFFFFF)}};
    ASSERT_EQ(RunDefault(), kDumpOk);

    // "w" is write-only; "0x0010" and "16" are the same number.
    EXPECT_EQ(m_bus.RequestedNumbers(), (std::vector<uint16_t>{16, 32, 16}));
    // The request holds byte 0x04, a zero, the number 0x0010 and then a's valueHex 0x01020304 from
    // the source.
    const CanFrame& request = m_bus.written.at(0);
    EXPECT_EQ(request.identifier, kDefaultTxId);
    EXPECT_EQ(request.length, 8);
    EXPECT_EQ(std::vector<uint8_t>(request.data, request.data + 8),
              (std::vector<uint8_t>{0x04, 0x00, 0x00, 0x10, 0x01, 0x02, 0x03, 0x04}));
    // Two filters are set: a fixed pair first, then the lower and higher of the tx and rx
    // identifiers.
    EXPECT_EQ(m_bus.filters, (std::vector<std::pair<uint32_t, uint32_t>>{{0x6C2, 0x6C3}, {0x400, 0x401}}));
    EXPECT_TRUE(m_bus.closed);

    // Same word, different display types: INT_DEZ prints 0xFFFFFFFF as -1, and CONV_FLOAT scales
    // 4294967295 by 0.5 to 2147483647.5, printed with six significant digits as 2.14748e+09; the
    // write-only w keeps its file word and shows error.
    EXPECT_EQ(Output("a"), std::make_pair(std::string("-1"), std::string("0xFFFFFFFF")));
    EXPECT_EQ(Output("w"), std::make_pair(std::string("error"), std::string("0x0000001F")));
    EXPECT_EQ(Output("b"), std::make_pair(std::string("7"), std::string("0x00000007")));
    EXPECT_EQ(Output("c"), std::make_pair(std::string("2.14748e+09"), std::string("0xFFFFFFFF")));

    const std::string console = Console();
    // rfind at position 0 checks that the console starts with the banner; in the GetParam block
    // each list gets one dot per parameter, the write-only one included (3 for L1).
    EXPECT_EQ(console.rfind("\nValueDump 00.04.00\n\nLoadXML " + m_source + " ... OK\nOpenCan TarvoNet ...OK\n", 0), 0u)
        << console;
    EXPECT_NE(console.find("GetParam: 0x400<->0x401 \n -   3 / L1 ...\n -   1 / L2 .\n\nPARAM Response : OK\n"),
              std::string::npos)
        << console;
    EXPECT_NE(console.find("SaveXML " + m_dir.File(kOutputName) + " ... OK\n"), std::string::npos) << console;
    // A run with every read answered writes nothing to the log.
    EXPECT_EQ(Log(), "");
}

TEST_F(ValueDumpRun, PassesOverFramesThatDoNotAnswerTheRequest)
{
    // Holds the bytes of a valid answer but a length of 4, so its value 0x99 must not be taken.
    CanFrame short_answer = ValueAnswer(16, 0x99);
    short_answer.length = 4;
    m_bus.script[16] = {
        {0, ValueAnswer(16, 1, 0x402)},                                     // another identifier
        {CTarvoCan::kStatusFrame, CanFrame{}},                              // a status frame of the driver
        {0, ValueAnswer(17, 2)},                                            // another parameter
        {0, Frame(kDefaultRxId, {0x89, 0, 0, 0, 0x04, 0x01, 0x04, 0x00})},  // greeting
        {0, Frame(0, {})},                                                  // idle tick
        {0, short_answer},
        {0, ValueAnswer(16, 5)},
    };
    ASSERT_EQ(RunDefault(), kDumpOk);
    // Only the last step, a full answer for number 16 on the expected identifier, is accepted;
    // every earlier frame is passed over.
    EXPECT_EQ(Output("a").first, "5");
}

TEST_F(ValueDumpRun, OwnRequestReceivedBackDoesNotDelayTheAnswer)
{
    // The client receives its own request first; the answer behind it is
    // taken in the same poll, 5 + 2 ms after the request.
    m_bus.script[16] = {
        {0, Frame(kDefaultTxId, {0x04, 0, 0, 0x10, 0x01, 0x02, 0x03, 0x04})},
        {0, ValueAnswer(16, 5)},
    };
    ASSERT_EQ(RunDefault(), kDumpOk);
    EXPECT_EQ(Output("a").first, "5");
    EXPECT_EQ(m_bus.write_times.at(1) - m_bus.write_times.at(0), 7u);
}

TEST_F(ValueDumpRun, SilentDeviceTimesOutAfterRepeatingTheRequest)
{
    // Nothing is scripted for 16, so a and c time out while b still reads 7; a failed read turns
    // the result into kDumpParamFailed but the run and the save go on.
    ASSERT_EQ(RunDefault(), kDumpParamFailed);

    ExpectRepeatsAndTimeOutOfTheFirstRequest();

    // A timed-out read keeps the file's valueHex and stores Timeout as its value; the log gives
    // number and word as unprefixed hex.
    EXPECT_EQ(Output("a"), std::make_pair(std::string("Timeout"), std::string("0x01020304")));
    EXPECT_EQ(Output("b").first, "7");
    EXPECT_NE(Console().find("PARAM Response : Timeout\n"), std::string::npos);
    EXPECT_NE(Log().find("\tError\tParam 0010 / ulData 01020304 / Timeout\r\n"), std::string::npos) << Log();
}

TEST_F(ValueDumpRun, EndlessTrafficCannotHoldOffTheTimeOut)
{
    // Frames that answer nothing keep arriving: every poll still ends, so the
    // repeats and the time-out come as on a silent bus.
    m_bus.flood = Frame(kDefaultTxId, {0x04, 0, 0, 0x10, 0, 0, 0, 0});
    ASSERT_EQ(RunDefault(), kDumpParamFailed);
    ExpectRepeatsAndTimeOutOfTheFirstRequest();
    EXPECT_EQ(Output("a").first, "Timeout");
}

// One row: the frames fed to each request for 16, the fake's write result, what a must show, the
// expected return and whether b and c are still requested.
struct StatusCase {
    const char* what;
    std::vector<ReadStep> answer;  // to each request for parameter 16
    uint32_t write_result;
    const char* value;
    const char* value_hex;
    int result;
    bool run_goes_on;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const StatusCase& c, std::ostream* os)
{
    *os << c.what;
}

class ValueDumpStatus : public ValueDumpRun, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(ValueDumpStatus, StatusDecidesValueAndWhetherTheRunGoesOn)
{
    const StatusCase& c = GetParam();
    m_bus.script[16] = c.answer;
    m_bus.write_result = c.write_result;
    ASSERT_EQ(RunDefault(), c.result);

    EXPECT_EQ(Output("a"), std::make_pair(std::string(c.value), std::string(c.value_hex)));
    // If the run goes on, b reads 7 unless writes fail; if it stops after the first request, b and
    // c are saved as error and b keeps its file word 0x00000009.
    if (c.run_goes_on) {
        EXPECT_EQ(m_bus.RequestedNumbers(), (std::vector<uint16_t>{16, 32, 16}));
        EXPECT_EQ(Output("b").first, c.write_result == 0 ? "7" : "error");
    } else {
        EXPECT_EQ(m_bus.RequestedNumbers(), std::vector<uint16_t>{16});
        EXPECT_EQ(Output("b"), std::make_pair(std::string("error"), std::string("0x00000009")));
        EXPECT_EQ(Output("c").first, "error");
    }
    // A failed read prints its word on the console and logs it together with the request's file
    // word 01020304.
    if (c.result != kDumpOk) {
        EXPECT_NE(Console().find(std::string("PARAM Response : ") + c.value + "\n"), std::string::npos);
        EXPECT_NE(Log().find(std::string("Param 0010 / ulData 01020304 / ") + c.value + "\r\n"), std::string::npos)
            << Log();
    }
}

// Status code 0 takes the value (43 as 0x0000002B). Codes 4, 5, 0x10 and 0x11 mark a as refused
// and let the run go on. Code 3, a failed write and a receive failure end the run after the first
// request.
INSTANTIATE_TEST_SUITE_P(
    Answers, ValueDumpStatus,
    ::testing::Values(
        StatusCase{"value", {{0, ValueAnswer(16, 42)}}, 0, "42", "0x0000002A", kDumpOk, true},
        StatusCase{"status0", {{0, StatusAnswer(0, 43)}}, 0, "43", "0x0000002B", kDumpOk, true},
        StatusCase{"code4", {{0, StatusAnswer(4, 99)}}, 0, "no access", "0x01020304", kDumpParamFailed, true},
        StatusCase{"code5", {{0, StatusAnswer(5, 99)}}, 0, "no access", "0x01020304", kDumpParamFailed, true},
        StatusCase{"code0x10", {{0, StatusAnswer(0x10)}}, 0, "out of range", "0x01020304", kDumpParamFailed, true},
        StatusCase{"code0x11", {{0, StatusAnswer(0x11, 99)}}, 0, "modified", "0x01020304", kDumpParamFailed, true},
        StatusCase{"code3", {{0, StatusAnswer(3)}}, 0, "error", "0x01020304", kDumpParamFailed, false},
        StatusCase{"writeFails", {}, CTarvoCan::kTransmitFailed, "error", "0x01020304", kDumpParamFailed, false},
        StatusCase{"extendedFrame",
                   {{CTarvoCan::kReceiveFailed, CanFrame{}}},
                   0,
                   "error",
                   "0x01020304",
                   kDumpParamFailed,
                   false}),
    [](const ::testing::TestParamInfo<StatusCase>& param_info) { return std::string(param_info.param.what); });

TEST_F(ValueDumpRun, IdentifiersComeFromTheCommandLine)
{
    const struct {
        const char* tx;
        const char* rx;
        uint16_t request_id;
        std::pair<uint32_t, uint32_t> filter;
        const char* console;
    } cases[] = {
        {"0x500", "501", 0x500, {0x500, 0x501}, "GetParam: 0x500<->0x501 "},
        {"0x501", "0x500", 0x501, {0x500, 0x501}, "GetParam: 0x501<->0x500 "},
    };
    // Resetting m_bus drops the script, so the device stays silent and each run ends in
    // kDumpParamFailed. "501" without a prefix is read as 0x501, and the filter puts the lower
    // identifier first in either order, so both rows yield {0x500, 0x501}.
    for (const auto& c : cases) {
        m_bus = FakeBus{};
        ASSERT_EQ(Run({m_source, m_destination, "TarvoNet", c.tx, c.rx}), kDumpParamFailed) << c.tx;
        EXPECT_EQ(m_bus.written.at(0).identifier, c.request_id) << c.tx;
        EXPECT_EQ(m_bus.filters.at(1), c.filter) << c.tx;
        EXPECT_NE(Console().find(c.console), std::string::npos) << c.tx;
    }
}

TEST_F(ValueDumpRun, WrongArgumentCountPrintsTheUsage)
{
    // Counts of 0, 2, 4 and 6 arguments are refused; the other tests run with 3 or 5.
    const std::vector<std::vector<std::string>> cases = {{},
                                                         {m_source, m_destination},
                                                         {m_source, m_destination, "net", "0x400"},
                                                         {m_source, m_destination, "net", "0x400", "0x401", "x"}};
    for (const auto& args : cases) {
        EXPECT_EQ(Run(args), kDumpUsageOrLoadFailed) << args.size();
    }
    // No CAN object is created before the arguments are accepted.
    EXPECT_EQ(m_bus.created, 0);
    EXPECT_NE(Console().find("\nValueDump 00.04.00\n\nUsage: ValueDump [SrcXmlFile DstXmlFile CanNet TxID RxID]\n\n"
                             "Params:\nSrcXmlFile     :   path to a XML-File.\n"),
              std::string::npos);
    EXPECT_NE(Console().find("RxID           :   DEDID RxID 0x401.\n\n"), std::string::npos);
}

TEST_F(ValueDumpRun, FailuresBeforeReadingWriteNoFile)
{
    const struct {
        const char* what;
        std::string source;
        uint32_t open_result;
        uint32_t first_filter_result;
        bool no_can_object;
        int result;
        const char* log;
    } cases[] = {
        {"missing source", m_dir.File("none.xml"), 0, 0, false, kDumpUsageOrLoadFailed, "\tError\tLoadXML Error|\r\n"},
        {"malformed source", m_dir.Write("bad.xml", "<cviconfig>"), 0, 0, false, kDumpUsageOrLoadFailed,
         "\tError\tLoadXML Error|\r\n"},
        {"net missing", m_source, CTarvoCan::kNotOpen, 0, false, kDumpOpenCanFailed,
         "\tError\tError: : fake net missing|\r\n"},
        {"filter refused", m_source, 0, CTarvoCan::kFilterFailed, false, kDumpOpenCanFailed,
         "\tError\tError: : fake net missing|\r\n"},
        {"no CAN object", m_source, 0, 0, true, kDumpOpenCanFailed, "\tError\tError: : first OpenCan|\r\n"},
    };
    // Each row starts on a fresh bus. If a CAN object was created it must also be closed; with the
    // null factory created stays 0, so closed must stay false. A refused filter logs the same text
    // as a missing net.
    for (const auto& c : cases) {
        m_bus = FakeBus{};
        m_bus.open_result = c.open_result;
        m_bus.first_filter_result = c.first_filter_result;
        ValueDumpServices services = Services();
        if (c.no_can_object) {
            services.create_can = [] { return nullptr; };
        }
        EXPECT_EQ(RunWith({c.source, m_destination, "TarvoNet"}, services), c.result) << c.what;
        EXPECT_TRUE(m_bus.written.empty()) << c.what;
        EXPECT_EQ(m_bus.closed, m_bus.created == 1) << c.what;
        EXPECT_FALSE(OutputExists()) << c.what;
        EXPECT_NE(Log().find(c.log), std::string::npos) << c.what << Log();
    }
}

TEST_F(ValueDumpRun, UnwritableDestinationFailsTheSave)
{
    m_bus.script[16] = {{0, ValueAnswer(16, 1)}};
    EXPECT_EQ(Run({m_source, m_dir.File("missing/dump.xml"), "TarvoNet"}), kDumpSaveFailed);
    EXPECT_NE(Console().find("SaveXML " + m_dir.File("missing/dump_20130512_143001.xml") + " ... ERROR\n"),
              std::string::npos);
}

// A description may hold its lists in more than one `paramlistlist`
// section, or name the section with a prefix: every list read is saved.
TEST_F(ValueDumpRun, ListsOfEverySectionAreSaved)
{
    m_source = m_dir.Write("sections.xml", R"(<?xml version="1.0"?>
<cviconfig xmlns:d="urn:d">
  <paramlistlist>
    <paramlistlistdesc><name>L1</name><paramlist>
      <param><name>a</name><nr>16</nr><type type="UINT_DEZ"/><acl_mask mask="R"/></param>
    </paramlist></paramlistlistdesc>
  </paramlistlist>
  <paramlistlist>
    <paramlistlistdesc><name>L2</name><paramlist>
      <param><name>b</name><nr>32</nr><type type="UINT_DEZ"/><acl_mask mask="R"/></param>
    </paramlist></paramlistlistdesc>
  </paramlistlist>
  <d:paramlistlist>
    <paramlistlistdesc><name>L3</name><paramlist>
      <param><name>c</name><nr>48</nr><type type="UINT_DEZ"/><acl_mask mask="R"/></param>
    </paramlist></paramlistlistdesc>
  </d:paramlistlist>
</cviconfig>
)");
    m_bus.script[16] = {{0, ValueAnswer(16, 1)}};
    m_bus.script[48] = {{0, ValueAnswer(48, 3)}};
    ASSERT_EQ(RunDefault(), kDumpOk) << Console();
    EXPECT_EQ(m_bus.RequestedNumbers(), (std::vector<uint16_t>{16, 32, 48}));
    EXPECT_EQ(Output("a"), std::make_pair(std::string("1"), std::string("0x00000001")));
    EXPECT_EQ(Output("b"), std::make_pair(std::string("7"), std::string("0x00000007")));
    EXPECT_EQ(Output("c"), std::make_pair(std::string("3"), std::string("0x00000003")));
}

// Bytes before the declaration hide the encoding it declares: such a source
// is refused before anything is requested, instead of being saved with its
// text changed.
TEST_F(ValueDumpRun, SourceWithBytesBeforeTheDeclarationIsRefused)
{
    // A newline precedes a declaration naming ISO-8859-1, and the unit holds a single byte above
    // 0x7F.
    const std::string source =
        m_dir.Write("latin1.xml",
                    "\n<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<cviconfig><paramlistlist>"
                    "<paramlistlistdesc><name>L</name><paramlist><param><name>t</name><unit>\xB0"
                    "C</unit><nr>16</nr><acl_mask mask=\"R\"/></param></paramlist></paramlistlistdesc>"
                    "</paramlistlist></cviconfig>\n");
    EXPECT_EQ(Run({source, m_destination, "TarvoNet"}), kDumpUsageOrLoadFailed);
    // Refused at load, so no CAN object is made and nothing is saved.
    EXPECT_EQ(m_bus.created, 0);
    EXPECT_FALSE(OutputExists());
    const std::string reason = "the XML declaration is not at the start of the file";
    EXPECT_NE(Console().find("LoadXML " + source + " ... ERROR\n"), std::string::npos) << Console();
    EXPECT_NE(Console().find(reason), std::string::npos) << Console();
    EXPECT_NE(Log().find("\tError\tLoadXML Error|\r\n"), std::string::npos) << Log();
    EXPECT_NE(Log().find(reason), std::string::npos) << Log();
}

namespace {

// Lets no file grow beyond `bytes`: a write past it fails (EFBIG) the way a
// full disk fails, instead of ending the process with SIGXFSZ.
class FileSizeLimit {
public:
    // Saves the current limit and SIGXFSZ handler before changing them so the destructor can
    // restore both. The signal is ignored before the soft limit is lowered, and the hard limit is
    // left as it was.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        m_previous_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the limit before the handler, so the signal stays ignored until files may grow
    // again.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previous_handler);
    }
    // A copy would restore the saved limit and handler a second time.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_previous{};
    void (*m_previous_handler)(int) = SIG_DFL;
};

}  // namespace

// The values read are lost when the save fails, so the user must learn why:
// the reason goes to the console and into the log.
TEST_F(ValueDumpRun, SaveFailureNamesTheReason)
{
    // Larger than the file size limit below, unlike the console and the log.
    const std::string large_source =
        m_dir.Write("large.xml", std::string(kDevice) + "<!-- " + std::string(16384, '-') + " -->\n");
    const struct {
        const char* what;
        std::string destination;
        std::string written;  // the time-stamped path
        bool limit_file_size;
        const char* reason;
    } cases[] = {
        {"missing directory", m_dir.File("missing/dump.xml"), m_dir.File("missing/dump_20130512_143001.xml"), false,
         "No such file or directory"},
        {"file cannot grow", m_destination, m_dir.File(kOutputName), true, "File too large"},
    };
    // Each row resets the bus and scripts both readable numbers, so every read succeeds and the
    // run reaches the save.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_bus = FakeBus{};
        m_bus.script[16] = {{0, ValueAnswer(16, 1)}};
        m_bus.script[32] = {{0, ValueAnswer(32, 7)}};
        int result = kDumpOk;
        {
            // The limit lives only for the inner block, so it is lifted before the console and log
            // are read, and it is lifted even if Run throws.
            std::optional<FileSizeLimit> limit;
            if (c.limit_file_size) {
                // 8192 bytes: the 16384-byte comment written back into the result cannot fit,
                // while the console and the log stay below the limit.
                limit.emplace(8192);
            }
            result = Run({large_source, c.destination, "TarvoNet"});
        }
        EXPECT_EQ(result, kDumpSaveFailed);
        // A failed save leaves no partial file at the time-stamped path, and the system's error
        // text follows the quoted path.
        EXPECT_FALSE(std::filesystem::exists(c.written));
        const std::string failure = "Cannot write \"" + c.written + "\": " + c.reason;
        EXPECT_NE(Console().find("SaveXML " + c.written + " ... ERROR\n" + failure + "\n"), std::string::npos)
            << Console();
        EXPECT_NE(Log().find("\tError\tSaveXML Error|\r\n"), std::string::npos) << Log();
        EXPECT_NE(Log().find("\tError\t" + failure + "|\r\n"), std::string::npos) << Log();
    }
}
