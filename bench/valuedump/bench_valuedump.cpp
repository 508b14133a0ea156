// ValueDump against ecu-sim: parameters per second for a description with 500
// readable parameters, beside the floor that ValueDump's answer wait sets by
// itself (a 5 ms sleep and one 2 ms poll before the first read of each answer).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/pcan/virtual_bus.h"
#include "tests/support/child_process.h"
#include "tests/support/greeting.h"
#include "tests/support/remove_tree.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLists = 5;
constexpr int kParamsPerList = 100;
constexpr double kFloorMsPerParam = 5.0 + 2.0;

std::string description()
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

}  // namespace

int main()
{
    char pattern[] = "/tmp/bench-valuedump-XXXXXX";
    const fs::path dir = ::mkdtemp(pattern);
    ::setenv("DEDID_PCAN_DIR", (dir / "pcan").c_str(), 1);
    const std::string source = (dir / "params.xml").string();
    std::ofstream(source) << description();
    const std::string program = (dir / "ValueDump").string();  // its log goes beside it
    fs::copy_file(VALUEDUMP_PATH, program);

    int status = 1;
    if (runProgram({PCAN_NETCONFIG, "add-adapter", "usb", "1", "bench", "bus0"}) == 0 &&
        runProgram({PCAN_NETCONFIG, "add-net", "BenchNet", "usb", "1"}) == 0) {
        std::string error;
        auto listener = vbus::Endpoint::open("bus0", &error);
        ChildProcess sim({ECU_SIM_PATH, "--bus", "bus0", "--description", source});
        if (listener && WaitForGreeting(*listener)) {
            listener.reset();
            const auto start = std::chrono::steady_clock::now();
            std::string console;
            status = runProgram({program, source, (dir / "out.xml").string(), "BenchNet", "0x100", "0x101"}, &console);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const int params = kLists * kParamsPerList;
            const double floor_seconds = params * kFloorMsPerParam / 1000.0;
            std::printf("ValueDump read %d parameters in %.3f s: %.1f parameters/s (exit status %d)\n", params, seconds,
                        params / seconds, status);
            std::printf("floor of the answer wait: %.3f s, %.1f parameters/s\n", floor_seconds, params / floor_seconds);
            std::printf("ratio to the floor: %.3f (goal: at most 1.3)\n", seconds / floor_seconds);
        } else {
            std::fprintf(stderr, "bench_valuedump: ecu-sim did not start: %s\n", error.c_str());
        }
    } else {
        std::fprintf(stderr, "bench_valuedump: could not set up the driver state\n");
    }
    RemoveTree(dir);
    return status;
}
