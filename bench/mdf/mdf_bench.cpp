// Throughput of the MDF writer: 8-byte frames of a described message written
// to a file in batches as acquisition drains them (128 frames) and as the
// receive dispatcher hands them over (1024), beside the same bytes written
// with plain write(2) calls per batch, the floor of any writer.
#include "daq/mdf_writer.h"
#include "device/can_status_group.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr double kGoalFramesPerSecond = 10e6;
// At the goal rate of 10,000,000 frames/s, 20,000,000 frames take 2 s.
constexpr size_t kFrames = 20'000'000;
// 20,000,000 such records make 260,000,000 bytes, the size the plain-write run reports.
constexpr size_t kRecordBytes = 13;  // record ID, time, 8 data bytes

struct Run {
    double framesPerSecond = 0;
    double megabytesPerSecond = 0;
    double framesPerCpuSecond = 0;  // on a machine shared with other work
    bool complete = false;
};

// Wall-clock and process CPU time (user and system) since a start.
class Stopwatch {
public:
    // Both clocks are read at construction, so a Stopwatch measures from the point it is declared.
    Stopwatch() : wall_(std::chrono::steady_clock::now()), cpu_(CpuSeconds()) {}
    double wallSeconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_).count();
    }
    double cpuSeconds() const { return CpuSeconds() - cpu_; }

private:
    static double CpuSeconds()
    {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    }
    std::chrono::steady_clock::time_point wall_;
    double cpu_;
};

// Rates divide the fixed kFrames by the elapsed times; for example 2.5 s wall and 260,000,000
// bytes give 8,000,000 frames/s and 104.0 MB/s.
Run Rates(const Stopwatch& watch, double bytes, bool complete)
{
    const double wall = watch.wallSeconds();
    return {kFrames / wall, bytes / wall / 1e6, kFrames / watch.cpuSeconds(), complete};
}

std::vector<MdfGroup> Groups()
{
    MdfGroup motor;
    motor.name = "MotorStatus";
    motor.canId = 0x180;
    motor.dlc = 8;
    motor.recordSize = 12;
    motor.writer = MdfRecordWriter::LittleEndian;
    motor.recordId = 1;
    motor.signals.resize(3);
    // Two groups: the 8-byte message with record ID 1 and the group made by MakeCanStatusGroup(2).
    return {motor, MakeCanStatusGroup(2)};
}

Run WriteWithMdfWriter(const std::string& dir, size_t batch)
{
    std::vector<CanMsg> frames(4096);
    // Data bytes are i + b, so the 4096 pooled frames differ from each other.
    for (size_t i = 0; i < frames.size(); ++i) {
        frames[i].id = 0x180;
        frames[i].len = 8;
        for (uint8_t b = 0; b < 8; ++b)
            frames[i].data[b] = static_cast<uint8_t>(i + b);
    }
    MdfWriter writer;
    std::string path = dir + "/bench.mdf";
    // The watch starts before the file is opened, so opening, writing and closing are all timed.
    const Stopwatch watch;
    // A default Run, with zero rates and complete false, marks a file that could not be started.
    if (writer.MdfStartNewFile(path, {}, false, Groups()) != 0)
        return {};
    bool ok = true;
    // The inner bound stops at kFrames: with batches of 1024, 19,531 full batches cover 19,999,744
    // frames and a last one of 256 follows; 128 divides 20,000,000 evenly.
    for (size_t k = 0; k < kFrames && ok; k += batch) {
        for (size_t i = k; i < k + batch && i < kFrames; ++i)
            ok &= writer.MdfWriteMessageToFile(frames[i % frames.size()], static_cast<uint32_t>(i)) == 0;
        // Every batch, the short last one included, ends with MdfEndOfBatch; any nonzero return
        // clears ok and stops the outer loop.
        ok &= writer.MdfEndOfBatch() == 0;
    }
    ok &= writer.MdfCloseFile() == 0;
    // Complete only if every call returned 0 and the first group counted exactly kFrames records;
    // the size is read before the file is removed.
    const Run run =
        Rates(watch, static_cast<double>(std::filesystem::file_size(path)), ok && writer.recordCounts()[0] == kFrames);
    std::filesystem::remove(path);
    return run;
}

Run WriteWithPlainWrites(const std::string& dir, size_t batch)
{
    // One buffer of a whole batch of records, written by a single write(2) per batch.
    const std::vector<uint8_t> bytes(batch * kRecordBytes, 0x5A);
    const std::string path = dir + "/plain.bin";
    const Stopwatch watch;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0;
    for (size_t k = 0; k < kFrames && ok; k += batch)
        ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    // A failed close also marks the run incomplete.
    ok &= fd >= 0 && close(fd) == 0;
    const Run run = Rates(watch, static_cast<double>(kFrames * kRecordBytes), ok);
    std::filesystem::remove(path);
    return run;
}

}  // namespace

int main()
{
    const std::string dir = std::filesystem::temp_directory_path() / ("dedid_bench_mdf_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::printf("MDF writer, %zu frames of 8 bytes (%zu-byte records) into a file in %s\n", kFrames, kRecordBytes,
                dir.c_str());
    std::printf("  %-28s %14s %10s %9s %16s\n", "", "frames/s", "MB/s", "of goal", "frames/CPU-s");
    bool ok = true;
    // Each batch size runs the writer first and then the plain writes into the same directory.
    for (const size_t batch : {size_t{128}, size_t{1024}}) {
        const Run mdf = WriteWithMdfWriter(dir, batch);
        const Run plain = WriteWithPlainWrites(dir, batch);
        // Any incomplete run makes the program exit 1 after all figures are printed.
        ok &= mdf.complete && plain.complete;
        std::printf("  writer, batches of %-8zu %14.0f %10.1f %8.2fx %16.0f\n", batch, mdf.framesPerSecond,
                    mdf.megabytesPerSecond, mdf.framesPerSecond / kGoalFramesPerSecond, mdf.framesPerCpuSecond);
        std::printf("  write(2) only, same bytes   %14.0f %10.1f %8.2fx %16.0f\n", plain.framesPerSecond,
                    plain.megabytesPerSecond, plain.framesPerSecond / kGoalFramesPerSecond, plain.framesPerCpuSecond);
        // Below 1.00 the writer is slower than the plain writes.
        std::printf("  writer / write(2) only      %14.2f\n", mdf.framesPerSecond / plain.framesPerSecond);
    }
    std::printf("  goal: >= %.0f frames/s\n", kGoalFramesPerSecond);
    std::filesystem::remove_all(dir);
    if (!ok) {
        std::printf("  ERROR: a file was not written completely\n");
        return 1;
    }
    return 0;
}
