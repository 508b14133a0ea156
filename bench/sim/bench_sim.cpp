// Throughput of ecu-sim seen by a client of the CAN driver, as the tool sees
// it: parameter reads answered per second for a client that sends the next
// request as soon as the answer is in (every answer checked for the number
// asked), and the frame rate of the traffic generator with a loss check
// (frames sent by the generator's counters against frames received, gaps,
// late or repeated frames, and the losses the driver reports itself).
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "param/big_endian.h"
#include "param/param_protocol.h"
#include "platform/pcan/adapter_list.h"
#include "platform/pcan/pcan.h"
#include "tests/support/child_process.h"
#include "tests/support/remove_tree.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kMeasureSeconds = 2.0;
// 1 Mbit/s carries about 9,000 frames/s of 8 bytes.
constexpr double kBusLimitFramesPerSecond = 9000.0;
constexpr double kTrafficGoal = 50.0;  // times the bus limit
constexpr double kReadGoal = 20000.0;  // reads answered per second

constexpr uint8_t kAdapterNumber = 1;
constexpr HCANNET kNet = 1;
constexpr const char* kNetName = "BenchNet";
constexpr uint32_t kDeviceRx = 0x100;  // ecu-sim's defaults
constexpr uint32_t kDeviceTx = 0x101;
// Parameters every ecu-sim can read without a description.
constexpr uint16_t kReadable[] = {2, 3, 4, 5, 16, 17, 18, 19, 20, 21};

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::span<const uint8_t> bytesOf(const CanMsg& msg)
{
    return std::span(msg.data).first(std::min<size_t>(msg.len, sizeof msg.data));
}

std::string driverText(uint32_t code)
{
    char text[256] = "";
    CAN_GetErrText(code, text);
    return text;
}

// A client of the net with a reception event, as the tool registers one.
class DriverClient {
public:
    // first and last null: every identifier; else exactly that one.
    static std::unique_ptr<DriverClient> connect(std::optional<uint32_t> only_id)
    {
        auto client = std::unique_ptr<DriverClient>(new DriverClient);
        uint32_t result = CAN_RegisterClient("bench_sim", 0, &client->handle_);
        if (result == CAN_ERR_OK)
            result = CAN_ConnectToNet(client->handle_, kNetName, &client->net_);
        if (result == CAN_ERR_OK && only_id) {
            CanMsg id;
            id.id = *only_id;
            result = CAN_SetClientParam(client->handle_, CAN_PARAM_EXACT_FILTER, 1);
            if (result == CAN_ERR_OK)
                result = CAN_RegisterMsg(client->handle_, client->net_, &id, &id);
        } else if (result == CAN_ERR_OK) {
            result = CAN_RegisterMsg(client->handle_, client->net_, nullptr, nullptr);
        }
        client->event_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (result == CAN_ERR_OK && client->event_ < 0) {
            std::perror("bench_sim: eventfd");
            return nullptr;
        }
        if (result == CAN_ERR_OK)
            result = CAN_SetClientParam(client->handle_, CAN_PARAM_ONRCV_EVENT, client->event_);
        if (result != CAN_ERR_OK) {
            std::fprintf(stderr, "bench_sim: driver client: %s\n", driverText(result).c_str());
            return nullptr;
        }
        return client;
    }

    ~DriverClient()
    {
        if (handle_) {
            CAN_SetClientParam(handle_, CAN_PARAM_ONRCV_EVENT, -1);
            CAN_DisconnectFromNet(handle_, net_);
            CAN_RemoveClient(handle_);
        }
        if (event_ >= 0)
            ::close(event_);
    }

    bool write(uint32_t id, const ProtocolFrame& bytes)
    {
        CanMsg msg;
        msg.id = id;
        msg.msgtype = CAN_MSGTYPE_STANDARD;
        msg.len = 8;
        std::copy(bytes.begin(), bytes.end(), msg.data);
        return CAN_Write(handle_, net_, &msg, nullptr) == CAN_ERR_OK;
    }

    // Waits up to timeout_ms for the reception event, then appends every data
    // frame that waits; of the status frames only overrun reports count.
    size_t read(std::vector<CanMsg>& out, int timeout_ms)
    {
        pollfd wait{event_, POLLIN, 0};
        if (::poll(&wait, 1, timeout_ms) > 0) {
            uint64_t signals = 0;
            [[maybe_unused]] const ssize_t n = ::read(event_, &signals, sizeof signals);
        }
        size_t added = 0;
        CanMsg msg;
        while (CAN_Read(handle_, &msg, nullptr, nullptr) == CAN_ERR_OK) {
            if (msg.msgtype == CAN_MSGTYPE_STATUS) {
                // An overrun report carries the number of frames lost in bytes 4..7.
                if (msg.data[3] & CAN_ERR_QOVERRUN) {
                    ++overrun_reports_;
                    reported_lost_ += GetBigEndian(&msg.data[4], 4);
                }
                continue;
            }
            out.push_back(msg);
            ++added;
        }
        return added;
    }

    // Reads until the device greets on its transmit identifier; the frames
    // read after the greeting are kept in after.
    bool waitForGreeting(std::vector<CanMsg>& after)
    {
        const auto start = Clock::now();
        std::vector<CanMsg> frames;
        while (secondsSince(start) < 5.0) {
            frames.clear();
            read(frames, 100);
            const auto greeting = std::find_if(
                frames.begin(), frames.end(), [](const CanMsg& msg) { return msg.id == kDeviceTx && isGreeting(msg); });
            if (greeting != frames.end()) {
                after.assign(greeting + 1, frames.end());
                return true;
            }
        }
        return false;
    }

    uint64_t overrunReports() const { return overrun_reports_; }
    uint64_t reportedLost() const { return reported_lost_; }

private:
    DriverClient() = default;

    static bool isGreeting(const CanMsg& msg)
    {
        const auto answer = DecodeParamAnswer(bytesOf(msg));
        return answer && std::holds_alternative<Greeting>(*answer);
    }

    HCANCLIENT handle_ = 0;
    HCANNET net_ = 0;
    int event_ = -1;
    uint64_t overrun_reports_ = 0;
    uint64_t reported_lost_ = 0;
};

std::vector<std::string> simCommand(const std::vector<std::string>& options)
{
    std::vector<std::string> args = {ECU_SIM_PATH, "--bus", "bench"};
    args.insert(args.end(), options.begin(), options.end());
    return args;
}

// What one read request got back: the value of the parameter asked for, or a
// wrong answer (a status, or a value for another number).
struct ReadOutcome {
    bool answered = false;
    bool right_number = false;
};

ReadOutcome readOnce(DriverClient& client, uint16_t number, std::vector<CanMsg>& frames)
{
    client.write(kDeviceRx, EncodeParamRequest({ParamCommand::ReadParameter, 0, number, 0}));
    for (;;) {
        frames.clear();
        if (client.read(frames, 1000) == 0)
            return {};
        for (const CanMsg& msg : frames) {
            const auto answer = DecodeParamAnswer(bytesOf(msg));
            if (!answer || std::holds_alternative<Greeting>(*answer))
                continue;
            const auto* value = std::get_if<ParameterValue>(&*answer);
            return {true, value && value->number == number};
        }
    }
}

void measureReads()
{
    auto client = DriverClient::connect(kDeviceTx);
    if (!client)
        return;
    ChildProcess sim(simCommand({"--no-description"}));
    std::vector<CanMsg> frames;
    if (!client->waitForGreeting(frames)) {
        std::printf("reads: ecu-sim did not greet\n");
        return;
    }
    uint64_t answered = 0;
    uint64_t wrong = 0;
    const auto start = Clock::now();
    while (secondsSince(start) < kMeasureSeconds) {
        const uint16_t number = kReadable[answered % std::size(kReadable)];
        const ReadOutcome outcome = readOnce(*client, number, frames);
        if (!outcome.answered) {
            std::printf("reads: no answer to parameter %u within a second\n", number);
            return;
        }
        ++answered;
        wrong += !outcome.right_number;
    }
    const double seconds = secondsSince(start);
    std::printf(
        "parameter reads answered through the driver: %.0f per second (%llu in %.1f s, %llu with a wrong "
        "answer; goal %.0f)\n",
        answered / seconds, static_cast<unsigned long long>(answered), seconds, static_cast<unsigned long long>(wrong),
        kReadGoal);
}

// The frames of one traffic message: each carries its count (32 bits at bit 0).
struct Sequence {
    uint64_t next = 0;  // the count expected next; all below were seen or skipped
    uint64_t received = 0;
    uint64_t missing = 0;  // counts skipped over
    uint64_t gaps = 0;     // places where counts were skipped
    uint64_t late = 0;     // counts below the expected one: repeated or out of order

    void take(uint32_t count)
    {
        ++received;
        if (count == next) {
            ++next;
        } else if (count > next) {
            ++gaps;
            missing += count - next;
            next = uint64_t{count} + 1;
        } else {
            ++late;
        }
    }
};

// Message a (0x180) is little-endian, message b (0x281) big-endian.
constexpr const char* kTrafficDescription = R"(<device><canmsglist>
  <canmsg><name>a</name><canid>0x180</canid><dlc>8</dlc><byteorder byteorder="LITTLE_ENDIAN"/>
    <signal><name>s</name><startbit>0</startbit><nbits>32</nbits></signal></canmsg>
  <canmsg><name>b</name><canid>0x281</canid><dlc>4</dlc><byteorder byteorder="BIG_ENDIAN"/>
    <signal><name>t</name><startbit>0</startbit><nbits>32</nbits></signal></canmsg>
</canmsglist></device>)";

void countTraffic(const std::vector<CanMsg>& frames, std::map<uint32_t, Sequence>& sequences)
{
    for (const CanMsg& msg : frames) {
        if (msg.id == 0x180 && msg.len == 8)
            sequences[msg.id].take(msg.data[0] | msg.data[1] << 8 | msg.data[2] << 16 |
                                   static_cast<uint32_t>(msg.data[3]) << 24);
        else if (msg.id == 0x281 && msg.len == 4)
            sequences[msg.id].take(GetBigEndian(msg.data, 4));
    }
}

void measureTraffic(const std::string& description, const std::string& rate)
{
    auto client = DriverClient::connect(std::nullopt);
    if (!client)
        return;
    ChildProcess sim(simCommand({"--description", description, "--traffic", rate}));
    std::vector<CanMsg> frames;
    frames.reserve(1 << 16);
    if (!client->waitForGreeting(frames)) {
        std::printf("traffic: ecu-sim did not greet\n");
        return;
    }
    // Traffic starts with the greeting: what came with it counts too.
    std::map<uint32_t, Sequence> sequences;
    countTraffic(frames, sequences);
    uint64_t in_window = 0;
    const auto start = Clock::now();
    while (secondsSince(start) < kMeasureSeconds) {
        frames.clear();
        in_window += client->read(frames, 100);
        countTraffic(frames, sequences);
    }
    const double seconds = secondsSince(start);
    // The simulator stops; what it sent before is read to the end, so that
    // only frames that never arrive count as missing.
    sim.signal(SIGTERM);
    sim.wait();
    do {
        frames.clear();
        client->read(frames, 200);
        countTraffic(frames, sequences);
    } while (!frames.empty());

    Sequence total;
    for (const auto& [id, sequence] : sequences) {
        total.next += sequence.next;
        total.received += sequence.received;
        total.missing += sequence.missing;
        total.gaps += sequence.gaps;
        total.late += sequence.late;
    }
    const double per_second = in_window / seconds;
    std::printf(
        "traffic at --traffic %s through the driver: %.0f frames/s received (%.1f x the 1 Mbit/s bus limit; "
        "goal %.0f x)\n",
        rate.c_str(), per_second, per_second / kBusLimitFramesPerSecond, kTrafficGoal);
    std::printf(
        "  loss check: %llu sent (by the counters), %llu received, %llu missing in %llu gaps (%.3f %%), "
        "%llu repeated or out of order, %llu overrun reports of the driver telling of %llu lost frames\n",
        static_cast<unsigned long long>(total.next), static_cast<unsigned long long>(total.received),
        static_cast<unsigned long long>(total.missing), static_cast<unsigned long long>(total.gaps),
        total.next ? 100.0 * total.missing / total.next : 0.0, static_cast<unsigned long long>(total.late),
        static_cast<unsigned long long>(client->overrunReports()),
        static_cast<unsigned long long>(client->reportedLost()));
}

// The net the clients join: a virtual USB adapter on the bench's bus, found
// by its device number, and a net on it, as the tool's set-up registers one.
bool setUpNet()
{
    std::string detail;
    uint32_t result = pcan::addVirtualAdapter({"pcan_usb", kAdapterNumber, "bench", "bench adapter"}, &detail);
    if (result == CAN_ERR_OK)
        result = CAN_SetDeviceName("pcan_usb");
    HCANHW hw = 0;
    for (HCANHW candidate = 1; result == CAN_ERR_OK && candidate <= 16 && !hw; ++candidate) {
        uint8_t number = 0;
        if (CAN_GetHwParam(candidate, CAN_PARAM_USB_DEVNR, &number, 1) == CAN_ERR_OK && number == kAdapterNumber)
            hw = candidate;
    }
    if (result == CAN_ERR_OK && !hw)
        result = CAN_ERR_HWMISSING;
    if (result == CAN_ERR_OK)
        result = CAN_RegisterNet(kNet, kNetName, hw, 0x001C);
    if (result != CAN_ERR_OK)
        std::fprintf(stderr, "bench_sim: setting up the net: %s %s\n", driverText(result).c_str(), detail.c_str());
    return result == CAN_ERR_OK;
}

}  // namespace

int main()
{
    char pattern[] = "/tmp/bench-sim-XXXXXX";
    const std::filesystem::path dir = ::mkdtemp(pattern);
    std::filesystem::create_directory(dir / "sys");
    ::setenv("DEDID_PCAN_DIR", dir.c_str(), 1);
    // No interfaces of this machine: the bench's adapter is the only one.
    ::setenv("DEDID_SYSFS_ROOT", (dir / "sys").c_str(), 1);
    const std::string description = (dir / "traffic.xml").string();
    std::ofstream(description) << kTrafficDescription;

    const bool ready = setUpNet();
    if (ready) {
        measureReads();
        measureTraffic(description, "450000");
        measureTraffic(description, "max");
        CAN_RemoveNet(kNet);
    }
    RemoveTree(dir);
    return ready ? 0 : 1;
}
