/*
 * Connects the setup dialog to "DEDID.ini" and serves the current set to the rest of the program.
 * The dialog's controls are the live store. A load fills them from the file. A save reads them
 * back, rejects duplicate identifiers, merges the set into the file as read and writes it. The
 * getters read the controls directly, so they report unsaved edits too.
 */
#include "config/setup_registry.h"

#include "config/setup_controls.h"
#include "config/setup_ini.h"
#include "config/setup_panel.h"
#include "config/user_paths.h"
#include "platform/debug_output.h"
#include "platform/ui/uirt.h"
#include "ui/dedid_uir.h"
#include "ui/panel_handles.h"

namespace {

// The settings file as it is now; a missing file reads as empty. A file that
// exists but cannot be read reads as empty too, with a note on the debug output.
IniFile ReadSetupFile()
{
    IniFile ini(true);
    const IniFileResult read = ini.ReadFromFile(kSetupFileName);
    if (read.status == IniFileResult::Status::failed)
        DebugPrintf("%s: the defaults apply\n", read.error.c_str());
    else if (ini.UnreadableLineCount() > 0)
        DebugPrintf("%s: lines that could not be read: %zu; they are kept as they are\n", kSetupFileName,
                    ini.UnreadableLineCount());
    return ini;
}

int Control(int control)
{
    int value = 0;
    GetCtrlVal(Get_sys_setupPanel(), control, &value);
    return value;
}

// Changes one identifier in its ring and box, then saves the whole set. An index with no ring item
// returns 0 and saves nothing; otherwise the result is the save's.
int SetMessageId(int ring, int box, int index, int id)
{
    const int panel = Get_sys_setupPanel();
    std::string label;
    if (GetLabelFromIndex(panel, ring, index, &label) < 0)
        return 0;
    ReplaceListItem(panel, ring, index, label, id);
    SetCtrlVal(panel, box, id);
    return SetupSaveRegistryData();
}

int GetMessageId(int ring, unsigned index, unsigned count, unsigned* id)
{
    // The index is bounded by the message count rather than the ring: 0 to count-1 succeed, and
    // for any other index *id stays untouched.
    if (index >= count)
        return 0;
    UiValue value;
    GetValueFromIndex(Get_sys_setupPanel(), ring, static_cast<int>(index), &value);
    *id = static_cast<unsigned>(value.asInt());
    return 1;
}

}  // namespace

void SetupReadConfigSets()
{
    const IniFile ini = ReadSetupFile();
    const ConfigSetList list = ReadConfigSetList(ini);
    const int panel = Get_sys_setupPanel();
    // Current and start-up both begin as the file's ActualConfigSet. Only current is pulled back
    // to 0 below when out of range, for example 5 with 3 sets.
    stConfigSet.current = stConfigSet.startup = list.startup;
    SetCtrlVal(panel, SETUP_PAN_DefaultConfig, 1);
    ClearListCtrl(panel, SETUP_PAN_ConfigSet);
    for (size_t set = 0; set < list.names.size(); ++set)
        InsertListItem(panel, SETUP_PAN_ConfigSet, -1, list.names[set], static_cast<int>(set));
    stConfigSet.count = static_cast<int>(list.names.size());
    if (stConfigSet.current < 0 || stConfigSet.current >= stConfigSet.count)
        stConfigSet.current = 0;
    SetCtrlIndex(panel, SETUP_PAN_ConfigSet, stConfigSet.current);
    // The ring label gives a name before the load, which then takes the file's ConfigSetName when
    // one is present.
    GetLabelFromIndex(panel, SETUP_PAN_ConfigSet, stConfigSet.current, &stConfigSet.name);
    SetupLoadRegistryData();
}

void SetupLoadRegistryData()
{
    const IniFile ini = ReadSetupFile();
    // A set that is not in the file yet (made by New and not saved) keeps the
    // name the user gave it, which its ring item shows.
    if (const auto name = ini.GetString(ConfigSectionName(stConfigSet.current), "ConfigSetName"))
        stConfigSet.name = *name;
    else
        GetLabelFromIndex(Get_sys_setupPanel(), SETUP_PAN_ConfigSet, stConfigSet.current, &stConfigSet.name);
    // Starts from the controls, so a missing DataLoggingFile keeps the file name already shown.
    SetupValues values = ReadSetupControls();
    ReadSetValues(ini, stConfigSet.current, values);
    ShowSetupValues(values);
    // The adapter controls are reshaped after the values land, since they depend on the loaded
    // hardware and check box.
    SetupSetHardwareControlls();
    SetupLoadUserIniData(ini, ConfigSectionName(stConfigSet.current));
}

int SetupSaveRegistryData()
{
    const SetupValues values = ReadSetupControls();
    const std::vector<std::string> duplicates = DuplicateIdMessages(values);
    for (const std::string& message : duplicates)
        MessagePopup("Error", message);
    if (!duplicates.empty())
        return 0;

    // A file that is there but cannot be read is not overwritten: the user's
    // other sets and comments would be lost with it.
    IniFile ini(true);
    // Only the current set's items are put into what was read, so other sets' sections pass
    // through unchanged.
    if (const IniFileResult read = ini.ReadFromFile(kSetupFileName); read.status == IniFileResult::Status::failed) {
        MessagePopup("Error", read.error);
        return 0;
    }
    const std::string section = ConfigSectionName(stConfigSet.current);
    // User data is stored before the set values; any result other than 1 ends the save with
    // nothing written.
    if (SetupStoreUserIniData(ini, section) != 1)
        return 0;
    if (const Result<> put = PutSetValues(ini, stConfigSet, values); !put) {
        MessagePopup("Error", put.error());
        return 0;
    }
    if (const IniFileResult written = ini.WriteToFile(kSetupFileName); !written.ok()) {
        MessagePopup("Error", written.error);
        return 0;
    }
    return 1;
}

int SetupSetConfigSet(int n)
{
    // A negative index is no set either.
    if (n < 0 || n >= stConfigSet.count)
        return 0;
    // The start-up check box follows the chosen set and is on only for stConfigSet.startup.
    stConfigSet.current = n;
    SetCtrlVal(Get_sys_setupPanel(), SETUP_PAN_DefaultConfig, n == stConfigSet.startup ? 1 : 0);
    SetCtrlIndex(Get_sys_setupPanel(), SETUP_PAN_ConfigSet, n);
    // Loading replaces the controls, so unsaved edits of the previous set are lost unless the
    // caller saved first.
    SetupLoadRegistryData();
    return 1;
}

int SetupGetNumberOfConfig()
{
    return stConfigSet.count;
}

const char* SetupGetConfigName()
{
    return stConfigSet.name.c_str();
}

int SetupGetDeviceID()
{
    // -1 when the check box is off, whatever the box holds.
    if (!Control(SETUP_PAN_CheckDongleID))
        return -1;
    return Control(SETUP_PAN_CanDongleID);
}

std::string SetupGetCanHardware()
{
    std::string hardware;
    GetCtrlVal(Get_sys_setupPanel(), SETUP_PAN_CanHardware, &hardware);
    return hardware;
}

std::string SetupGetNetName()
{
    std::string name;
    GetCtrlVal(Get_sys_setupPanel(), SETUP_PAN_CanNetName, &name);
    return name;
}

int SetupGetTxAfterRx()
{
    return Control(SETUP_PAN_TxAfterRx) ? 1 : 0;
}

int16_t SetupGetBaudrate()
{
    return static_cast<int16_t>(Control(SETUP_PAN_CanBaudrate));
}

int SetupSetBaudrate(int16_t code)
{
    SetCtrlVal(Get_sys_setupPanel(), SETUP_PAN_CanBaudrate, code);
    // A refused save leaves the new code shown but unwritten and returns 0.
    return SetupSaveRegistryData();
}

int SetupGetRxMessageId(unsigned index, unsigned* id)
{
    return GetMessageId(SETUP_PAN_RxMsgID, index, kNumCanRxMsgs, id);
}

int SetupGetTxMessageId(unsigned index, unsigned* id)
{
    return GetMessageId(SETUP_PAN_TxMsgID, index, kNumCanTxMsgs, id);
}

int SetupSetRxMessageId(int index, int id)
{
    return SetMessageId(SETUP_PAN_RxMsgID, SETUP_PAN_RxID, index, id);
}

int SetupSetTxMessageId(int index, int id)
{
    return SetMessageId(SETUP_PAN_TxMsgID, SETUP_PAN_TxID, index, id);
}

int16_t SetupGetDaqDataformat()
{
    return static_cast<int16_t>(Control(SETUP_PAN_TxDaqFileType));
}

int SetupGetDaqFilename(std::string* name)
{
    std::string text;
    GetCtrlVal(Get_sys_setupPanel(), SETUP_PAN_DaqFilename, &text);
    // An empty name returns 0 and leaves *name unchanged.
    if (text.empty())
        return 0;
    *name = std::move(text);
    return 1;
}

int64_t SetupGetMaxDaqFilesize()
{
    // The box holds megabytes. Widening before the multiply keeps 4096 MB as 4294967296 bytes
    // instead of overflowing int.
    return int64_t{Control(SETUP_PAN_MaxDaqSize)} * 1048576;
}

int SetupGetAutoLogging()
{
    return Control(SETUP_PAN_AutoLogging);
}
