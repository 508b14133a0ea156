// ValueDump against ecu-sim: the time to read a description with 500
// readable parameters, beside its floor measured in the same run. The floor
// is a minimal client of the driver that reads the same parameters from the
// same simulator with the same waits as ValueDump's answer wait (5 ms after
// each request, then a look every 2 ms); the same client without any wait
// shows what the driver and the simulator cost by themselves. Rounds
// alternate between the programs and the medians are compared.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/pcan/pcan.h"
#include "platform/pcan/virtual_bus.h"
#include "tests/support/child_process.h"
#include "tests/support/greeting.h"
#include "tests/support/remove_tree.h"
#include "valuedump/dump_clock.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLists = 5;
constexpr int kParamsPerList = 100;
constexpr int kRounds = 3;
constexpr const char* kNet = "BenchNet";
constexpr uint32_t kRequestId = 0x100;
constexpr uint32_t kAnswerId = 0x101;
constexpr auto kAnswerPatience = std::chrono::seconds(1);

std::vector<uint16_t> ParamNumbers()
{
    std::vector<uint16_t> numbers;
    for (int i = 0; i < kLists * kParamsPerList; ++i) {
        numbers.push_back(static_cast<uint16_t>(0x1000 + i));
    }
    return numbers;
}

std::string Description()
{
    std::string xml = "<?xml version=\"1.0\"?>\n<cviconfig>\n<paramlistlist>\n";
    for (int list = 0; list < kLists; ++list) {
        xml += "<paramlistlistdesc><name>List" + std::to_string(list) + "</name><paramlist>\n";
        for (int i = 0; i < kParamsPerList; ++i) {
            const int nr = 0x1000 + list * kParamsPerList + i;
            xml += "<param><name>P" + std::to_string(nr) + "</name><nr>" + std::to_string(nr) +
                   "</nr><type type=\"UINT_DEZ\"/><acl_mask mask=\"RW\"/><valueHex>0x" + std::to_string(i) +
                   "</valueHex></param>\n";
        }
        xml += "</paramlist></paramlistlistdesc>\n";
    }
    return xml + "</paramlistlist>\n</cviconfig>\n";
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A client of its own on the net, for one round; removed at the end so that
// it queues nothing while ValueDump runs.
class MinimalClient {
public:
    bool Open()
    {
        CanMsg first;
        first.id = kRequestId;
        CanMsg last;
        last.id = kAnswerId;
        return CAN_RegisterClient("bench", 0, &m_client) == CAN_ERR_OK &&
               CAN_ConnectToNet(m_client, kNet, &m_net) == CAN_ERR_OK &&
               CAN_RegisterMsg(m_client, m_net, &first, &last) == CAN_ERR_OK;
    }
    ~MinimalClient()
    {
        if (m_client != 0) {
            CAN_DisconnectFromNet(m_client, m_net);
            CAN_RemoveClient(m_client);
        }
    }

    bool Request(uint16_t number)
    {
        CanMsg request;
        request.id = kRequestId;
        request.len = 8;
        request.data[0] = 0x04;  // read
        request.data[2] = static_cast<uint8_t>(number >> 8);
        request.data[3] = static_cast<uint8_t>(number);
        const CanTimestamp now;
        return CAN_Write(m_client, m_net, &request, &now) == CAN_ERR_OK;
    }

    // Reads everything that waits; true when it held the value answer to `number`.
    bool Answered(uint16_t number)
    {
        CanMsg frame;
        CanTimestamp received;
        while (CAN_Read(m_client, &frame, nullptr, &received) == CAN_ERR_OK) {
            if (frame.id == kAnswerId && frame.msgtype == CAN_MSGTYPE_STANDARD && frame.len == 8 &&
                frame.data[0] == 0x84 && frame.data[2] == static_cast<uint8_t>(number >> 8) &&
                frame.data[3] == static_cast<uint8_t>(number)) {
                return true;
            }
        }
        return false;
    }

private:
    HCANCLIENT m_client = 0;
    HCANNET m_net = 0;
};

// Seconds for the minimal client to read every parameter one after another,
// waiting as ValueDump does when `like_valuedump`, else looking again at once;
// nothing when an answer does not come.
std::optional<double> MinimalRead(const std::vector<uint16_t>& numbers, bool like_valuedump)
{
    const DumpClock clock = SystemDumpClock();
    MinimalClient client;
    if (!client.Open()) {
        std::fprintf(stderr, "bench_valuedump: the minimal client could not join %s\n", kNet);
        return std::nullopt;
    }
    const auto start = std::chrono::steady_clock::now();
    for (const uint16_t number : numbers) {
        if (!client.Request(number)) {
            std::fprintf(stderr, "bench_valuedump: the request for 0x%04X could not be sent\n", number);
            return std::nullopt;
        }
        const auto deadline = std::chrono::steady_clock::now() + kAnswerPatience;
        if (like_valuedump) {
            clock.sleep_ms(5);
        }
        for (;;) {
            if (like_valuedump) {
                clock.sleep_ms(2);
            }
            if (client.Answered(number)) {
                break;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                std::fprintf(stderr, "bench_valuedump: no answer for 0x%04X\n", number);
                return std::nullopt;
            }
        }
    }
    return SecondsSince(start);
}

void PrintFigure(const char* what, double seconds, int params)
{
    std::printf("%-44s %7.3f s  %7.1f parameters/s  %6.3f ms/parameter\n", what, seconds, params / seconds,
                seconds * 1000.0 / params);
}

// The rounds against a running simulator; 0 when every run read everything.
int Measure(const fs::path& dir, const std::string& source, const std::string& program)
{
    const std::vector<uint16_t> numbers = ParamNumbers();
    const int params = static_cast<int>(numbers.size());
    std::vector<double> valuedump_runs;
    std::vector<double> floor_runs;
    std::vector<double> bare_runs;
    for (int round = 1; round <= kRounds; ++round) {
        const std::optional<double> floor = MinimalRead(numbers, true);

        const auto start = std::chrono::steady_clock::now();
        std::string console;
        const int status = runProgram({program, source, (dir / "out.xml").string(), kNet, "0x100", "0x101"}, &console);
        const double valuedump = SecondsSince(start);

        const std::optional<double> bare = MinimalRead(numbers, false);
        if (status != 0 || !floor || !bare) {
            std::fprintf(stderr, "bench_valuedump: round %d failed (ValueDump exit status %d)\n%s", round, status,
                         console.c_str());
            return 1;
        }
        std::printf("round %d: ValueDump %.3f s, floor %.3f s, without waits %.3f s\n", round, valuedump, *floor,
                    *bare);
        valuedump_runs.push_back(valuedump);
        floor_runs.push_back(*floor);
        bare_runs.push_back(*bare);
    }

    const double valuedump = Median(valuedump_runs);
    const double floor = Median(floor_runs);
    std::printf("\nmedians of %d rounds, %d parameters each:\n", kRounds, params);
    PrintFigure("ValueDump (whole process, load and save)", valuedump, params);
    PrintFigure("floor: minimal client with ValueDump's waits", floor, params);
    PrintFigure("minimal client without waits", Median(bare_runs), params);
    std::printf("ratio ValueDump / floor: %.3f (goal: at most 1.3)\n", valuedump / floor);
    return 0;
}

}  // namespace

int main()
{
    char pattern[] = "/tmp/bench-valuedump-XXXXXX";
    const fs::path dir = ::mkdtemp(pattern);
    ::setenv("DEDID_PCAN_DIR", (dir / "pcan").c_str(), 1);
    const std::string source = (dir / "params.xml").string();
    std::ofstream(source) << Description();
    const std::string program = (dir / "ValueDump").string();  // its log goes beside it
    fs::copy_file(VALUEDUMP_PATH, program);

    int status = 1;
    if (runProgram({PCAN_NETCONFIG, "add-adapter", "usb", "1", "bench", "bus0"}) == 0 &&
        runProgram({PCAN_NETCONFIG, "add-net", kNet, "usb", "1"}) == 0) {
        std::string error;
        auto listener = vbus::Endpoint::open("bus0", &error);
        ChildProcess sim({ECU_SIM_PATH, "--bus", "bus0", "--description", source});
        if (listener && WaitForGreeting(*listener)) {
            listener.reset();
            status = Measure(dir, source, program);
        } else {
            std::fprintf(stderr, "bench_valuedump: ecu-sim did not start: %s\n", error.c_str());
        }
    } else {
        std::fprintf(stderr, "bench_valuedump: could not set up the driver state\n");
    }
    RemoveTree(dir);
    return status;
}
