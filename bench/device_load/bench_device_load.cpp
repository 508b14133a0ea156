// Load time of large device descriptions. Each shape is loaded at a small and
// a ten times larger size; a time ratio near 10 shows linear growth.
#include "device/xml_loader.h"
#include "platform/debug_output.h"

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {
using Generator = std::function<void(std::ofstream&, size_t bytes)>;

// One parameter list whose entries are added until the stream position reaches the requested size.
void ManyParameters(std::ofstream& out, size_t bytes)
{
    out << "<paramlistlist><paramlistlistdesc><name>Big</name><paramlist>\n";
    // tellp gives the bytes written so far, so each generator overshoots the size by at most one
    // entry plus its closing tags; the number in nr wraps at 65535.
    for (size_t i = 0; static_cast<size_t>(out.tellp()) < bytes; ++i)
        out << "<param><name>P" << i << "</name><comment>Parameter number " << i << "</comment><nr>" << i % 65535
            << "</nr><type type=\"CONV_FLOAT\"/><acl_mask mask=\"RW\"/>"
            << "<offset>-40</offset><scale>0.1</scale><valueHex>0x0000002A</valueHex></param>\n";
    out << "</paramlist></paramlistlistdesc></paramlistlist>\n";
}

void ManyMessages(std::ofstream& out, size_t bytes)
{
    out << "<canmsglist>\n";
    // Only 254 messages are kept; the rest are read and reported, which is the
    // work to measure as well.
    for (size_t i = 0; static_cast<size_t>(out.tellp()) < bytes; ++i) {
        // Identifiers wrap at 0x800, so from the 2049th message on they repeat.
        out << "<canmsg><name>M" << i << "</name><canid>" << i % 0x800 << "</canid><dlc>8</dlc>"
            << "<byteorder byteorder=\"LITTLE_ENDIAN\"/>";
        for (int s = 0; s < 8; ++s)
            out << "<signal><name>S" << s << "</name><startbit>" << s * 8 << "</startbit><nbits>8</nbits>"
                << "<unit>V</unit><factor>0.5</factor></signal>";
        out << "</canmsg>\n";
    }
    out << "</canmsglist>\n";
}

// One message given ever more signals, all at start bit 0.
void ManySignals(std::ofstream& out, size_t bytes)
{
    out << "<canmsglist><canmsg><name>Wide</name><canid>0x100</canid><dlc>8</dlc>\n";
    for (size_t i = 0; static_cast<size_t>(out.tellp()) < bytes; ++i)
        out << "<signal><name>S" << i << "</name><startbit>0</startbit><nbits>8</nbits></signal>\n";
    out << "</canmsg></canmsglist>\n";
}

// A single comment element filled with 1000-character lines.
void HugeTexts(std::ofstream& out, size_t bytes)
{
    out << "<header><comment>";
    const std::string line(1000, 'c');
    while (static_cast<size_t>(out.tellp()) < bytes)
        out << line << "\n";
    out << "</comment></header>\n";
}

// One parameter with a growing run of note children before its nr.
void ManyChildrenInOneParam(std::ofstream& out, size_t bytes)
{
    out << "<paramlistlist><paramlistlistdesc><paramlist><param>\n";
    while (static_cast<size_t>(out.tellp()) < bytes)
        out << "<note>filler</note>\n";
    out << "<nr>1</nr></param></paramlist></paramlistlistdesc></paramlistlist>\n";
}

// Only the load call is timed; a failed load prints its error and still returns its time.
double LoadSeconds(const std::string& path)
{
    DescriptionUi ui;
    const auto start = std::chrono::steady_clock::now();
    const Result<DeviceModel> model = xmlLoadDeviceModel(path, ui);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!model)
        std::fprintf(stderr, "%s\n", model.error().c_str());
    return seconds;
}

// The inner scope closes the stream, so the file is complete on disk before it is loaded; every
// call overwrites the same path.
double Measure(const Generator& generate, size_t bytes, const std::string& path)
{
    {
        std::ofstream out(path, std::ios::binary);
        out << "<?xml version=\"1.0\"?>\n<cviconfig>\n";
        generate(out, bytes);
        out << "</cviconfig>\n";
    }
    return LoadSeconds(path);
}
}  // namespace

int main()
{
    // Debug text of the loader is discarded during the runs.
    SetDebugOutputSink([](const std::string&) {});
    // The process id keeps concurrent runs on separate files.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("dedid_bench_" + std::to_string(getpid()) + ".xml")).string();
    const struct {
        const char* name;
        Generator generate;
    } shapes[] = {
        {"many parameters", ManyParameters},
        {"many messages", ManyMessages},
        {"many signals", ManySignals},
        {"huge comment", HugeTexts},
        {"children of one param", ManyChildrenInOneParam},
    };
    // 5 << 20 is 5,242,880 bytes and 50 << 20 is 52,428,800.
    const size_t small = 5u << 20;
    const size_t large = 50u << 20;
    std::printf("%-24s %10s %10s %8s\n", "shape", "5 MB [s]", "50 MB [s]", "ratio");
    for (const auto& shape : shapes) {
        const double smallTime = Measure(shape.generate, small, path);
        const double largeTime = Measure(shape.generate, large, path);
        // A ratio of 10.0 means load time grew in step with size; for example 0.120 s and 1.320 s
        // give 11.0.
        std::printf("%-24s %10.3f %10.3f %8.1f\n", shape.name, smallTime, largeTime, largeTime / smallTime);
    }
    // The one file is removed only after every shape has run.
    std::filesystem::remove(path);
    return 0;
}
