#pragma once
// ValueDump: reads the value of every readable parameter listed in a device
// description from the device and saves the description with the values.
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "valuedump/dump_clock.h"
#include "valuedump/tarvo_can.h"

// Results of a run; the process exit status is their low byte (255..252).
constexpr int kDumpOk = 0;
constexpr int kDumpUsageOrLoadFailed = -1;
constexpr int kDumpOpenCanFailed = -2;
constexpr int kDumpParamFailed = -3;  // the result file is still saved
constexpr int kDumpSaveFailed = -4;

constexpr uint32_t kDefaultTxId = 0x400;
constexpr uint32_t kDefaultRxId = 0x401;

// What a run needs from its surroundings; tests replace the CAN object, the
// clock and the time of day.
struct ValueDumpServices {
    std::function<std::unique_ptr<CTarvoCan>()> create_can;  // may return null
    DumpClock clock;
    std::function<std::tm()> local_time;
    std::FILE* console = stdout;
};

struct ValueDumpArgs {
    std::string source;
    std::string destination;  // the time of the run is added to the name
    std::string net;
    uint32_t tx_id = kDefaultTxId;
    uint32_t rx_id = kDefaultRxId;
};

// One run on the parsed arguments.
int ValueDumpFlow(const ValueDumpArgs& args, const ValueDumpServices& services);

// The program without its log set-up and key prompt: banner, arguments,
// the run, its log lines.
int ValueDumpMain(int argc, const char* const* argv, const ValueDumpServices& services);
