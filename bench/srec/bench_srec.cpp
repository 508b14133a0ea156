// Measures the S-record loader and the CRC-16 over a full 4 MiB image, and, where
// srec_cat is installed, srec_cat converting the same file to binary. Both are
// timed the same way: as whole processes on the same file, alternating, several
// runs each, compared by their medians. "bench_srec --load FILE" is the
// process that loads the file with our loader.
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "flash/crc16.h"
#include "flash/srec_loader.h"
#include "tests/flash/srec_records.h"

// The process environment, handed unchanged to every process spawned by TimeProcess.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// In-process runs: the loader and the CRC each report the fastest of these, so runs after the
// first see a warm file cache.
constexpr int kRuns = 5;
// Odd, so Median picks a single middle run: with 9 values it returns the sorted value at index 4.
constexpr int kProcessRuns = 9;
// Data bytes per S3 record. The image size must be a multiple of it, since MakeFirmwareText always
// takes a full span; a 4 MiB image gives 4194304 / 32 = 131072 records.
constexpr std::size_t kBytesPerRecord = 32;

double SecondsSince(Clock::time_point start)
{
    // Floating seconds, so sub-millisecond times keep their precision.
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double MegabytesPerSecond(std::size_t bytes, double seconds)
{
    // Decimal megabytes: 10,000,000 bytes in 0.5 s give 20 MB/s.
    return bytes / 1e6 / seconds;
}

// The whole image in S3 records of 32 bytes, with header and termination record.
std::string MakeFirmwareText(const std::vector<std::uint8_t>& image)
{
    // A type 0 record at address 0 carrying the five bytes of "bench"; every record is followed by
    // CRLF.
    std::string text = SRecord(0, 0, std::vector<std::uint8_t>{'b', 'e', 'n', 'c', 'h'}) + "\r\n";
    for (std::size_t address = 0; address < image.size(); address += kBytesPerRecord) {
        // Type 3 records carry a 32-bit address, enough for any offset in the image.
        text += SRecord(3, static_cast<std::uint32_t>(address),
                        std::span<const std::uint8_t>(image.data() + address, kBytesPerRecord));
        text += "\r\n";
    }
    // A type 7 record with start address 0 and no data ends the file.
    text += SRecord(7, 0, {}) + "\r\n";
    return text;
}

std::vector<std::uint8_t> PseudoRandomImage()
{
    std::vector<std::uint8_t> image(FlashImage::kSize);
    // A fixed nonzero seed makes every run produce the same image; xorshift with a zero state
    // would stay zero and fill the image with zeros.
    std::uint32_t state = 0x12345678;
    for (auto& byte : image) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Keeps the low 8 bits of each new state.
        byte = static_cast<std::uint8_t>(state);
    }
    return image;
}

// Runs a program to its end; the seconds taken, or a negative value when it
// could not run or failed.
double TimeProcess(const std::vector<std::string>& args)
{
    // Points into the strings of args, which must outlive the spawn; posix_spawnp does not change
    // them, so the const_cast only fits its signature.
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    // posix_spawnp needs a null-terminated argument list.
    argv.push_back(nullptr);
    // Started before the spawn, so process creation is part of the measured time.
    const auto start = Clock::now();
    pid_t pid = 0;
    // Searches PATH when argv[0] has no slash, so "srec_cat" works by name. A program that cannot
    // be found gives -1 here.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    // A waitpid error, death by a signal and a nonzero exit status all count as failure.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return SecondsSince(start);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // Needs a non-empty vector. With an even count it returns the upper of the two middle values.
    return values[values.size() / 2];
}

// The process that the whole-process comparison times: load, check, exit.
int LoadOnly(const char* path)
{
    FlashImage image;
    const SRecordLoadHooks hooks{[](const std::string&) {}, [](float) {}};
    // Any nonzero loader result becomes exit status 1, which TimeProcess reports as a failure.
    return LoadHexFile(path, image, hooks) == 0 ? 0 : 1;
}

std::vector<std::uint8_t> ReadBinary(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    // Reads the whole file as bytes. A missing file gives an empty vector, which then compares
    // unequal to the image.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv)
{
    // The child mode is checked first, so a timed child creates no temporary directory and writes
    // no file.
    if (argc == 3 && std::string(argv[1]) == "--load")
        return LoadOnly(argv[2]);

    std::string pattern = (fs::temp_directory_path() / "bench_srec.XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, which the writable buffer of pattern allows.
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path dir = pattern;
    const std::string mot_path = (dir / "firmware.mot").string();
    const std::string bin_path = (dir / "firmware.bin").string();

    const std::vector<std::uint8_t> expected = PseudoRandomImage();
    const std::string text = MakeFirmwareText(expected);
    // The temporary stream is flushed and closed at the end of this statement, before anything
    // reads the file.
    std::ofstream(mot_path, std::ios::binary) << text;
    std::printf("S-record file: %zu bytes, %zu records of %zu data bytes\n", text.size(),
                expected.size() / kBytesPerRecord, kBytesPerRecord);

    // One image is reused across runs, each load overwriting it; only the last load is checked.
    FlashImage image;
    const SRecordLoadHooks hooks{[](const std::string&) {}, [](float) {}};
    // Starts far above any real time so the first run always replaces it.
    double load_seconds = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        if (LoadHexFile(mot_path, image, hooks) != 0) {
            std::fprintf(stderr, "loading failed\n");
            return 1;
        }
        load_seconds = std::min(load_seconds, SecondsSince(start));
    }
    // Compares the first kSize bytes of the loaded image with the generated one.
    const bool loaded_right = std::equal(expected.begin(), expected.end(), image.data());

    double crc_seconds = 1e9;
    std::uint16_t crc = 0;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        crc = crc16_CalculateCrc(image.data(), image.size());
        crc_seconds = std::min(crc_seconds, SecondsSince(start));
    }

    std::printf("in-process load (file read, parse, CRC), best of %d warm runs: %.2f ms, %.0f MB/s of text, image %s\n",
                kRuns, load_seconds * 1e3, MegabytesPerSecond(text.size(), load_seconds),
                loaded_right ? "correct" : "WRONG");
    std::printf("CRC-16 of 4 MiB: %.2f ms, %.0f MB/s, CRC=%04X (goal: under 15 ms)\n", crc_seconds * 1e3,
                MegabytesPerSecond(image.size(), crc_seconds), crc);

    // Whole processes, alternating ours and srec_cat so that both see the same
    // machine state; medians of kProcessRuns each.
    const std::string self = fs::canonical("/proc/self/exe").string();
    std::vector<double> ours;
    std::vector<double> theirs;
    // Cleared by the first failed srec_cat run, after which srec_cat is not started again. Its
    // figures are printed only when every run succeeded, so the -1 pushed on a failure never
    // reaches Median.
    bool srec_cat_runs = true;
    for (int run = 0; run < kProcessRuns; ++run) {
        // Within each round ours runs before srec_cat.
        const double our_seconds = TimeProcess({self, "--load", mot_path});
        if (our_seconds < 0) {
            std::fprintf(stderr, "loading in a process failed\n");
            return 1;
        }
        ours.push_back(our_seconds);
        if (srec_cat_runs) {
            const double seconds = TimeProcess({"srec_cat", mot_path, "-o", bin_path, "-binary"});
            srec_cat_runs = seconds >= 0;
            theirs.push_back(seconds);
        }
    }
    std::printf("whole process, median of %d: ours %.2f ms (%.0f MB/s of text)\n", kProcessRuns, Median(ours) * 1e3,
                MegabytesPerSecond(text.size(), Median(ours)));
    if (!srec_cat_runs) {
        std::printf("srec_cat: not available\n");
    } else {
        // Checks the binary written by the last srec_cat run against the generated image.
        const bool agrees = ReadBinary(bin_path) == expected;
        std::printf("whole process, median of %d: srec_cat to binary %.2f ms (%.0f MB/s), output %s\n", kProcessRuns,
                    Median(theirs) * 1e3, MegabytesPerSecond(text.size(), Median(theirs)),
                    agrees ? "agrees" : "DIFFERS");
        // A value above 1 means our loader finished faster than srec_cat.
        std::printf("speed ratio ours/srec_cat (process medians): %.1f (goal: at least 3)\n",
                    Median(theirs) / Median(ours));
    }
    // Removes the temporary directory together with the .mot and .bin files.
    fs::remove_all(dir);
    // Only the in-process image check decides the exit status; a differing srec_cat output does
    // not.
    return loaded_right ? 0 : 1;
}
