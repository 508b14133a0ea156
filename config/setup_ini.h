#pragma once
// Configuration sets in "DEDID.ini": what a load reads from a set's section,
// what a save puts there, the list of sets at start-up, and the check that
// refuses duplicate message identifiers.
#include <string>
#include <vector>

#include "config/setup_values.h"
#include "platform/ini_file.h"
#include "platform/result.h"

constexpr const char* kSetupFileName = "DEDID.ini";
constexpr const char* kConfigSetSection = "ConfigSet";

// The name of a set: its ConfigSetName, "default" when missing.
std::string ReadSetName(const IniFile& ini, int set);

// Reads the items of a set's section into values; a missing or unreadable
// item takes its default. Without DataLoggingFile autologging goes off and
// the file name keeps what values held.
void ReadSetValues(const IniFile& ini, int set, SetupValues& values);

// The sets that the start-up finds: the start-up set as written, and the
// names of the sets in order ("default" first), ending at the first set
// without a name.
struct ConfigSetList {
    int startup = 0;
    std::vector<std::string> names;
};
ConfigSetList ReadConfigSetList(const IniFile& ini);

// One "The message ID 0x%03x occurs more than once" per pair of equal
// identifiers, transmit messages first; empty when all differ.
std::vector<std::string> DuplicateIdMessages(const SetupValues& values);

// Puts the set state and the current set's values into ini. Refuses, with the
// message to show, autologging without a file name; ini may then hold part of
// the change and must not be written.
Result<> PutSetValues(IniFile& ini, const ConfigSetState& state, const SetupValues& values);
