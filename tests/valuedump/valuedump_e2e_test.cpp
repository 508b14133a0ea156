// ValueDump end to end: the real program on a private driver state, against
// ecu-sim on a virtual bus, with the net set up by pcan-netconfig.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/pcan/virtual_bus.h"
#include "scratch_dir.h"
#include "tests/support/child_process.h"
#include "tests/support/greeting.h"

namespace {

namespace fs = std::filesystem;

// The net registered by SetUp through pcan-netconfig and opened by every run that gets that far.
constexpr const char* kNet = "TestNet";

// One list with every display type; the device holds other values than the file.
constexpr const char* kTypesDescription = R"(<?xml version="1.0"?>
<cviconfig>
  <!-- display types -->
  <paramlistlist>
    <paramlistlistdesc><name>Values</name><comment>one of each type</comment><paramlist>
      <param><name>UDez</name><nr>0x0200</nr><type type="UINT_DEZ"/><acl_mask mask="R"/><scale>2</scale><offset>1</offset><valueHex>0x00000001</valueHex></param>
      <param><name>IDez</name><nr>513</nr><type type="INT_DEZ"/><acl_mask mask="RW"/></param>
      <param><name>Hex</name><nr>0x0202</nr><type type="UINT_HEX"/><acl_mask mask="R"/></param>
      <!-- a write-only parameter is never requested: the device would stop the run if it were -->
      <param><name>WriteOnly</name><nr>0x0208</nr><type type="UINT_DEZ"/><acl_mask mask="W"/><valueHex>1f</valueHex></param>
      <param><name>Ptr</name><nr>0x0203</nr><type type="POINTER"/><acl_mask mask="R"/></param>
      <param><name>Bin</name><nr>0x0204</nr><type type="UINT_BIN"/><acl_mask mask="R"/></param>
      <param><name>Conv</name><nr>517</nr><type type="CONV_FLOAT"/><acl_mask mask="R"/><scale>0.1</scale></param>
      <param><name>Float</name><nr>0x0206</nr><type type="FLOAT"/><acl_mask mask="R"/><scale>2</scale><offset>1</offset></param>
      <param><name>Stamp</name><nr>0x0207</nr><type type="TIMESTAMP"/><acl_mask mask="R"/></param>
    </paramlist></paramlistlistdesc>
  </paramlistlist>
</cviconfig>
)";

// Every refusal the device can give a read, in the order ValueDump meets them.
constexpr const char* kRefusalsDescription = R"(<?xml version="1.0"?>
<cviconfig>
  <paramlistlist>
    <paramlistlistdesc><name>Refusals</name><paramlist>
      <param><name>Locked</name><nr>0x0300</nr><type type="UINT_HEX"/><acl_mask mask="R"/><valueHex>0x11</valueHex></param>
      <param><name>Range</name><nr>0x0301</nr><type type="UINT_HEX"/><acl_mask mask="R"/><valueHex>0x12</valueHex></param>
      <param><name>Changed</name><nr>0x0302</nr><type type="UINT_HEX"/><acl_mask mask="R"/><valueHex>0x13</valueHex></param>
      <param><name>Silent</name><nr>0x0303</nr><type type="UINT_HEX"/><acl_mask mask="R"/><valueHex>0x14</valueHex></param>
      <param><name>Broken</name><nr>0x0304</nr><type type="UINT_HEX"/><acl_mask mask="R"/><valueHex>0x15</valueHex></param>
      <param><name>After</name><nr>0x0305</nr><type type="UINT_HEX"/><acl_mask mask="R"/><valueHex>0x2A</valueHex></param>
    </paramlist></paramlistlistdesc>
    <paramlistlistdesc><name>Later</name><paramlist>
      <param><name>Unread</name><nr>0x0306</nr><type type="UINT_DEZ"/><acl_mask mask="R"/></param>
    </paramlist></paramlistlistdesc>
  </paramlistlist>
</cviconfig>
)";

// A description that needs no device at all: nothing in it is readable.
constexpr const char* kNothingReadable = R"(<?xml version="1.0"?>
<cviconfig><paramlistlist><paramlistlistdesc><name>L</name><paramlist>
  <param><name>w</name><nr>1</nr><acl_mask mask="W"/></param>
</paramlist></paramlistlistdesc></paramlistlist></cviconfig>
)";

// status stays -1 unless runProgram sets it; result_file is filled by scanning the out directory
// after the run.
struct Outcome {
    int status = -1;
    std::string console;
    std::optional<std::string> result_file;  // the time-stamped output, when written
};

class ValueDumpEndToEnd : public ::testing::Test {
protected:
    // DEDID_PCAN_DIR puts the driver state in the scratch directory. The adapter must exist before
    // the net that names it, and the out directory must exist so that a successful run can save.
    void SetUp() override
    {
        ::setenv("DEDID_PCAN_DIR", dir_.File("pcan").c_str(), 1);
        // A copy of the program of its own, so that its PARAMLIST.log is this test's alone.
        program_ = dir_.File("ValueDump");
        fs::copy_file(VALUEDUMP_PATH, program_);
        ASSERT_EQ(0, runProgram({PCAN_NETCONFIG, "add-adapter", "usb", "1", "sim", "bus0"}));
        ASSERT_EQ(0, runProgram({PCAN_NETCONFIG, "add-net", kNet, "usb", "1"}));
        fs::create_directory(dir_.File("out"));
    }

    void TearDown() override
    {
        // Drops the simulator before clearing the driver directory variable set in SetUp.
        sim_.reset();
        ::unsetenv("DEDID_PCAN_DIR");
    }

    // Starts the simulator and waits for its greeting, so requests never go out before it listens.
    void startSim(std::vector<std::string> options, const std::string& rx = "0x100", const std::string& tx = "0x101")
    {
        // The listener opens on bus0 before the child starts, so the greeting cannot go out
        // unheard. rx and tx are the simulator's identifiers, and their defaults match dump()'s
        // 0x100 and 0x101.
        std::string error;
        auto listener = vbus::Endpoint::open("bus0", &error);
        ASSERT_TRUE(listener) << error;
        options.insert(options.begin(), {ECU_SIM_PATH, "--bus", "bus0", "--rx", rx, "--tx", tx});
        sim_ = std::make_unique<ChildProcess>(options);
        ASSERT_TRUE(WaitForGreeting(*listener)) << "ecu-sim did not greet";
    }

    Outcome run(std::vector<std::string> args)
    {
        // Every entry of the out directory is visited and the last one wins; SetUp leaves it
        // empty, so after a single run it holds at most the time-stamped result.
        args.insert(args.begin(), program_);
        Outcome outcome;
        outcome.status = runProgram(args, &outcome.console);
        for (const auto& entry : fs::directory_iterator(dir_.File("out")))
            outcome.result_file = entry.path().string();
        return outcome;
    }

    Outcome dump(const char* description, std::vector<std::string> ids = {"0x100", "0x101"})
    {
        // source.xml is rewritten on every call; an empty ids vector gives three arguments and so
        // the default identifiers.
        std::vector<std::string> args = {dir_.Write("source.xml", description), dir_.File("out/dump.xml"), kNet};
        args.insert(args.end(), ids.begin(), ids.end());
        return run(args);
    }

    std::string log() const { return ScratchDir::Read(dir_.File("PARAMLIST.log")); }

    ScratchDir dir_;
    std::string program_;
    std::unique_ptr<ChildProcess> sim_;
};

// name -> {valueHex, value} of every parameter in the result file
std::map<std::string, std::pair<std::string, std::string>> resultValues(const std::string& path)
{
    // The pair is {valueHex, value} in that order; a param missing either child maps to an empty
    // string for it.
    pugi::xml_document document;
    EXPECT_TRUE(document.load_file(path.c_str()));
    std::map<std::string, std::pair<std::string, std::string>> values;
    for (const pugi::xpath_node& node : document.select_nodes("//param"))
        values[node.node().child("name").text().get()] = {node.node().child("valueHex").text().get(),
                                                          node.node().child("value").text().get()};
    return values;
}

TEST_F(ValueDumpEndToEnd, ReadsEveryValueAndConvertsItByDisplayType)
{
    // Each --param sets the device's word for a number; 0x208 is write-only on the device and
    // answers status 3.
    startSim({"--no-description", "--param",         "0x200=20",         "--param", "0x201=0xFFFFFFFF", "--param",
              "0x202=0xBEEF",     "--param",         "0x203=0x12345678", "--param", "0x204=5",          "--param",
              "0x205=3",          "--param",         "0x206=0x3FC00000", "--param", "0x207=0x65F81A00", "--param",
              "0x208=1:W",        "--answer-status", "0x208=3"});
    const Outcome outcome = dump(kTypesDescription);
    ASSERT_EQ(0, outcome.status) << outcome.console;
    EXPECT_NE(std::string::npos, outcome.console.find("\nValueDump 00.04.00\n"));
    EXPECT_NE(std::string::npos, outcome.console.find("GetParam: 0x100<->0x101 \n -   9 / Values ........."));
    EXPECT_NE(std::string::npos, outcome.console.find("PARAM Response : OK"));
    ASSERT_TRUE(outcome.result_file);
    EXPECT_EQ(0u, fs::path(*outcome.result_file).filename().string().find("dump_"));

    using Texts = std::pair<std::string, std::string>;
    const auto values = resultValues(*outcome.result_file);
    // UDez 0x14 is 20, times scale 2 plus offset 1 gives 41. Bin prints 5 as 16 binary digits, and
    // Conv 3 times 0.1 gives 0.3. Float 0x3FC00000 is the IEEE single 1.5, times 2 plus 1 gives 4.
    // Hex, Ptr and Stamp show the raw word.
    EXPECT_EQ((Texts{"0x00000014", "41"}), values.at("UDez"));
    EXPECT_EQ((Texts{"0xFFFFFFFF", "-1"}), values.at("IDez"));
    EXPECT_EQ((Texts{"0x0000BEEF", "0x0000BEEF"}), values.at("Hex"));
    EXPECT_EQ((Texts{"0x0000001F", "error"}), values.at("WriteOnly"));
    EXPECT_EQ((Texts{"0x12345678", "0x12345678"}), values.at("Ptr"));
    EXPECT_EQ((Texts{"0x00000005", "0b0000000000000101"}), values.at("Bin"));
    EXPECT_EQ((Texts{"0x00000003", "0.3"}), values.at("Conv"));
    EXPECT_EQ((Texts{"0x3FC00000", "4"}), values.at("Float"));
    EXPECT_EQ((Texts{"0x65F81A00", "0x65F81A00"}), values.at("Stamp"));
    // Everything else of the document is written back.
    EXPECT_NE(std::string::npos, ScratchDir::Read(*outcome.result_file).find("<!-- display types -->"));
    // No read was refused, so nothing is logged.
    EXPECT_EQ("", log());
}

TEST_F(ValueDumpEndToEnd, RefusalsAreRecordedAndAnErrorStopsTheRun)
{
    // Each number is set up for one refusal: 0x300 protected, 0x301 status 0x10, 0x302 status
    // 0x11, 0x303 never answers, 0x304 status 3; 0x305 and 0x306 would answer if asked.
    startSim({"--no-description", "--param",    "0x300=1", "--protect",     "0x300",           "--param",    "0x301=2",
              "--answer-status",  "0x301=0x10", "--param", "0x302=3",       "--answer-status", "0x302=0x11", "--param",
              "0x303=4",          "--fault",    "silent",  "--fault-param", "0x303",           "--param",    "0x304=5",
              "--answer-status",  "0x304=3",    "--param", "0x305=6",       "--param",         "0x306=7"});
    const Outcome outcome = dump(kRefusalsDescription);
    EXPECT_EQ(253, outcome.status) << outcome.console;  // -3: a read failed, the file is still saved
    EXPECT_NE(std::string::npos, outcome.console.find("PARAM Response : error"));
    ASSERT_TRUE(outcome.result_file);

    using Texts = std::pair<std::string, std::string>;
    const auto values = resultValues(*outcome.result_file);
    // Refused reads keep the file's valueHex and show the refusal word; of these, only Broken's
    // error ends the run.
    EXPECT_EQ((Texts{"0x00000011", "no access"}), values.at("Locked"));
    EXPECT_EQ((Texts{"0x00000012", "out of range"}), values.at("Range"));
    EXPECT_EQ((Texts{"0x00000013", "modified"}), values.at("Changed"));
    EXPECT_EQ((Texts{"0x00000014", "Timeout"}), values.at("Silent"));
    EXPECT_EQ((Texts{"0x00000015", "error"}), values.at("Broken"));
    // Nothing is requested after the error, in this list or the next.
    EXPECT_EQ((Texts{"0x0000002A", "error"}), values.at("After"));
    // Unread has no valueHex in the source, so it is saved as 0x00000000.
    EXPECT_EQ((Texts{"0x00000000", "error"}), values.at("Unread"));

    const std::string text = log();
    // Each line gives the number as four and the file word as eight hex digits.
    for (const char* line :
         {"\tError\tParam 0300 / ulData 00000011 / no access\r\n",
          "\tError\tParam 0301 / ulData 00000012 / out of range\r\n",
          "\tError\tParam 0302 / ulData 00000013 / modified\r\n", "\tError\tParam 0303 / ulData 00000014 / Timeout\r\n",
          "\tError\tParam 0304 / ulData 00000015 / error\r\n"})
        EXPECT_NE(std::string::npos, text.find(line)) << line << " in\n" << text;
    // No line for 0x305 shows that After was never requested.
    EXPECT_EQ(std::string::npos, text.find("Param 0305"));
}

TEST_F(ValueDumpEndToEnd, ThreeArgumentsTalkOnTheDefaultIdentifiers)
{
    // The simulator listens on 0x400 and answers on 0x401, which three arguments must reach; UDez
    // 7 becomes 7 * 2 + 1 = 15.
    startSim({"--no-description", "--param", "0x200=7"}, "0x400", "0x401");
    const Outcome outcome = dump(kTypesDescription, {});
    EXPECT_NE(std::string::npos, outcome.console.find("GetParam: 0x400<->0x401 "));
    ASSERT_TRUE(outcome.result_file);
    EXPECT_EQ("15", resultValues(*outcome.result_file).at("UDez").second);
}

TEST_F(ValueDumpEndToEnd, FailuresEndWithTheirExitStatusAndWriteNoResult)
{
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        const char* console;
        std::vector<std::string> log_lines;
    };
    // nothing.xml has no readable parameter, so rows that get past OpenCan send no request, and no
    // simulator is started.
    const std::string nothing = dir_.Write("nothing.xml", kNothingReadable);
    const std::string broken = dir_.Write("broken.xml", "<cviconfig><paramlistlist>");
    const std::string leading_bytes = dir_.Write("leading.xml", std::string("\n") + kNothingReadable);
    const std::string out = dir_.File("out/dump.xml");
    // 255, 254 and 252 are the program's return codes as the low byte of the exit status, like 253
    // above.
    const Case cases[] = {
        {"too few arguments", {nothing, out}, 255, "Usage: ValueDump [SrcXmlFile DstXmlFile CanNet TxID RxID]", {}},
        {"four arguments", {nothing, out, kNet, "0x100"}, 255, "Usage: ValueDump", {}},
        {"missing source", {dir_.File("none.xml"), out, kNet}, 255, "ERROR\n", {"\tError\tLoadXML Error|"}},
        {"malformed source", {broken, out, kNet}, 255, "ERROR\n", {"\tError\tLoadXML Error|"}},
        {"missing net",
         {nothing, out, "NoSuchNet"},
         254,
         "OpenCan NoSuchNet ...ERROR\n",
         {"\tError\t The net 'NoSuchNet' wasn't sucessfully connected|", "\tError\tError: : "}},
        {"unsaveable destination",
         {nothing, dir_.File("no/such/dir/dump.xml"), kNet},
         252,
         "ERROR\nCannot write \"",
         {"\tError\tSaveXML Error|", ": No such file or directory|"}},
        {"bytes before the declaration",
         {leading_bytes, out, kNet},
         255,
         "ERROR\n",
         {"\tError\tLoadXML Error|", "the XML declaration is not at the start of the file"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log is removed first so that no row can match lines left by an earlier row.
        fs::remove(dir_.File("PARAMLIST.log"));
        const Outcome outcome = run(c.args);
        EXPECT_EQ(c.status, outcome.status) << outcome.console;
        EXPECT_NE(std::string::npos, outcome.console.find(c.console)) << outcome.console;
        for (const std::string& line : c.log_lines)
            EXPECT_NE(std::string::npos, log().find(line)) << log();
        EXPECT_FALSE(outcome.result_file);
    }
}

// On a terminal a failed run waits for one key; Ctrl-C counts as that key,
// and the terminal gets its settings back.
TEST_F(ValueDumpEndToEnd, FailedRunOnATerminalWaitsForAKey)
{
    int terminal = -1;
    // The child gets a pseudo-terminal as its console and runs without arguments, which prints the
    // usage and fails.
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        execl(program_.c_str(), program_.c_str(), static_cast<char*>(nullptr));
        // Reached only if execl fails; _exit skips the exit handlers the forked child shares with
        // the test runner.
        _exit(127);
    }
    std::string output;
    pollfd readable{terminal, POLLIN, 0};
    char buffer[256];
    // Reads until the prompt appears, the terminal closes, or nothing arrives for 10 s.
    while (output.find("Press any key to continue...") == std::string::npos && poll(&readable, 1, 10000) > 0) {
        const ssize_t got = read(terminal, buffer, sizeof buffer);
        if (got <= 0)
            break;
        output.append(buffer, static_cast<std::size_t>(got));
    }
    EXPECT_NE(std::string::npos, output.find("Usage: ValueDump")) << output;
    EXPECT_NE(std::string::npos, output.find("Press any key to continue...")) << output;

    // The key goes in once the program reads single keys.
    termios mode{};
    // Waits up to 10 s for canonical mode to be switched off; a key written earlier would sit in
    // the line buffer.
    for (int i = 0; i < 1000 && tcgetattr(terminal, &mode) == 0 && (mode.c_lflag & ICANON) != 0; ++i)
        usleep(10000);
    EXPECT_EQ(0u, mode.c_lflag & ICANON);
    EXPECT_EQ(1, write(terminal, "\x03", 1));

    int status = 0;
    pid_t ended = 0;
    // Waits up to 10 s for the exit, then kills the child so the test cannot hang.
    for (int i = 0; i < 1000 && (ended = waitpid(pid, &status, WNOHANG)) == 0; ++i)
        usleep(10000);
    if (ended == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ADD_FAILURE() << "ValueDump still waits after the key";
    }
    // The run must end normally with the usage failure status and leave echo and line mode
    // switched on again.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(255, WEXITSTATUS(status));
    ASSERT_EQ(0, tcgetattr(terminal, &mode));
    EXPECT_NE(0u, mode.c_lflag & ECHO);
    EXPECT_NE(0u, mode.c_lflag & ICANON);
    close(terminal);
}

}  // namespace
