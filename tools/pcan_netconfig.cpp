// pcan-netconfig: sets up virtual adapters and nets of the CAN driver, and
// puts frames on or reads them from virtual buses.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/pcan/adapter_list.h"
#include "platform/pcan/adapters.h"
#include "platform/pcan/net_registry.h"
#include "platform/pcan/pcan.h"
#include "platform/pcan/registry_text.h"
#include "platform/pcan/virtual_bus.h"
#include "tools/frame_text.h"
#include "tools/netconfig_commands.h"

namespace {

constexpr const char* kUsage =
    "usage: pcan-netconfig COMMAND ...\n"
    "  list                                 adapters and nets\n"
    "  add-adapter usb|pci DEVNR NAME BUS   add a virtual adapter on virtual bus BUS\n"
    "  remove-adapter usb|pci DEVNR         remove a virtual adapter\n"
    "  add-net NAME usb|pci DEVNR [BITRATE] register a net (bit-timing code, default 0x001C)\n"
    "  remove-net NAME                      remove a net\n"
    "  send BUS ID#HEXDATA                  put a frame on a virtual bus, e.g. 101#8400000200000001\n"
    "  dump BUS [SECONDS] [--table]         print the frames of a virtual bus as candump's log lines,\n"
    "                                       (SECONDS.MICROSECONDS) BUS ID#DATA, or as a table\n"
    "  replay BUS FILE [--speed X]          play a candump log onto a virtual bus with its timing\n"
    "                                       scaled by X (default 1; 0: as fast as the bus takes)\n"
    "  status BUS BYTE                      put a status event on a virtual bus\n"
    "State directory: $DEDID_PCAN_DIR (default /tmp/dedid-pcan-<uid>).\n";

// Prints the problem, if there is one, and then the whole usage text to standard error. Every
// command-line error returns 2, while driver failures go through reportFailure and return 1.
int usage(const std::string& problem)
{
    if (!problem.empty())
        std::fprintf(stderr, "pcan-netconfig: %s\n", problem.c_str());
    std::fputs(kUsage, stderr);
    return 2;
}

bool parseFamily(const std::string& text, std::string& family)
{
    // Any text other than usb or pci leaves family empty, which is the failure result.
    family = text == "usb" ? pcan::kFamilyUsb : text == "pci" ? pcan::kFamilyPci : "";
    return !family.empty();
}

bool parseDeviceNumber(const std::string& text, uint8_t& number)
{
    unsigned long value = 0;
    // parseNumber caps the value at 255, so the narrowing to uint8_t keeps it.
    if (!pcan::parseNumber(text, 255, value))
        return false;
    number = static_cast<uint8_t>(value);
    return true;
}

// What is wrong with a name given on the command line; empty when nothing is.
std::string busNameProblem(const std::string& text)
{
    return vbus::isValidBusName(text) ? "" : "'" + text + "' is no bus name: 1..64 letters, digits, '_', '.' or '-'";
}

std::string netNameProblem(const std::string& text)
{
    return pcan::isPrintableName(text, pcan::kMaxNetNameLength)
               ? ""
               : "'" + text + "' is no net name: 1..19 printable characters";
}

// main checks the argument count against kCommands before this runs, so args[0] to args[3] exist.
// Every argument is checked before the driver is called, so a bad name changes nothing.
int addAdapter(const std::vector<std::string>& args)
{
    pcan::VirtualAdapter adapter;
    if (!parseFamily(args[0], adapter.family))
        return usage("adapter type must be usb or pci, not '" + args[0] + "'");
    if (!parseDeviceNumber(args[1], adapter.number))
        return usage("device number must be 0..255, not '" + args[1] + "'");
    adapter.name = args[2];
    adapter.bus = args[3];
    if (!pcan::isPrintableName(adapter.name, pcan::kMaxAdapterNameLength))
        return usage("'" + adapter.name + "' is no adapter name: 1..31 printable characters");
    if (const std::string problem = busNameProblem(adapter.bus); !problem.empty())
        return usage(problem);
    std::string detail;
    if (const uint32_t result = pcan::addVirtualAdapter(adapter, &detail))
        return tools::reportFailure(result, detail);
    return 0;
}

int removeAdapter(const std::vector<std::string>& args)
{
    std::string family, detail;
    uint8_t number = 0;
    if (!parseFamily(args[0], family) || !parseDeviceNumber(args[1], number))
        return usage("expected usb|pci DEVNR");
    if (const uint32_t result = pcan::removeVirtualAdapter(family, number, &detail))
        return tools::reportFailure(result, detail);
    return 0;
}

int addNet(const std::vector<std::string>& args)
{
    pcan::NetEntry net;
    net.name = args[0];
    uint8_t number = 0;
    // The default bit-timing code from the usage text, used when no fourth argument is given.
    unsigned long bitrate = 0x001C;
    if (const std::string problem = netNameProblem(net.name); !problem.empty())
        return usage(problem);
    if (!parseFamily(args[1], net.family) || !parseDeviceNumber(args[2], number))
        return usage("expected NAME usb|pci DEVNR [BITRATE]");
    if (args.size() == 4 && !pcan::parseNumber(args[3], 0xFFFF, bitrate))
        return usage("bit-timing code must be 0..0xFFFF, not '" + args[3] + "'");
    net.bitrate = static_cast<uint16_t>(bitrate);
    std::string detail;
    pcan::Adapter adapter;
    // The net stores the adapter's identity, not the device number given, so the device number
    // must name an adapter that exists at this moment.
    if (const uint32_t result = pcan::findAdapterByNumber(net.family, number, adapter, &detail))
        return tools::reportFailure(result, detail);
    net.adapter = adapter.identity;
    if (const uint32_t result = pcan::registerNet(net, &detail))
        return tools::reportFailure(result, detail);
    std::printf("net %u '%s' registered\n", net.number, net.name.c_str());
    return 0;
}

int removeNet(const std::vector<std::string>& args)
{
    if (const std::string problem = netNameProblem(args[0]); !problem.empty())
        return usage(problem);
    std::string detail;
    if (const uint32_t result = pcan::removeNetNamed(args[0], &detail))
        return tools::reportFailure(result, detail);
    return 0;
}

int send(const std::vector<std::string>& args)
{
    if (const std::string problem = busNameProblem(args[0]); !problem.empty())
        return usage(problem);
    // Only parseFrameText is used, so an error frame cannot be sent here. Status events go through
    // the status command instead.
    const auto frame = tools::parseFrameText(args[1]);
    if (!frame)
        return usage("'" + args[1] + "' is no frame: use ID#DATA, e.g. 101#8400000200000001");
    return tools::sendFrame(args[0], *frame);
}

int status(const std::vector<std::string>& args)
{
    if (const std::string problem = busNameProblem(args[0]); !problem.empty())
        return usage(problem);
    unsigned long byte = 0;
    if (!pcan::parseNumber(args[1], 255, byte))
        return usage("'" + args[1] + "' is no status byte: 0..255, decimal or 0x hexadecimal");
    return tools::sendFrame(args[0], vbus::makeStatusEvent(static_cast<uint8_t>(byte)));
}

// A number from 0 to 1000000, as "seconds" or "--speed" take it.
bool parseAmount(const std::string& text, double& value)
{
    // strtod also leaves end at the start for "", so emptiness is tested separately. "2.5" passes.
    // "2s" stops end at 's' and fails. "-1", "nan" and "inf" fail the range test.
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0' && value >= 0 && value <= 1e6;
}

// Removes the option, and the value after it when it takes one, from args.
// Returns false when the option is there but its value is missing.
bool takeOption(std::vector<std::string>& args, const std::string& option, bool* present, std::string* value)
{
    // Only the first occurrence is taken. A repeated option stays in args, where positionalProblem
    // reports it as unknown.
    const auto found = std::find(args.begin(), args.end(), option);
    *present = found != args.end();
    if (!*present)
        return true;
    if (value) {
        // The value is taken whatever it looks like, so "--speed --table" uses "--table" as the
        // speed, which then fails in parseAmount.
        if (found + 1 == args.end())
            return false;
        *value = *(found + 1);
        // Erasing the value invalidates found, so the option is looked up again before it is
        // erased.
        args.erase(found + 1);
    }
    args.erase(std::find(args.begin(), args.end(), option));
    return true;
}

// What is wrong with the arguments left after the options; empty when nothing is.
std::string positionalProblem(const std::vector<std::string>& args, size_t min, size_t max)
{
    // Any argument left that starts with "--" is an option this command does not know, and it is
    // reported before the count is checked.
    for (const std::string& arg : args) {
        if (arg.starts_with("--"))
            return "unknown option '" + arg + "'";
    }
    return args.size() < min || args.size() > max ? "wrong number of arguments" : "";
}

int dump(const std::vector<std::string>& given)
{
    std::vector<std::string> args = given;
    bool table = false;
    // With no value to take, takeOption cannot fail here, so its result is ignored.
    takeOption(args, "--table", &table, nullptr);
    // kCommands allows 1 to 3 arguments for dump. With --table removed, 1 or 2 remain: the bus and
    // the optional seconds.
    if (const std::string problem = positionalProblem(args, 1, 2); !problem.empty())
        return usage(problem + " for dump");
    if (const std::string problem = busNameProblem(args[0]); !problem.empty())
        return usage(problem);
    // The value stays -1 when no seconds are given, which dumpBus takes as running until
    // interrupted.
    double seconds = -1;
    if (args.size() == 2 && !parseAmount(args[1], seconds))
        return usage("seconds must be a number from 0 to 1000000, not '" + args[1] + "'");
    return tools::dumpBus(args[0], seconds, table ? tools::DumpForm::table : tools::DumpForm::log);
}

int replay(const std::vector<std::string>& given)
{
    std::vector<std::string> args = given;
    bool has_speed = false;
    std::string speed_text;
    // replay allows 2 to 4 arguments: the two positional ones plus "--speed X" in any position.
    if (!takeOption(args, "--speed", &has_speed, &speed_text))
        return usage("--speed needs a value");
    if (const std::string problem = positionalProblem(args, 2, 2); !problem.empty())
        return usage(problem + " for replay");
    if (const std::string problem = busNameProblem(args[0]); !problem.empty())
        return usage(problem);
    // A speed of 1 keeps the log's own timing.
    double speed = 1;
    if (has_speed && !parseAmount(speed_text, speed))
        return usage("speed must be a number from 0 to 1000000, not '" + speed_text + "'");
    return tools::replayLog(args[0], args[1], speed);
}

// One row of kCommands. main checks the argument count against min_args and max_args before
// calling run, so run can index its arguments up to min_args - 1 without checking.
struct Command {
    const char* name;
    size_t min_args;
    size_t max_args;
    int (*run)(const std::vector<std::string>&);
};

// main searches these rows in order for an exact name match. list takes no arguments, so a lambda
// adapts it to the common signature.
const Command kCommands[] = {
    {"list", 0, 0, [](const std::vector<std::string>&) { return tools::listAdaptersAndNets(); }},
    {"add-adapter", 4, 4, addAdapter},
    {"remove-adapter", 2, 2, removeAdapter},
    {"add-net", 3, 4, addNet},
    {"remove-net", 1, 1, removeNet},
    {"send", 2, 2, send},
    {"dump", 1, 3, dump},
    {"replay", 2, 4, replay},
    {"status", 2, 2, status},
};

}  // namespace

int main(int argc, char** argv)
{
    // With no command given, only the usage text is printed, without a problem line.
    if (argc < 2)
        return usage("");
    const std::string name = argv[1];
    // The program name and the command name are left out, so args[0] is the command's first
    // argument.
    const std::vector<std::string> args(argv + 2, argv + argc);
    for (const Command& command : kCommands) {
        if (name != command.name)
            continue;
        if (args.size() < command.min_args || args.size() > command.max_args)
            return usage("wrong number of arguments for " + name);
        return command.run(args);
    }
    // Reached only when no row of kCommands has the given name.
    return usage("unknown command '" + name + "'");
}
