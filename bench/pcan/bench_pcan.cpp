// Throughput and latency of the CAN driver between two processes on one
// virtual bus, beside raw Unix datagram sockets measured in the same run.
//
// A writer process puts frames with CAN_Write; a reader process waits on its
// reception event and reads each frame with CAN_Read as soon as it is told.
// Each frame carries its sequence number and the driver time of its
// CAN_Write. Every phase is judged on its own: frames lost (never arrived),
// gaps, duplicates and frames out of order are counted apart, and latency is
// taken both to the receiving driver's time stamp and to the moment the
// application read the frame.
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/pcan/adapter_list.h"
#include "platform/pcan/driver_clock.h"
#include "platform/pcan/net_registry.h"
#include "platform/pcan/pcan.h"
#include "tests/support/remove_tree.h"

namespace {

constexpr double kClassicCanFramesPerSecond = 9000;  // 8-byte frames at 1 Mbit/s
// Data frames use identifier 0x100 both through the driver and in the raw-socket records, so 0x7FF
// can only be the marker that closes a phase.
constexpr uint32_t kEndMarkerId = 0x7FF;

struct Phase {
    const char* title;
    uint32_t frames;
    double rate;  // frames per second; 0: as fast as the writer can
};

// Each paced phase has as many frames as its rate per second, so it lasts about one second; the
// flat-out phase sends 1,000,000 frames as fast as writes are accepted.
const Phase kPhases[] = {
    {"flat out", 1'000'000, 0},
    {"at classic CAN rate", 9'000, kClassicCanFramesPerSecond},
    {"at 50 x classic CAN rate", 450'000, 50 * kClassicCanFramesPerSecond},
    {"at 100 x classic CAN rate", 900'000, 100 * kClassicCanFramesPerSecond},
    {"at 200 x classic CAN rate", 1'800'000, 200 * kClassicCanFramesPerSecond},
};
constexpr size_t kFlatOutPhase = 0;
constexpr size_t kTargetPhase = 3;  // 100 x classic CAN: 900,000 frames/s
constexpr double kTargetRate = 900'000;
constexpr double kTargetShareOfRawSockets = 0.70;
constexpr uint32_t kLatencyGoalUs = 1000;  // above the machine's own wake-up lateness

// The reader gives up when the writer sends nothing for this long.
constexpr auto kWriterSilenceLimit = std::chrono::seconds(10);
// A paced writer wakes once per slot and writes the frames due by then.
constexpr auto kPacingSlot = std::chrono::milliseconds(1);

// Values are copied in host byte order; both ends run on the same machine, so get32 reads back
// what put32 wrote.
void put32(uint8_t* bytes, uint32_t value)
{
    std::memcpy(bytes, &value, 4);
}

uint32_t get32(const uint8_t* bytes)
{
    uint32_t value;
    std::memcpy(&value, bytes, 4);
    return value;
}

// Truncated to 32 bits the time wraps after about 71.6 minutes; latencies are unsigned 32-bit
// differences, which stay right across one wrap.
uint32_t nowMicros32()
{
    return static_cast<uint32_t>(pcan::driverMicros());
}

// True on CAN_ERR_OK; otherwise prints the driver's text for the code, prefixed with what, to
// stderr.
bool check(uint32_t result, const char* what)
{
    if (result == CAN_ERR_OK)
        return true;
    char text[256];
    CAN_GetErrText(result, text);
    std::fprintf(stderr, "bench_pcan: %s: %s\n", what, text);
    return false;
}

// What arrived of one phase, sequence number by sequence number.
class PhaseTally {
public:
    // One flag per expected sequence number 0..frames-1.
    explicit PhaseTally(uint32_t frames) : seen_(frames, false) {}

    void arrived(uint32_t sequence, uint32_t sent_us, uint32_t stamp_us, uint32_t read_us)
    {
        // Every arrival, duplicates and unknown numbers included, moves the first and last time
        // the delivered rate is computed from.
        const uint64_t now = pcan::driverMicros();
        if (arrivals_++ == 0)
            first_us_ = now;
        last_us_ = now;
        // Numbers beyond the phase's frame count are counted apart and make the phase unclean.
        if (sequence >= seen_.size()) {
            ++foreign_;
            return;
        }
        if (seen_[sequence]) {
            ++duplicates_;
            return;
        }
        seen_[sequence] = true;
        ++unique_;
        // next_ is one past the highest number seen. For 0, 1, 3, 2: 3 is above next_ 2, a gap,
        // and next_ becomes 4; then 2 is below 4 and counts as reordered.
        if (sequence < next_)
            ++reordered_;  // arrived after a later one
        else if (sequence > next_)
            ++gaps_;  // frames skipped here, maybe for good
        next_ = std::max(next_, sequence + 1);
        stamp_latency_.push_back(stamp_us - sent_us);
        read_latency_.push_back(read_us - sent_us);
    }

    struct Figures {
        double delivered_rate = 0;
        uint32_t lost = 0;
        bool clean = false;  // nothing lost, doubled or out of order
        uint32_t read_p99_us = 0;
    };

    Figures report(const char* title, uint32_t overruns, uint32_t transmit_losses)
    {
        Figures f;
        // Every number never marked is lost, whether it left a gap or was the tail of the phase.
        f.lost = static_cast<uint32_t>(seen_.size() - unique_);
        // Delivery is timed from first to last arrival; with a single arrival the span is 0 and
        // the rate is reported as 0.
        const double seconds = (last_us_ - first_us_) / 1e6;
        f.delivered_rate = seconds > 0 ? unique_ / seconds : 0;
        // Gaps do not enter clean themselves: a gap later filled shows up as reordered, one never
        // filled as lost.
        f.clean = f.lost == 0 && duplicates_ == 0 && reordered_ == 0 && foreign_ == 0;
        const auto [stamp_median, stamp_p99, stamp_max] = quantiles(stamp_latency_);
        const auto [read_median, read_p99, read_max] = quantiles(read_latency_);
        f.read_p99_us = read_p99;
        std::printf(
            "%-26s sent %8zu  received %8u  lost %7u  gaps %6u  duplicates %5u  reordered %5u  "
            "delivered %9.0f frames/s = %6.1f x classic CAN  %s\n",
            title, seen_.size(), unique_, f.lost, gaps_, duplicates_, reordered_, f.delivered_rate,
            f.delivered_rate / kClassicCanFramesPerSecond, f.clean ? "lossless" : "NOT LOSSLESS");
        std::printf(
            "%-26s latency to the driver stamp median %5u us  p99 %6u us  max %7u us; "
            "to the application's read median %5u us  p99 %6u us  max %7u us; "
            "receive overruns told %u, transmit losses told %u\n",
            "", stamp_median, stamp_p99, stamp_max, read_median, read_p99, read_max, overruns, transmit_losses);
        std::fflush(stdout);
        return f;
    }

private:
    struct Quantiles {
        uint32_t median, p99, max;
    };
    // quantiles sorts the vector in place; the median is the element at n/2 and p99 the one at
    // 0.99*(n-1) truncated, so for 1,000 values indices 500 and 989.
    static Quantiles quantiles(std::vector<uint32_t>& values)
    {
        if (values.empty())
            return {0, 0, 0};
        std::sort(values.begin(), values.end());
        return {values[values.size() / 2], values[static_cast<size_t>(0.99 * (values.size() - 1))], values.back()};
    }

    std::vector<bool> seen_;
    uint32_t next_ = 0;
    uint32_t unique_ = 0, duplicates_ = 0, reordered_ = 0, gaps_ = 0, foreign_ = 0;
    uint64_t arrivals_ = 0, first_us_ = 0, last_us_ = 0;
    std::vector<uint32_t> stamp_latency_, read_latency_;
};

// How late this machine wakes a thread that sleeps 500 us, over two seconds:
// the floor under any latency figure of a driver that hands frames between
// threads and processes. Returns the p99.
uint32_t measureWakeUpLateness()
{
    using Clock = std::chrono::steady_clock;
    // The loop runs at least once, so late_us is never empty when indexed.
    std::vector<uint32_t> late_us;
    const auto end = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < end) {
        const auto asleep = Clock::now();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        const auto slept = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - asleep).count();
        // A sleep that ends early counts as 0 us late.
        late_us.push_back(static_cast<uint32_t>(std::max<int64_t>(0, slept - 500)));
    }
    std::sort(late_us.begin(), late_us.end());
    const uint32_t p99 = late_us[static_cast<size_t>(0.99 * (late_us.size() - 1))];
    std::printf("wake-up lateness of a 500 us sleep: median %u us, p99 %u us, max %u us\n", late_us[late_us.size() / 2],
                p99, late_us.back());
    std::fflush(stdout);
    return p99;
}

// ---- through the driver ----

bool connect(HCANCLIENT& client, HCANNET& net)
{
    // The && chain stops at the first failure; null first and last identifiers register for every
    // frame.
    return check(CAN_RegisterClient("bench", 0, &client), "register client") &&
           check(CAN_ConnectToNet(client, "bench", &net), "connect") &&
           check(CAN_RegisterMsg(client, net, nullptr, nullptr), "open filter");
}

// Reads every phase and writes one line of figures per phase to out_fd:
// "delivered_rate lost clean read_p99".
int driverReader(int ready_fd, int out_fd)
{
    HCANCLIENT client = 0;
    HCANNET net = 0;
    if (!connect(client, net))
        return 1;
    // Nonblocking, so the read after a poll timeout returns at once instead of waiting.
    const int event = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (!check(CAN_SetClientParam(client, CAN_PARAM_ONRCV_EVENT, event), "reception event"))
        return 1;
    // The byte is sent only after client, filter and event exist, so no frame of the writer can
    // arrive before the reader can receive it.
    [[maybe_unused]] ssize_t ignored = ::write(ready_fd, "r", 1);
    ::close(ready_fd);
    size_t phase = 0;
    PhaseTally tally(kPhases[0].frames);
    uint32_t overruns = 0;
    auto last_frame = std::chrono::steady_clock::now();
    // The loop ends only after the end marker of the last phase, or on the silence limit.
    while (phase < std::size(kPhases)) {
        // The 100 ms poll timeout lets the silence check run even when no event comes.
        pollfd wait{event, POLLIN, 0};
        ::poll(&wait, 1, 100);
        uint64_t signals;
        // Reading the eventfd resets its counter; the frames themselves are taken by the CAN_Read
        // loop below.
        ignored = ::read(event, &signals, sizeof(signals));
        if (std::chrono::steady_clock::now() - last_frame > kWriterSilenceLimit) {
            std::fprintf(stderr, "bench_pcan: no frame for %lld s: the writer stopped\n",
                         static_cast<long long>(kWriterSilenceLimit.count()));
            return 1;
        }
        CanMsg msg;
        CanTimestamp time;
        // Drains every waiting frame per wake-up, since one event can stand for many frames.
        while (CAN_Read(client, &msg, nullptr, &time) == CAN_ERR_OK) {
            const uint32_t read_us = nowMicros32();
            last_frame = std::chrono::steady_clock::now();
            if (msg.msgtype == CAN_MSGTYPE_STATUS) {
                // Each status frame with either overrun flag adds one, whatever the number of
                // frames it lost.
                overruns += (msg.data[3] & (CAN_ERR_QOVERRUN | CAN_ERR_OVERRUN)) != 0;
                continue;
            }
            if (msg.id == kEndMarkerId) {
                // The marker's first four bytes carry the writer's count of transmit-queue-full
                // status frames.
                const uint32_t transmit_losses = get32(msg.data);
                const PhaseTally::Figures f = tally.report(kPhases[phase].title, overruns, transmit_losses);
                char line[128];
                const int n = std::snprintf(line, sizeof(line), "%.0f %u %d %u\n", f.delivered_rate, f.lost,
                                            f.clean ? 1 : 0, f.read_p99_us);
                // One line per phase, in the format runDriverPhases parses.
                ignored = ::write(out_fd, line, static_cast<size_t>(n));
                // After the last phase the tally is left as it is and the outer loop ends.
                if (++phase < std::size(kPhases))
                    tally = PhaseTally(kPhases[phase].frames);
                overruns = 0;
                continue;
            }
            // Bytes 0..3 hold the sequence number and 4..7 the writer's driver time at CAN_Write.
            tally.arrived(get32(msg.data), get32(msg.data + 4), static_cast<uint32_t>(pcan::microsFromTimestamp(time)),
                          read_us);
        }
    }
    CAN_RemoveClient(client);
    return 0;
}

int driverWriter()
{
    HCANCLIENT client = 0;
    HCANNET net = 0;
    if (!connect(client, net))
        return 1;
    uint64_t refused = 0;
    for (const Phase& phase : kPhases) {
        // start is the driver time when the phase begins; both pacing and the printed writer rate
        // use it.
        const uint64_t start = pcan::driverMicros();
        CanMsg msg;
        msg.len = 8;
        msg.id = 0x100;
        auto next_slot = std::chrono::steady_clock::now();
        uint32_t status_frames = 0;
        for (uint32_t i = 0; i < phase.frames; ++i) {
            // Frame i is due once elapsed_us * rate / 1e6 exceeds i: at 9,000 frames/s frame 90
            // waits until 10,000 us. next_slot only moves in 1 ms steps from the phase start, so
            // when it lags the clock sleep_until returns at once and the loop re-checks the time.
            while (phase.rate > 0 && i >= (pcan::driverMicros() - start) * phase.rate / 1e6) {
                next_slot += kPacingSlot;
                std::this_thread::sleep_until(next_slot);
            }
            put32(msg.data, i);
            put32(msg.data + 4, nowMicros32());
            uint32_t result;
            // A full transmit queue is retried after yielding and counted as refused; any other
            // error ends the writer with 1.
            while ((result = CAN_Write(client, net, &msg, nullptr)) == CAN_ERR_QXMTFULL) {
                ++refused;
                std::this_thread::yield();
            }
            if (!check(result, "write"))
                return 1;
        }
        const double seconds = (pcan::driverMicros() - start) / 1e6;
        std::printf("%-26s writer: %u frames in %.3f s = %.0f frames/s\n", phase.title, phase.frames, seconds,
                    phase.frames / seconds);
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // let the reader drain first
        CanMsg status;
        // The writer's own queue is read for status frames with the transmit-queue-full flag;
        // their number goes into the end marker.
        while (CAN_Read(client, &status, nullptr, nullptr) == CAN_ERR_OK)
            status_frames += status.msgtype == CAN_MSGTYPE_STATUS && (status.data[3] & CAN_ERR_QXMTFULL);
        CanMsg end;
        end.id = kEndMarkerId;
        end.len = 4;
        put32(end.data, status_frames);
        check(CAN_Write(client, net, &end, nullptr), "write end marker");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    std::printf("writes refused while the reader was full (retried): %llu\n", static_cast<unsigned long long>(refused));
    std::fflush(stdout);
    CAN_RemoveClient(client);
    return 0;
}

// The per-phase figures as the reader's lines carry them back through the pipe.
struct DriverFigures {
    double delivered_rate = 0;
    uint32_t lost = 0;
    bool clean = false;
    uint32_t read_p99_us = 0;
};

bool runDriverPhases(std::vector<DriverFigures>& figures)
{
    int ready[2], results[2];
    // ready tells the parent that the reader is set up; results carries the reader's figure lines
    // back.
    if (::pipe(ready) != 0 || ::pipe(results) != 0)
        return false;
    // Fork before this process starts any driver thread.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        ::close(results[0]);
        // _Exit ends the child without running this process's exit handlers or destructors.
        std::_Exit(driverReader(ready[1], results[1]));
    }
    ::close(ready[1]);
    ::close(results[1]);
    char byte;
    int status = 1;
    // If the reader fails before writing its byte, the read sees end of file once the child's
    // write end closes at its exit, and the writer never runs.
    if (::read(ready[0], &byte, 1) == 1)
        status = driverWriter();
    // The parent waits for the reader before reading results; the five lines of under 128 bytes
    // each sit in the pipe meanwhile.
    int child_status = 0;
    ::waitpid(child, &child_status, 0);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = ::read(results[0], buffer, sizeof(buffer))) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    ::close(results[0]);
    for (size_t pos = 0; pos < text.size();) {
        DriverFigures f;
        int clean = 0;
        if (std::sscanf(text.c_str() + pos, "%lf %u %d %u", &f.delivered_rate, &f.lost, &clean, &f.read_p99_us) != 4)
            break;
        f.clean = clean == 1;
        figures.push_back(f);
        pos = text.find('\n', pos) + 1;
    }
    // Success needs the writer's 0, a normal exit of the reader with 0, and exactly one parsed
    // line per phase.
    return status == 0 && WIFEXITED(child_status) && WEXITSTATUS(child_status) == 0 &&
           figures.size() == std::size(kPhases);
}

// ---- raw Unix datagram sockets: one 16-byte record per datagram ----

double runRawSockets(const std::string& dir, uint32_t frames)
{
    const std::string path = dir + "/raw.sock";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
    const int receiver = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // A 4 MiB receive buffer is asked for the receiving socket.
    const int size = 4 << 20;
    ::setsockopt(receiver, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
    // A failed bind returns 0, which reportGoals shows as a share of 0 and a missed goal.
    if (::bind(receiver, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
        return 0;
    int results[2];
    if (::pipe(results) != 0)
        return 0;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(results[0]);
        PhaseTally tally(frames);
        uint8_t record[16];
        for (;;) {
            // Datagrams not exactly 16 bytes long are skipped.
            if (::recv(receiver, record, sizeof(record), 0) != sizeof(record))
                continue;
            // Bytes 0..3 hold 0x100 in data records and 0x7FF in the end marker.
            if (get32(record) == kEndMarkerId)
                break;
            const uint32_t now = nowMicros32();
            // Sequence and send time sit at bytes 8 and 12; the receive time stands for both
            // latencies, as there is no driver stamp here.
            tally.arrived(get32(record + 8), get32(record + 12), now, now);
        }
        const PhaseTally::Figures f = tally.report("raw Unix datagram sockets", 0, 0);
        char line[64];
        // The rate is passed on only for a clean run; loss or disorder reports 0.
        const int n = std::snprintf(line, sizeof(line), "%.0f\n", f.clean ? f.delivered_rate : 0);
        [[maybe_unused]] const ssize_t ignored = ::write(results[1], line, static_cast<size_t>(n));
        std::_Exit(0);
    }
    ::close(results[1]);
    const int sender = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ::connect(sender, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    uint8_t record[16] = {};
    put32(record, 0x100);
    record[4] = 8;
    const uint64_t start = pcan::driverMicros();
    for (uint32_t i = 0; i < frames; ++i) {
        put32(record + 8, i);
        put32(record + 12, nowMicros32());
        while (::send(sender, record, sizeof(record), 0) < 0 && errno == EINTR) {}
    }
    const double seconds = (pcan::driverMicros() - start) / 1e6;
    std::printf("%-26s writer: %u frames in %.3f s = %.0f frames/s\n", "raw Unix datagram sockets", frames, seconds,
                frames / seconds);
    std::fflush(stdout);
    put32(record, kEndMarkerId);
    ::send(sender, record, sizeof(record), 0);
    ::waitpid(child, nullptr, 0);
    char text[64] = {};
    [[maybe_unused]] const ssize_t ignored = ::read(results[0], text, sizeof(text) - 1);
    ::close(results[0]);
    ::close(sender);
    ::close(receiver);
    // atof gives 0 when the child wrote nothing.
    return std::atof(text);
}

void reportGoals(const std::vector<DriverFigures>& figures, double raw_rate, uint32_t wake_up_p99)
{
    const DriverFigures& target = figures[kTargetPhase];
    const bool rate_met = target.clean && target.delivered_rate >= kTargetRate;
    std::printf("goal: >= %.0f frames/s across processes with 0 loss (%s): delivered %.0f frames/s, lost %u, %s  %s\n",
                kTargetRate, kPhases[kTargetPhase].title, target.delivered_rate, target.lost,
                target.clean ? "lossless" : "NOT LOSSLESS", rate_met ? "met" : "MISSED");
    // With no raw rate the share is 0 and the goal shows as missed.
    const double share = raw_rate > 0 ? figures[kFlatOutPhase].delivered_rate / raw_rate : 0;
    std::printf(
        "goal: flat-out delivery >= %.0f %% of raw Unix datagram sockets: %.0f of %.0f frames/s = %.1f %%  %s\n",
        100 * kTargetShareOfRawSockets, figures[kFlatOutPhase].delivered_rate, raw_rate, 100 * share,
        share >= kTargetShareOfRawSockets ? "met" : "MISSED");
    // For example a wake-up p99 of 80 us allows 1,080 us.
    const uint32_t limit = kLatencyGoalUs + wake_up_p99;
    // Starts at 1: the latency goal is checked for the paced phases only.
    for (size_t i = 1; i < std::size(kPhases); ++i) {
        std::printf(
            "goal: p99 latency to the reading application < %u us + wake-up lateness p99 %u us = %u us %s: "
            "%u us  %s\n",
            kLatencyGoalUs, wake_up_p99, limit, kPhases[i].title, figures[i].read_p99_us,
            figures[i].read_p99_us < limit ? "met" : "MISSED");
    }
    std::fflush(stdout);
}

}  // namespace

int main()
{
    char pattern[] = "/tmp/bench-pcan-XXXXXX";
    const std::string dir = ::mkdtemp(pattern);
    // DEDID_PCAN_DIR and DEDID_SYSFS_ROOT point into the temporary directory, with sys created
    // empty.
    std::filesystem::create_directory(dir + "/sys");
    ::setenv("DEDID_PCAN_DIR", dir.c_str(), 1);
    ::setenv("DEDID_SYSFS_ROOT", (dir + "/sys").c_str(), 1);
    std::string detail;
    pcan::NetEntry net{0, "pcan_usb", "vdev:1", 0x0014, "bench"};
    // The virtual adapter must exist before the net is registered on it; detail gathers text for
    // the set-up error message.
    uint32_t result = pcan::addVirtualAdapter({"pcan_usb", 1, "bench", "bench adapter"}, &detail);
    if (result == CAN_ERR_OK)
        result = pcan::registerNet(net, &detail);
    if (!check(result, ("set-up: " + detail).c_str()))
        return 1;

    // Order: the machine's wake-up lateness, the raw-socket floor, then the driver phases; goals
    // are reported only if the driver phases all ran.
    const uint32_t wake_up_p99 = measureWakeUpLateness();
    const double raw_rate = runRawSockets(dir, kPhases[kFlatOutPhase].frames);
    std::vector<DriverFigures> figures;
    const bool ran = runDriverPhases(figures);
    if (ran)
        reportGoals(figures, raw_rate, wake_up_p99);
    // The directory is removed whether or not the run succeeded.
    RemoveTree(dir);
    return ran ? 0 : 1;
}
