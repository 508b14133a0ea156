/*
 * End-to-end tests that run the ecu-sim program as a child process through EcuSimProcess and talk
 * to it over bus0 from the fixture's own endpoint. Most tests first wait for the greeting the
 * simulator sends when it starts. They then send request frames built by the frames.h helpers and
 * compare the answers as 8-byte payloads. Other tests only run the binary to check its exit code
 * and output for bad options and for --help.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <numeric>
#include <random>
#include <thread>

#include "ecu_sim_process.h"
#include "param/crc32.h"

namespace {

using namespace simtest;

class EcuSim : public EcuSimProcess {};

TEST_F(EcuSim, AnswersEveryProtocolPathOnTheBus)
{
    // Parameter 0x110 starts at 650, is readable and writable, and is clamped to 0..1000.
    // Parameter 0x120 holds 5 and needs the password "pw". Memory at 0x3000 holds eight bytes.
    start({"--no-description", "--param", "0x110=650:RW", "--clamp", "0x110=0:1000", "--param", "0x120=5", "--protect",
           "0x120", "--password", "pw", "--memory", "0x3000=0102030405060708"});
    EXPECT_EQ(greeting(), nextPayload());

    // The login step writes this CRC to parameter 0 and its complement to parameter 1.
    const uint32_t crc = BuildCrc32FromString("pw");
    std::array<uint8_t, 256> block;
    std::iota(block.begin(), block.end(), 0);
    struct Step {
        const char* what;
        std::vector<vbus::Frame> requests;
        std::vector<ProtocolFrame> answers;
    };
    // The steps share the simulator's state and must stay in order. The login unlocks 0x120,
    // writing 0x6B2D to parameter 25 enables the flash commands, and the reset turns them off
    // again.
    const Step steps[] = {
        {"read", {readRequest(2)}, {valueAnswer(2, 0x01020300)}},
        {"write clamped", {writeRequest(0x110, 2000)}, {status(17, 1000)}},
        {"read back", {readRequest(0x110)}, {valueAnswer(0x110, 1000)}},
        {"protected", {readRequest(0x120)}, {status(4)}},
        {"login", {writeRequest(0, crc), writeRequest(1, ~crc)}, {status(0, crc), status(0, ~crc)}},
        {"unlocked", {readRequest(0x120)}, {valueAnswer(0x120, 5)}},
        {"table",
         {tableRequest(0x3000, 8)},
         {ProtocolFrame{0x81, 0, 0, 1, 2, 3, 4, 5}, ProtocolFrame{0x81, 0, 5, 6, 7, 8, 0, 0}}},
        {"table outside memory", {tableRequest(0x9000, 4)}, {status(4)}},
        {"heartbeat, then an unknown command", {command(0), command(2)}, {status(1)}},
        {"terminal",
         terminalInput("clear\n"),
         {ProtocolFrame{0x88, 'c', 'l', 'e', 'a', 'r', '\n'}, ProtocolFrame{0x88, 0x1B, '[', '2', 'J'}}},
        {"flash command outside flash mode", {command(0x7F)}, {ProtocolFrame{0x1F}}},
        {"enter flash mode", {writeRequest(25, 0x6B2D)}, {status(0, 0x6B2D)}},
        {"ping", {command(0x7F)}, {ProtocolFrame{0}}},
        {"blank flash CRC", {command(0x7E)}, {ProtocolFrame{0, 0x1D, 0xA3}}},
        {"program a block", programBlock(false, 0x012300, block.data()), {ProtocolFrame{0x00}}},
        {"blank check", {command(0x60)}, {ProtocolFrame{0, 0, 0, 0, 0x00, 0x01, 0x23, 0x00}}},
        {"reset", {writeRequest(0x40FF, 0x0F5F3868)}, {status(0, 0x0F5F3868), greeting()}},
        {"flash mode ended by the reset", {command(0x7F)}, {ProtocolFrame{0x1F}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // exchange waits for exactly answers.size() frames. Any extra answer stays queued and
        // would show up as the first answer of the next step.
        EXPECT_EQ(step.answers, exchange(step.requests, step.answers.size()));
    }
}

TEST_F(EcuSim, FaultAnswersForAnotherParameter)
{
    // With the other-param fault on parameter 5, a read of 5 is answered as parameter 6 with
    // 12345.
    start({"--no-description", "--fault", "other-param", "--fault-param", "5"});
    EXPECT_EQ(greeting(), nextPayload());
    EXPECT_EQ(std::vector{valueAnswer(6, 12345)}, exchange({readRequest(5)}, 1));
    // Reading parameter 4 is expected to give three fields packed as 15 in bits 24-31, 6 in bits
    // 16-23 and 2023 in the low 16 bits.
    EXPECT_EQ(std::vector{valueAnswer(4, (15u << 24) | (6u << 16) | 2023u)}, exchange({readRequest(4)}, 1));
}

TEST_F(EcuSim, EndsCleanlyOnSigintAndSigterm)
{
    // Each pass calls start(), which replaces sim_ and so destroys the ChildProcess of the
    // previous pass.
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        start({"--no-description", "--verbose"});
        EXPECT_EQ(greeting(), nextPayload());
        sim_->signal(signal);
        EXPECT_EQ(0, sim_->wait());
        // Only the test's own socket is left on the bus.
        size_t sockets = 0;
        // The bus directory holds one .sock file per open endpoint, so a count of 1 means the
        // simulator removed its own socket on exit.
        for (const auto& entry : std::filesystem::directory_iterator(vbus::busDirectory("bus0")))
            sockets += entry.path().extension() == ".sock";
        EXPECT_EQ(1u, sockets);
        // With --verbose the simulator logs each frame it sends, so its greeting must appear in
        // the captured output.
        EXPECT_NE(std::string::npos, sim_->readAll().find("tx 0x101 [8] 89 A5 A5 A5 01 01 01 00"));
    }
}

TEST_F(EcuSim, BadOptionsOrDescriptionsEndWithAMessage)
{
    const std::string broken = dir_ + "/broken.xml";
    std::ofstream(broken) << "<cfg><param></cfg>";
    // Each case pairs a command line with a text its output must contain. Passing false to
    // simCommand leaves out --bus.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {simCommand({"--rx", "0x800"}), "--rx"},
        {simCommand({"--bogus"}), "unknown option"},
        {simCommand({"--description", dir_ + "/missing.xml"}), "cannot read"},
        {simCommand({"--description", dir_}), "not a regular file"},
        {simCommand({"--description", broken}), "not a well-formed XML document"},
        {simCommand({"--no-description", "--traffic", "100"}), "--traffic needs CAN messages"},
        {simCommand({"--no-description"}, false), "--bus is required"},
    };
    for (const auto& [command_line, message] : cases) {
        SCOPED_TRACE(message);
        std::string output;
        // Every bad-option case must end with exit code 2.
        EXPECT_EQ(2, runProgram(command_line, &output));
        EXPECT_NE(std::string::npos, output.find(message)) << output;
        EXPECT_NE(std::string::npos, output.find("Try 'ecu-sim --help'.")) << output;
    }
}

TEST_F(EcuSim, HelpNamesTheOptionsOthersRelyOn)
{
    std::string output;
    EXPECT_EQ(0, runProgram(simCommand({"--help"}, false), &output));
    for (const char* option : {"--bus BUS", "--rx ID", "--tx ID", "--description FILE", "--answer-status NR=CODE"})
        EXPECT_NE(std::string::npos, output.find(option)) << option;
}

TEST_F(EcuSim, KeepsAnsweringAfterMalformedFrames)
{
    start({"--no-description"});
    EXPECT_EQ(greeting(), nextPayload());
    // The fixed seed makes the 5000 noise frames the same on every run.
    std::mt19937 random(4711);
    std::vector<vbus::Frame> noise;
    for (int i = 0; i < 5000; ++i) {
        vbus::Frame frame;
        frame.id = kRx;
        // Lengths run from 0 to 8, so short and empty frames are sent as well.
        frame.len = static_cast<uint8_t>(random() % 9);
        for (uint8_t& byte : frame.data)
            byte = static_cast<uint8_t>(random());
        if (frame.data[0] == 1)  // short table reads keep the answers few
            frame.data[2] = 0;
        noise.push_back(frame);
    }
    // The answers to the noise are read while it goes out, as the tool's
    // receive thread would: a bus member that stops reading for a second
    // misses frames, and the read below would be among them. Receiving and
    // sending on one endpoint from two threads is safe: receive() only reads
    // its socket.
    std::atomic<bool> sending{true};
    std::vector<vbus::Frame> answers;
    std::thread reader([&] {
        while (sending)
            client_->receive(answers, 10);
    });
    client_->send(noise.data(), noise.size());
    client_->send(readRequest(2));
    sending = false;
    reader.join();
    // Answers gathered by the reader thread go into pending_, so next() finds them before it
    // receives anything new.
    pending_.insert(pending_.end(), answers.begin(), answers.end());
    // Whatever the noise got as answers, the read that follows it is answered.
    ProtocolFrame answer{};
    // The answers to the noise are skipped until the answer to the read of parameter 2 appears.
    // The limit on iterations stops the loop if that answer never comes.
    for (int i = 0; i < 100000 && answer != valueAnswer(2, 0x01020300); ++i) {
        const vbus::Frame frame = next();
        // next() returns length 0xFF when nothing arrives within kAnswerTimeoutMs.
        ASSERT_NE(0xFF, frame.len) << "no answer to the read after the noise";
        std::copy(std::begin(frame.data), std::end(frame.data), answer.begin());
    }
    EXPECT_EQ(valueAnswer(2, 0x01020300), answer);
}

TEST_F(EcuSim, MeetsTheToolOnTheIdentifiersOfTheDescription)
{
    const std::string description = dir_ + "/ids.xml";
    std::ofstream(description) << "<cfg><header><canconfig><rxid>0x321</rxid><txid>0x320</txid></canconfig></header>"
                                  "<paramlist><param><name>p</name><nr>0x50</nr><valueHex>2A</valueHex></param>"
                                  "</paramlist></cfg>";
    start({"--description", description});
    // The description's rxid and txid are given from the tool's side: the simulator sends on 0x321
    // and listens on 0x320.
    EXPECT_EQ(greeting(0x321, 0x320), nextPayload(0x321));
    // The read of 0x50 is built by hand because readRequest sends on the default kRx and not on
    // 0x320.
    client_->send(frameOn(0x320, words(4, 0x50, 0)));
    EXPECT_EQ(valueAnswer(0x50, 0x2A), nextPayload(0x321));
}

TEST_F(EcuSim, RunsTheExampleDescriptionWithTraffic)
{
    // The example file is found through this environment variable, which must point at the source
    // tree.
    const char* source = std::getenv("DEDID_TEST_SOURCE_DIR");
    ASSERT_TRUE(source);
    start({"--description", std::string(source) + "/examples/device.xml", "--traffic", "2000"});
    EXPECT_EQ(greeting(), nextPayload());
    EXPECT_EQ(std::vector{valueAnswer(2, 0x0104020A)}, exchange({readRequest(2)}, 1));
    // With --traffic the example description's messages appear on 0x180 with 8 bytes and on 0x281
    // with 4 bytes.
    EXPECT_EQ(8, next(0x180).len);
    EXPECT_EQ(4, next(0x281).len);
}

}  // namespace
