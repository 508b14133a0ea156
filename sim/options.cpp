/*
 * Turns the command-line arguments into Options. optionTable binds each option name to a handler
 * that parses its value into Options or into its DeviceConfig. parseOptions walks the arguments,
 * looks up each handler and stops at the first error. Parameter options collect ParamOverride
 * entries instead of changing parameters directly: makeDeviceConfig later rebuilds the parameter
 * map from the description and then applies the overrides in command-line order. Handlers report
 * problems as text, which parseOptions prefixes with the option's name.
 */
#include "sim/options.h"

#include <algorithm>
#include <functional>
#include <set>
#include <string_view>

#include "flash/flash_protocol.h"
#include "platform/canframe/bus_name.h"
#include "sim/numbers.h"
#include "sim/sim_device.h"

namespace sim {
namespace {

// These limits are in bytes: one for the --password text and one for the decoded bytes of a single
// --memory block.
constexpr size_t kMaxPasswordLength = 254;
constexpr size_t kMaxMemoryBlock = 65536;

struct Split {
    std::string_view head;
    std::optional<std::string_view> tail;
};

// Splits at the first separator only, so "a=b=c" gives head "a" and tail "b=c". Without a
// separator the tail is empty, which lets callers tell "NR" from "NR=".
Split splitOnce(std::string_view text, char separator)
{
    const auto at = text.find(separator);
    if (at == std::string_view::npos)
        return {text, std::nullopt};
    return {text.substr(0, at), text.substr(at + 1)};
}

// 'text', for messages. Built by appending: g++ 12 at -O3 takes a string
// inserted in front of a temporary for an overlapping copy (-Wrestrict).
std::string quoted(std::string_view text)
{
    std::string out(1, '\'');
    out.append(text);
    out += '\'';
    return out;
}

// Every value parser returns an empty text on success, else what is wrong.
using Handler = std::function<std::string(std::string_view)>;

struct CommandLineOption {
    const char* name;
    bool takes_value;
    Handler handle;
};

// out is written only on success. The message quotes the text, as in "'x' is not an address".
std::string parseNumber(std::string_view text, uint32_t max, uint32_t& out, const char* what)
{
    const auto value = parseUnsigned(text, max);
    if (!value)
        return quoted(text) + " is not " + what;
    out = *value;
    return {};
}

std::string parseParamNumber(std::string_view text, uint16_t& out)
{
    uint32_t value = 0;
    std::string error = parseNumber(text, 0xFFFF, value, "a parameter number from 0 to 0xFFFF");
    // On error value stays 0, so out becomes 0; parseOptions stops on the message anyway.
    out = static_cast<uint16_t>(value);
    return error;
}

std::string parseAccess(std::string_view text, uint8_t& out)
{
    // Matching is exact and case-sensitive: "r" or "rw" are refused.
    if (text == "R")
        out = kAccessRead;
    else if (text == "W")
        out = kAccessWrite;
    else if (text == "RW")
        out = kAccessRead | kAccessWrite;
    else
        return "access '" + std::string(text) + "' is not R, W or RW";
    return {};
}

// NR=VALUE[:ACCESS]
std::string parseParam(std::string_view text, ParamOverride& out)
{
    // Example: "5=-1:R" splits into number "5" and the rest "-1:R", which is split again at ':'.
    const Split parts = splitOnce(text, '=');
    if (!parts.tail)
        return "expected NR=VALUE[:ACCESS]";
    if (std::string error = parseParamNumber(parts.head, out.number); !error.empty())
        return error;
    const Split value = splitOnce(*parts.tail, ':');
    const auto number = parseInteger(value.head);
    // This accepts -0x80000000 up to 0xFFFFFFFF. Negative values are stored in two's complement,
    // so -1 becomes 0xFFFFFFFF.
    if (!number || *number < INT32_MIN)
        return quoted(value.head) + " is not a 32-bit value";
    out.value = static_cast<uint32_t>(*number);
    // Without :ACCESS the override leaves access unset, so a described parameter keeps its access
    // in makeDeviceConfig.
    if (value.tail) {
        uint8_t access = 0;
        if (std::string error = parseAccess(*value.tail, access); !error.empty())
            return error;
        out.access = access;
    }
    return {};
}

// NR=MIN:MAX
std::string parseRange(std::string_view text, bool clamp, ParamOverride& out)
{
    const Split parts = splitOnce(text, '=');
    // With value_or(""), one check covers both a missing '=' and a missing ':'.
    const Split limits = splitOnce(parts.tail.value_or(""), ':');
    if (!parts.tail || !limits.tail)
        return "expected NR=MIN:MAX";
    if (std::string error = parseParamNumber(parts.head, out.number); !error.empty())
        return error;
    const auto min = parseInteger(limits.head);
    const auto max = parseInteger(*limits.tail);
    // The limits keep parseInteger's signed range, so "-100:100" works and MIN may equal MAX.
    if (!min || !max || *min > *max)
        return quoted(*parts.tail) + " is not a range MIN:MAX with MIN <= MAX";
    out.range = ValueRange{*min, *max, clamp};
    return {};
}

// NR=CODE
std::string parseForcedStatus(std::string_view text, std::map<uint16_t, uint16_t>& out)
{
    const Split parts = splitOnce(text, '=');
    if (!parts.tail)
        return "expected NR=CODE";
    uint16_t number = 0;
    if (std::string error = parseParamNumber(parts.head, number); !error.empty())
        return error;
    uint32_t code = 0;
    if (std::string error = parseNumber(*parts.tail, 0xFFFF, code, "a status code of 0 to 0xFFFF"); !error.empty())
        return error;
    // A repeated NR replaces the earlier code.
    out[number] = static_cast<uint16_t>(code);
    return {};
}

// A.B.C.D, most significant first
std::string parseVersion(std::string_view text, uint32_t& out)
{
    out = 0;
    std::string_view rest = text;
    for (int i = 0; i < 4; ++i) {
        const Split parts = splitOnce(rest, '.');
        const auto byte = parseUnsigned(parts.head, 255);
        // The first three parts must be followed by a dot and the fourth must not, so "1.2.3" and
        // "1.2.3.4.5" both fail.
        if (!byte || (i < 3) != parts.tail.has_value())
            return quoted(text) + " is not a version A.B.C.D of four numbers 0..255";
        out = (out << 8) | *byte;
        rest = parts.tail.value_or("");
    }
    return {};
}

// D.M.YYYY: day in bits 31..24, month in 23..16, year in 15..0
std::string parseDate(std::string_view text, uint32_t& out)
{
    const Split day = splitOnce(text, '.');
    const Split month = splitOnce(day.tail.value_or(""), '.');
    const auto d = parseUnsigned(day.head, 31);
    const auto m = parseUnsigned(month.head, 12);
    const auto y = parseUnsigned(month.tail.value_or(""), 0xFFFF);
    // Only the ranges are checked, not the days of each month, so "31.2.2023" passes. "15.6.2023"
    // gives 0x0F0607E7.
    if (!d || !m || !y || *d == 0 || *m == 0)
        return quoted(text) + " is not a date D.M.YYYY";
    out = (*d << 24) | (*m << 16) | *y;
    return {};
}

// CODE[:DATA[:STAMP]]
std::string parseError(std::string_view text, ErrorEntry& out)
{
    const Split code = splitOnce(text, ':');
    // The "0" fallback makes DATA 0 when only CODE is given.
    const Split data = splitOnce(code.tail.value_or("0"), ':');
    const auto c = parseUnsigned(code.head, 0xFFFF);
    const auto d = parseUnsigned(data.head, 0xFFFF);
    // Code 0 is refused, while data may be 0.
    if (!c || *c == 0 || !d)
        return quoted(text) + " is not CODE[:DATA[:STAMP]] with a code 1..0xFFFF and data 0..0xFFFF";
    out.code = static_cast<uint16_t>(*c);
    out.data = static_cast<uint16_t>(*d);
    // Without a STAMP the entry's stamp stays empty.
    if (data.tail) {
        const auto stamp = parseUnsigned(*data.tail);
        if (!stamp)
            return quoted(*data.tail) + " is not a 32-bit time stamp";
        out.stamp = *stamp;
    }
    return {};
}

// ADDR=HEXBYTES
std::string parseMemory(std::string_view text, MemoryBlock& out)
{
    const Split parts = splitOnce(text, '=');
    if (!parts.tail)
        return "expected ADDR=HEXBYTES";
    if (std::string error = parseNumber(parts.head, 0xFFFFFFFFu, out.address, "an address"); !error.empty())
        return error;
    const std::string_view hex = *parts.tail;
    // The length is checked before any parsing, so an odd digit count is refused as a whole; 65536
    // pairs make at most 65536 bytes.
    if (hex.empty() || hex.size() % 2 || hex.size() / 2 > kMaxMemoryBlock)
        return "memory bytes must be 1 to 65536 pairs of hexadecimal digits";
    for (size_t i = 0; i < hex.size(); i += 2) {
        // A two-character text can never carry a 0x prefix for parseHex, so each pair must be
        // exactly two hexadecimal digits.
        const auto byte = parseHex(hex.substr(i, 2));
        if (!byte || hex[i] == 'x' || hex[i + 1] == 'x')
            return quoted(hex.substr(i, 2)) + " is not a hexadecimal byte";
        out.bytes.push_back(static_cast<uint8_t>(*byte));
    }
    return {};
}

// EVENT@MS[/PERIOD]
std::string parseEvent(std::string_view text, ScheduledEvent& out)
{
    const Split at = splitOnce(text, '@');
    if (!at.tail)
        return "expected EVENT@MS[/PERIOD]";
    // The timing is parsed before the kind, so a bad time is reported before an unknown event
    // name.
    const Split times = splitOnce(*at.tail, '/');
    const auto start = parseUnsigned(times.head);
    // PERIOD defaults to 0, which sends the event once.
    const auto period = parseUnsigned(times.tail.value_or("0"));
    if (!start || !period)
        return quoted(*at.tail) + " is not MS[/PERIOD] in milliseconds";
    out.at_ms = *start;
    out.period_ms = *period;

    const Split event = splitOnce(at.head, '=');
    const std::string_view kind = event.head;
    const std::string_view arg = event.tail.value_or("");
    uint32_t value = 0;
    // hello takes no argument: "hello=1" falls through to the unknown-event message.
    if (kind == "hello" && !event.tail) {
        out.kind = ScheduledEvent::Kind::Greeting;
    } else if (kind == "bus-status") {
        out.kind = ScheduledEvent::Kind::BusStatus;
        if (std::string error = parseNumber(arg, 0xFF, value, "a status byte"); !error.empty())
            return error;
    } else if (kind == "status") {
        out.kind = ScheduledEvent::Kind::Status;
        if (std::string error = parseNumber(arg, 0xFFFF, value, "a status code"); !error.empty())
            return error;
    } else if (kind == "trap") {
        out.kind = ScheduledEvent::Kind::Trap;
        const Split trap = splitOnce(arg, ':');
        if (std::string error = parseNumber(trap.head, 0xFF, value, "a trap code"); !error.empty())
            return error;
        // INFO defaults to 0 and is written directly into arg2.
        if (std::string error = parseNumber(trap.tail.value_or("0"), 0xFFFF, out.arg2, "16-bit trap information");
            !error.empty())
            return error;
    } else if (kind == "unclaimed") {
        out.kind = ScheduledEvent::Kind::Unclaimed;
        // This identifier is used when unclaimed has no =ID.
        value = 0x7EF;
        if (event.tail)
            if (std::string error = parseNumber(arg, 0x7FF, value, "an identifier from 0 to 0x7FF"); !error.empty())
                return error;
    } else {
        return "unknown event '" + std::string(at.head) +
               "' (hello, bus-status=BYTE, status=CODE, trap=CODE[:INFO], unclaimed[=ID])";
    }
    // Greeting leaves value at 0, so its arg1 is 0.
    out.arg1 = value;
    return {};
}

std::string parseFault(std::string_view text, Faults& out)
{
    const Split parts = splitOnce(text, '=');
    const std::string_view kind = parts.head;
    const std::string_view arg = parts.tail.value_or("");
    uint32_t value = 0;
    // silent and other-param take no argument; given one, they fall through to the unknown-fault
    // message. Several --fault options add up in the same Faults.
    if (kind == "silent" && !parts.tail) {
        out.silent = true;
    } else if (kind == "other-param" && !parts.tail) {
        out.other_param = true;
    } else if (kind == "delay") {
        if (std::string error = parseNumber(arg, 60000, value, "a delay of 0 to 60000 ms"); !error.empty())
            return error;
        out.delay_ms = value;
    } else if (kind == "every") {
        if (std::string error = parseNumber(arg, 1000000, value, "a count of 1 to 1000000"); !error.empty())
            return error;
        // parseNumber allows 0, so the lower limit of the count is checked here.
        if (value == 0)
            return "'0' is not a count of 1 to 1000000";
        out.every = value;
    } else if (kind == "length") {
        // The limit is 7 because Faults.length stands for a length other than the usual 8.
        if (std::string error = parseNumber(arg, 7, value, "a wrong length of 0 to 7"); !error.empty())
            return error;
        out.length = static_cast<uint8_t>(value);
    } else {
        return "unknown fault '" + std::string(text) + "' (silent, delay=MS, every=N, length=N, other-param)";
    }
    return {};
}

// BLOCK[:CODE]
std::string parseFlashNak(std::string_view text, FlashNak& out)
{
    const Split parts = splitOnce(text, ':');
    const auto block = parseUnsigned(parts.head);
    // Any status but 0 (positive) and kFlashNotInFlashMode is a refusal.
    const auto code = parseUnsigned(parts.tail.value_or("1"), kFlashNotInFlashMode - 1);
    // Block 0 and code 0 are refused. The block has no upper limit beyond 32 bits.
    if (!block || *block == 0 || !code || *code == 0)
        return quoted(text) + " is not BLOCK[:CODE] with a block from 1 and a code 1..0x1E";
    out.block = *block;
    out.code = static_cast<uint8_t>(*code);
    return {};
}

std::vector<CommandLineOption> optionTable(Options& o)
{
    // Every handler below keeps references into o and d, so the table can only be used while the
    // Options it was built for exists.
    DeviceConfig& d = o.device;
    // Runs fill on a new parameter setting and keeps the setting when it is good.
    const auto paramOverride = [&o](const std::function<std::string(ParamOverride&)>& fill) {
        ParamOverride setting;
        std::string error = fill(setting);
        if (error.empty())
            o.overrides.push_back(setting);
        return error;
    };
    // Builds the handler for an option that sets one fixed parameter's value through a text
    // parser; --sw-version, --prod-date and --serial use it.
    const auto fixedValue = [paramOverride](uint16_t number, std::string (*parse)(std::string_view, uint32_t&)) {
        return [paramOverride, number, parse](std::string_view v) {
            return paramOverride([&](ParamOverride& p) {
                uint32_t value = 0;
                p.number = number;
                std::string error = parse(v, value);
                p.value = value;
                return error;
            });
        };
    };
    // given marks the identifier as chosen on the command line, so makeDeviceConfig does not
    // replace it with the description's.
    const auto identifier = [](uint16_t& target, bool& given) {
        return [&target, &given](std::string_view v) {
            uint32_t value = 0;
            std::string error = parseNumber(v, 0x7FF, value, "an identifier from 0 to 0x7FF");
            target = static_cast<uint16_t>(value);
            given = true;
            return error;
        };
    };
    return {
        {"help", false,
         [&o](std::string_view) {
             o.help = true;
             return std::string();
         }},
        {"verbose", false,
         [&o](std::string_view) {
             o.verbose = true;
             return std::string();
         }},
        {"bus", true,
         [&o](std::string_view v) {
             o.bus = v;
             // The bus name is stored before it is validated; an invalid name ends parsing with
             // the message.
             return vbus::isValidBusName(o.bus) ? std::string()
                                                : quoted(o.bus) + " is not a bus name (1..64 of A-Z a-z 0-9 _ . -)";
         }},
        {"rx", true, identifier(d.rx_id, o.rx_given)},
        {"tx", true, identifier(d.tx_id, o.tx_given)},
        {"description", true,
         [&o](std::string_view v) {
             o.description = v;
             // An empty --description= is refused, because main reads an empty path as "use the
             // default file".
             return v.empty() ? "needs a file name" : std::string();
         }},
        {"no-description", false,
         [&o](std::string_view) {
             o.no_description = true;
             return std::string();
         }},
        {"password", true,
         [&d](std::string_view v) {
             d.password = v;
             // The password is stored before the length check; a password that is too long ends
             // parsing.
             return v.size() <= kMaxPasswordLength ? std::string() : "a password has at most 254 characters";
         }},
        {"param", true,
         [paramOverride](std::string_view v) {
             return paramOverride([&](ParamOverride& p) { return parseParam(v, p); });
         }},
        {"range", true,
         [paramOverride](std::string_view v) {
             return paramOverride([&](ParamOverride& p) { return parseRange(v, false, p); });
         }},
        {"clamp", true,
         [paramOverride](std::string_view v) {
             return paramOverride([&](ParamOverride& p) { return parseRange(v, true, p); });
         }},
        {"protect", true,
         [paramOverride](std::string_view v) {
             return paramOverride([&](ParamOverride& p) {
                 // protect is set on the override, and makeDeviceConfig ORs it into the parameter.
                 p.protect = true;
                 return parseParamNumber(v, p.number);
             });
         }},
        {"ident", true,
         [&d](std::string_view v) {
             d.ident = v;
             return v.size() <= kMaxIdentLength ? std::string() : "an identification text has at most 4096 characters";
         }},
        {"sw-version", true, fixedValue(kParamSoftwareVersion, parseVersion)},
        {"prod-date", true, fixedValue(kParamProductionDate, parseDate)},
        {"serial", true,
         fixedValue(kParamSerialNumber,
                    [](std::string_view v, uint32_t& out) {
                        return parseNumber(v, 0xFFFFFFFFu, out, "a 32-bit serial number");
                    })},
        {"error", true,
         [&d](std::string_view v) {
             ErrorEntry entry;
             std::string error = parseError(v, entry);
             // The entry is appended even when it fails to parse; parsing then stops, and
             // parseOptions returns false.
             d.error_log.push_back(entry);
             return error;
         }},
        {"error-log-size", true,
         [&d](std::string_view v) {
             uint32_t value = 0;
             std::string error = parseNumber(v, kMaxErrorLogSize, value, "a ring size of 1 to 8191 entries");
             // Zero is refused separately because parseNumber's range starts at 0.
             if (error.empty() && value == 0)
                 error = "'0' is not a ring size of 1 to 8191 entries";
             d.error_log_size = static_cast<uint16_t>(value);
             return error;
         }},
        {"realtime-stamps", false,
         [&d](std::string_view) {
             d.realtime_stamps = true;
             return std::string();
         }},
        {"memory", true,
         [&d](std::string_view v) {
             MemoryBlock block;
             std::string error = parseMemory(v, block);
             d.memory.push_back(std::move(block));
             return error;
         }},
        {"traffic", true,
         [&o](std::string_view v) {
             uint32_t rate = 0;
             if (v == "max") {
                 // max stores rate 0, which a number can never give, since 0 is refused below.
                 o.traffic_rate = 0;
                 return std::string();
             }
             std::string error = parseNumber(v, 10'000'000, rate, "a rate of 1 to 10000000 frames/s or 'max'");
             if (error.empty() && rate == 0)
                 error = "'0' is not a rate of 1 to 10000000 frames/s or 'max'";
             o.traffic_rate = rate;
             return error;
         }},
        {"send", true,
         [&d](std::string_view v) {
             ScheduledEvent event;
             std::string error = parseEvent(v, event);
             d.events.push_back(event);
             return error;
         }},
        {"fault", true, [&d](std::string_view v) { return parseFault(v, d.faults); }},
        {"fault-param", true,
         [&d](std::string_view v) {
             uint16_t number = 0;
             std::string error = parseParamNumber(v, number);
             // Only the last --fault-param counts, since each one overwrites only_param.
             d.faults.only_param = number;
             return error;
         }},
        {"answer-status", true, [&d](std::string_view v) { return parseForcedStatus(v, d.forced_status); }},
        {"flash-nak", true,
         [&d](std::string_view v) {
             FlashNak nak;
             std::string error = parseFlashNak(v, nak);
             // A later --flash-nak replaces an earlier one.
             d.flash_nak = nak;
             return error;
         }},
    };
}

}  // namespace

bool parseOptions(const std::vector<std::string>& args, Options& options, std::string& error)
{
    // The table is bound to options, so handlers write straight into the result.
    const std::vector<CommandLineOption> table = optionTable(options);
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        // Only -h and -v have short forms; any other single-dash argument fails the "--" check
        // below.
        if (arg == "-h")
            arg = "--help";
        else if (arg == "-v")
            arg = "--verbose";
        if (arg.substr(0, 2) != "--") {
            error = "unexpected argument '" + args[i] + "'";
            return false;
        }
        // "--name=value" is split at the first '=', so the value may itself contain '='.
        const Split parts = splitOnce(arg.substr(2), '=');
        const auto option =
            std::find_if(table.begin(), table.end(), [&](const CommandLineOption& s) { return parts.head == s.name; });
        if (option == table.end()) {
            error = "unknown option '" + std::string(arg) + "'";
            return false;
        }
        std::string_view value;
        if (option->takes_value) {
            // Without an inline value, the next argument is taken whatever it looks like: "--ident
            // --verbose" sets the identification text to "--verbose".
            if (parts.tail)
                value = *parts.tail;
            else if (i + 1 < args.size())
                value = args[++i];
            else {
                error = "option --" + std::string(option->name) + " needs a value";
                return false;
            }
        } else if (parts.tail) {
            error = "option --" + std::string(option->name) + " takes no value";
            return false;
        }
        if (std::string message = option->handle(value); !message.empty()) {
            error = "--" + std::string(option->name) + ": " + message;
            return false;
        }
    }
    // This is checked after the loop, so --help works without --bus.
    if (!options.help && options.bus.empty()) {
        error = "option --bus is required";
        return false;
    }
    if (options.no_description && !options.description.empty()) {
        error = "--description and --no-description exclude each other";
        return false;
    }
    return true;
}

DeviceConfig makeDeviceConfig(const Options& options, const Description& description)
{
    // Starts from the command-line device settings. The identifiers are replaced only where the
    // description supplies one and --rx or --tx was not given.
    DeviceConfig config = options.device;
    // The description names the identifiers from the tool's side: the tool
    // receives the device's answers on rxid and sends its requests on txid.
    if (!options.rx_given && description.tool_tx_id)
        config.rx_id = *description.tool_tx_id;
    if (!options.tx_given && description.tool_rx_id)
        config.tx_id = *description.tool_rx_id;
    // The parameter map is rebuilt from the description and the overrides alone.
    config.params.clear();
    // A parameter may stand in several lists: its first entry gives access
    // and type, the first entry with a valueHex its value.
    std::set<uint16_t> valued;
    for (const DescribedParam& described : description.params) {
        // Example: if parameter 5 is listed first as read-only without valueHex and then as RW
        // with valueHex 0x10, it ends up read-only with value 0x10.
        const auto [it, added] = config.params.try_emplace(
            described.number, ParamSetup{0, described.access, described.is_signed, false, std::nullopt});
        if (described.value && valued.insert(described.number).second)
            it->second.value = *described.value;
    }
    config.tables = description.tables;
    // Either source turns real-time stamps on; neither can turn them off.
    config.realtime_stamps = config.realtime_stamps || description.realtime_stamps;

    for (const ParamOverride& setting : options.overrides) {
        // Overrides apply in command-line order, so a later --param for the same number wins. A
        // number the description lacks starts from defaultParameter.
        ParamSetup& param = config.params.try_emplace(setting.number, defaultParameter(setting.number)).first->second;
        if (setting.value)
            param.value = *setting.value;
        if (setting.access)
            param.access = *setting.access;
        if (setting.range)
            param.range = setting.range;
        // Protection is only ever added, never removed, by an override.
        param.is_protected = param.is_protected || setting.protect;
    }
    return config;
}

}  // namespace sim

namespace sim {

// The --help text, which main prints to stdout.
const char* usageText()
{
    return R"(Usage: ecu-sim --bus BUS [options]

A simulated ECU on a virtual CAN bus. It listens for requests on its receive
identifier, answers on its transmit identifier, and greets at start.

Bus and description:
  --bus BUS               virtual bus to join (required)
  --rx ID                 identifier it listens on (default: the description's
                          canconfig txid, else 0x100)
  --tx ID                 identifier it answers on (default: the description's
                          canconfig rxid, else 0x101)
  --description FILE      device description (default: examples/device.xml in
                          the working directory, else in the source tree)
  --no-description        only the built-in parameters and --param ones
  -v, --verbose           log received and sent protocol frames to stderr
                          (traffic frames are not logged)
  -h, --help              this text

Parameters (NR, ID, VALUE: decimal or 0x hexadecimal; options may repeat):
  --param NR=VALUE[:ACC]  set or add a parameter; ACC is R, W or RW (new: RW)
  --range NR=MIN:MAX      refuse writes outside MIN..MAX (status 16)
  --clamp NR=MIN:MAX      store writes outside MIN..MAX as the nearest limit
                          (status 17 with the stored value)
  --protect NR            parameter needs a login to be read or written
  --password TEXT         login password (default "dedid"); parameters 0 and 1
                          take its CRC-32 and the complement, 0 logs out
  --sw-version A.B.C.D    software version, parameter 2
  --serial N              serial number, parameter 5
  --prod-date D.M.YYYY    production date, parameter 4
                          (defaults of these three: the description's valueHex,
                          else 1.2.3.0, 12345 and 15.6.2023)
  --ident TEXT            identification text (default "ecu-sim simulated ECU")

Error log (ring at the address of parameter 16, size in 17, next index in 18
with bit 15 set once old entries were overwritten; 16 and the address 3 of
the identification text may come from the description):
  --error CODE[:DATA[:STAMP]]  add an entry, oldest first; default stamps are
                          one every 10 s (200 ms ticks) or, with real-time
                          stamps, one a minute from 2024-01-01 00:00:00
  --error-log-size N      ring size, 1..8191 (default: parameter 17 of the
                          description, else 16)
  --realtime-stamps       seconds since 1970 instead of 200 ms ticks (also
                          chosen by a visible EV_LOG_RealTime component)

Memory and traffic (element i of a described table holds the value i):
  --memory ADDR=HEXBYTES  bytes that table reads can see at ADDR
  --traffic RATE|max      send the description's CAN messages, RATE frames/s
                          in total or as fast as the bus takes (default off)
  --send EVENT@MS[/PER]   send an event MS after start, every PER ms if given:
                          hello, bus-status=BYTE, status=CODE (0xF0 frame),
                          trap=CODE[:INFO] (0xFF frame), unclaimed[=ID]
                          (a frame on ID, default 0x7EF)

Faults (for parameter reads, writes and table reads):
  --fault silent          never answer
  --fault delay=MS        answer MS milliseconds late
  --fault every=N         answer only every N-th request
  --fault length=N        answer frames with length N (0..7) instead of 8
  --fault other-param     answer for the next parameter number (writes too)
  --fault-param NR        apply the faults to requests for NR only
  --answer-status NR=CODE answer reads and writes of NR with status CODE
                          (e.g. 0x10 out of range, 0x11 changed, 3 out of sync)
  --flash-nak BLOCK[:CODE]  refuse the BLOCK-th programmed block (from 1) of a
                          flash session with CODE (1..0x1E, default 1)

Flash: parameter 25 = 0x6B2D enters flash mode, 0 leaves it; the flash holds
4 MiB, starts erased, and programming only clears bits, as real flash does.
Terminal commands: help, version, status, clear, hello, reset.
SIGINT or SIGTERM ends the simulator cleanly.
)";
}

}  // namespace sim
