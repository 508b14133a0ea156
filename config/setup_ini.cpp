/*
 * Translates between one configuration set's INI section and a SetupValues record, lists the sets
 * for the start-up ring and reports duplicate message identifiers. On a load, each missing item
 * falls back to a default-constructed SetupValues or, for identifiers, to the built-in identifier
 * tables.
 */
#include "config/setup_ini.h"

#include <cstdio>

namespace {

// message must be below kNumCanRxMsgs, as the loops in ReadSetValues keep it; the item name
// follows the message name table.
std::string RxItemName(int message)
{
    return std::string("CAN_Rx_Msg_ID_") + sCanRxMsgNames[message];
}

std::string TxItemName(int message)
{
    return std::string("CAN_Tx_Msg_ID_") + sCanTxMsgNames[message];
}

}  // namespace

std::string ReadSetName(const IniFile& ini, int set)
{
    return ini.GetString(ConfigSectionName(set), "ConfigSetName").value_or("default");
}

void ReadSetValues(const IniFile& ini, int set, SetupValues& values)
{
    const std::string section = ConfigSectionName(set);
    // Built once so each missing item falls back to the record's declared default rather than to
    // what the controls held.
    const SetupValues defaults;
    values.hardware = ini.GetString(section, "CanHardware").value_or(defaults.hardware);
    values.netName = ini.GetString(section, "CanNetName").value_or(defaults.netName);
    values.checkDongleId = ini.GetBoolean(section, "CheckCanDongleID").value_or(defaults.checkDongleId);
    values.dongleId = ini.GetUInt(section, "CanDongleID").value_or(defaults.dongleId);
    values.txAfterRx = ini.GetUInt(section, "TxAfterRx").value_or(defaults.txAfterRx);
    for (int i = 0; i < kNumCanRxMsgs; ++i)
        values.rxIds[i] = ini.GetUInt(section, RxItemName(i)).value_or(iCanRxMsgIds[i]);
    for (int i = 0; i < kNumCanTxMsgs; ++i)
        values.txIds[i] = ini.GetUInt(section, TxItemName(i)).value_or(iCanTxMsgIds[i]);
    values.baudrate = ini.GetUInt(section, "CanBaudrate").value_or(defaults.baudrate);
    values.daqFormat = ini.GetUInt(section, "DAQ_Fileformat").value_or(defaults.daqFormat);
    // A DataLoggingFile item that is present but empty still counts as present, and
    // EnableAutologging is then read.
    if (const auto file = ini.GetString(section, "DataLoggingFile")) {
        values.daqFilename = *file;
        values.autoLogging = ini.GetBoolean(section, "EnableAutologging").value_or(false);
    } else {
        values.autoLogging = false;
    }
    values.maxDaqSizeMb = ini.GetUInt(section, "MaxDaqFileSize").value_or(defaults.maxDaqSizeMb);
    values.autoWindowsPosition = ini.GetBoolean(section, "AutoWindowsPosition").value_or(false);
}

ConfigSetList ReadConfigSetList(const IniFile& ini)
{
    ConfigSetList list;
    // The start-up index is returned as written; SetupReadConfigSets bounds-checks it against the
    // names found.
    list.startup = ini.GetInt(kConfigSetSection, "ActualConfigSet").value_or(0);
    // Count defaults to 1, so a missing file lists only "default". With count 3 and set 2 unnamed,
    // the list stops at two names.
    const int count = ini.GetInt(kConfigSetSection, "NumberOfConfigSets").value_or(1);
    // Set 0 is always listed as "default", whatever its section's ConfigSetName says.
    list.names.push_back("default");
    for (int set = 1; set < count; ++set) {
        const auto name = ini.GetString(ConfigSectionName(set), "ConfigSetName");
        if (!name)
            break;
        list.names.push_back(*name);
    }
    return list;
}

std::vector<std::string> DuplicateIdMessages(const SetupValues& values)
{
    // Transmit identifiers come first, which fixes the message order. The identifiers {0x100,
    // 0x100, 0x100} give three messages, one per pair.
    std::vector<unsigned> ids(values.txIds.begin(), values.txIds.end());
    ids.insert(ids.end(), values.rxIds.begin(), values.rxIds.end());
    std::vector<std::string> messages;
    for (size_t i = 0; i < ids.size(); ++i) {
        for (size_t j = i + 1; j < ids.size(); ++j) {
            if (ids[i] != ids[j])
                continue;
            char text[64];
            // %03x pads to three hex digits: 0x7 prints as 0x007, and wider identifiers print in
            // full.
            std::snprintf(text, sizeof text, "The message ID 0x%03x occurs more than once", ids[i]);
            messages.push_back(text);
        }
    }
    return messages;
}

Result<> PutSetValues(IniFile& ini, const ConfigSetState& state, const SetupValues& values)
{
    // The shared section is rewritten on every save of any set, so the set count and start-up set
    // always take the in-memory state.
    ini.PutInt(kConfigSetSection, "ActualConfigSet", state.startup);
    ini.PutInt(kConfigSetSection, "NumberOfConfigSets", state.count);
    const std::string section = ConfigSectionName(state.current);
    ini.PutString(section, "ConfigSetName", state.name);
    ini.PutBoolean(section, "CheckCanDongleID", values.checkDongleId);
    ini.PutUInt(section, "CanDongleID", values.dongleId);
    ini.PutString(section, "CanHardware", values.hardware);
    ini.PutString(section, "CanNetName", values.netName);
    ini.PutUInt(section, "TxAfterRx", values.txAfterRx);
    ini.PutUInt(section, "DAQ_Fileformat", values.daqFormat);
    if (values.autoLogging && values.daqFilename.empty())
        return Error{"The DAQ-Filename must not be empty when Auto Loggin ist enabled!"};
    ini.PutString(section, "DataLoggingFile", values.daqFilename);
    ini.PutBoolean(section, "EnableAutologging", values.autoLogging);
    ini.PutUInt(section, "MaxDaqFileSize", values.maxDaqSizeMb);
    ini.PutBoolean(section, "AutoWindowsPosition", values.autoWindowsPosition);
    return {};
}
