// ecu-sim: a simulated ECU on a virtual CAN bus.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "sim/description.h"
#include "sim/options.h"
#include "sim/run_loop.h"
#include "sim/sim_device.h"

namespace {

// Prints a usage problem and returns exit status 2; main uses this for option and description
// errors, while failing to join the bus returns 1 instead.
int fail(const std::string& message)
{
    std::fprintf(stderr, "ecu-sim: %s\nTry 'ecu-sim --help'.\n", message.c_str());
    return 2;
}

// examples/device.xml in the working directory, else in the source tree.
std::string defaultDescription()
{
    // This path is relative to the working directory, so the first check depends on where the
    // simulator is started.
    const std::string relative = "examples/device.xml";
    if (std::filesystem::is_regular_file(relative))
        return relative;
    const std::string in_sources = std::string(DEDID_SOURCE_DIR) + "/" + relative;
    if (std::filesystem::is_regular_file(in_sources))
        return in_sources;
    // Empty means neither file exists; main turns that into an error unless --no-description was
    // given.
    return {};
}

}  // namespace

int main(int argc, char** argv)
{
    sim::Options options;
    std::string error;
    // argv[0] is left out of the options.
    if (!sim::parseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error))
        return fail(error);
    if (options.help) {
        std::fputs(sim::usageText(), stdout);
        return 0;
    }

    sim::Description description;
    if (!options.no_description) {
        // An explicit path is passed on without an existence check; loadDescription reports a file
        // that cannot be read.
        const std::string path = options.description.empty() ? defaultDescription() : options.description;
        if (path.empty())
            return fail("no device description: examples/device.xml is neither in the working directory nor in " +
                        std::string(DEDID_SOURCE_DIR) + "; give --description FILE or --no-description");
        std::vector<std::string> warnings;
        const bool loaded = sim::loadDescription(path, description, error, warnings);
        // Warnings are printed before the failure check, so they show even when loading fails.
        for (const std::string& warning : warnings)
            std::fprintf(stderr, "ecu-sim: warning: %s\n", warning.c_str());
        if (!loaded)
            return fail(error);
    }
    if (options.traffic_rate && description.messages.empty())
        return fail("--traffic needs CAN messages (canmsglist) in the device description");

    // With --no-description the description stays empty, so only the command-line settings and
    // built-in defaults shape the device.
    const sim::DeviceConfig config = sim::makeDeviceConfig(options, description);
    sim::SimDevice device(config);
    auto endpoint = vbus::Endpoint::open(options.bus, &error);
    if (!endpoint) {
        std::fprintf(stderr, "ecu-sim: cannot join bus %s: %s\n", options.bus.c_str(), error.c_str());
        return 1;
    }
    const sim::RunSettings settings{options.verbose, options.traffic_rate, description.messages};
    // The device listens on config.rx_id, which may come from the description's canconfig txid
    // when --rx was not given.
    return sim::runOnBus(*endpoint, device, config.rx_id, settings);
}
