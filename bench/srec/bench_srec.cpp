// Measures the S-record loader and the CRC-16 over a full 4 MiB image, and, where
// srec_cat is installed, srec_cat converting the same file to binary.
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

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;
constexpr std::size_t kBytesPerRecord = 32;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double MegabytesPerSecond(std::size_t bytes, double seconds)
{
    return bytes / 1e6 / seconds;
}

// The whole image in S3 records of 32 bytes, with header and termination record.
std::string MakeFirmwareText(const std::vector<std::uint8_t>& image)
{
    std::string text = SRecord(0, 0, std::vector<std::uint8_t>{'b', 'e', 'n', 'c', 'h'}) + "\r\n";
    for (std::size_t address = 0; address < image.size(); address += kBytesPerRecord) {
        text += SRecord(3, static_cast<std::uint32_t>(address),
                        std::span<const std::uint8_t>(image.data() + address, kBytesPerRecord));
        text += "\r\n";
    }
    text += SRecord(7, 0, {}) + "\r\n";
    return text;
}

std::vector<std::uint8_t> PseudoRandomImage()
{
    std::vector<std::uint8_t> image(FlashImage::kSize);
    std::uint32_t state = 0x12345678;
    for (auto& byte : image) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<std::uint8_t>(state);
    }
    return image;
}

// Runs srec_cat to convert `input` to a binary file; the seconds taken, or a
// negative value when it could not run.
double TimeSrecCat(const std::string& input, const std::string& output)
{
    const char* argv[] = {"srec_cat", input.c_str(), "-o", output.c_str(), "-binary", nullptr};
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "srec_cat", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return SecondsSince(start);
}

std::vector<std::uint8_t> ReadBinary(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

int main()
{
    std::string pattern = (fs::temp_directory_path() / "bench_srec.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path dir = pattern;
    const std::string mot_path = (dir / "firmware.mot").string();
    const std::string bin_path = (dir / "firmware.bin").string();

    const std::vector<std::uint8_t> expected = PseudoRandomImage();
    const std::string text = MakeFirmwareText(expected);
    std::ofstream(mot_path, std::ios::binary) << text;
    std::printf("S-record file: %zu bytes, %zu records of %zu data bytes\n", text.size(),
                expected.size() / kBytesPerRecord, kBytesPerRecord);

    FlashImage image;
    const SRecordLoadHooks hooks{[](const std::string&) {}, [](float) {}};
    double load_seconds = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        if (LoadHexFile(mot_path, image, hooks) != 0) {
            std::fprintf(stderr, "loading failed\n");
            return 1;
        }
        load_seconds = std::min(load_seconds, SecondsSince(start));
    }
    const bool loaded_right = std::equal(expected.begin(), expected.end(), image.data());

    double crc_seconds = 1e9;
    std::uint16_t crc = 0;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        crc = crc16_CalculateCrc(image.data(), image.size());
        crc_seconds = std::min(crc_seconds, SecondsSince(start));
    }

    std::printf("load (file read, parse, CRC): %.2f ms, %.0f MB/s of S-record text, image %s\n", load_seconds * 1e3,
                MegabytesPerSecond(text.size(), load_seconds), loaded_right ? "correct" : "WRONG");
    std::printf("CRC-16 of 4 MiB: %.2f ms, %.0f MB/s, CRC=%04X (goal: under 15 ms)\n", crc_seconds * 1e3,
                MegabytesPerSecond(image.size(), crc_seconds), crc);

    const double srec_cat_seconds = TimeSrecCat(mot_path, bin_path);
    if (srec_cat_seconds < 0) {
        std::printf("srec_cat: not available\n");
    } else {
        const bool agrees = ReadBinary(bin_path) == expected;
        std::printf("srec_cat to binary: %.2f ms, %.0f MB/s, output %s\n", srec_cat_seconds * 1e3,
                    MegabytesPerSecond(text.size(), srec_cat_seconds), agrees ? "agrees" : "DIFFERS");
        std::printf("speed ratio ours/srec_cat: %.1f (goal: at least 3)\n", srec_cat_seconds / load_seconds);
    }
    fs::remove_all(dir);
    return loaded_right ? 0 : 1;
}
