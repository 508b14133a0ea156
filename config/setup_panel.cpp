/*
 * Runs the setup dialog: callbacks bound by resource name react to commit events and hand most
 * work to the registry layer. That layer loads and saves the current set through the shared
 * stConfigSet (current, count, startup, name). Switching and creating sets save before changing
 * stConfigSet.current, because a load replaces the controls' contents. Deleting shifts the later
 * sets down by repeated load and save.
 */
#include "config/setup_panel.h"

#include "config/setup_registry.h"
#include "config/setup_values.h"
#include "config/user_paths.h"
#include "platform/ui/files.h"
#include "platform/ui/uirt.h"
#include "ui/dedid_uir.h"
#include "ui/panel_handles.h"

namespace {

int IntValue(int panel, int control)
{
    int value = 0;
    GetCtrlVal(panel, control, &value);
    return value;
}

void ShowControl(int panel, int control, bool visible)
{
    SetCtrlAttribute(panel, control, Attr::visible, visible);
}

// Copies the selected ring item's identifier into its box, or the box's
// identifier into the selected item (its label stays).
void ShowSelectedId(int panel, int ring, int box)
{
    int index = 0;
    UiValue id;
    GetCtrlIndex(panel, ring, &index);
    GetValueFromIndex(panel, ring, index, &id);
    SetCtrlVal(panel, box, id);
}

// The label is read back first because ReplaceListItem sets both label and value; the selection
// stays where it was.
void StoreSelectedId(int panel, int ring, int box)
{
    int index = 0;
    std::string label;
    UiValue id;
    GetCtrlIndex(panel, ring, &index);
    GetLabelFromIndex(panel, ring, index, &label);
    GetCtrlVal(panel, box, &id);
    ReplaceListItem(panel, ring, index, label, id);
}

std::string ProgramDirectory()
{
    std::string directory;
    // Empty when GetProjectDir fails; otherwise the directory with a trailing slash.
    return GetProjectDir(&directory) == 0 ? directory + "/" : std::string();
}

}  // namespace

void SetupBindCallbacks()
{
    // Each string must match the callback name in the resource, "DeleteConfigCalllback" spelled as
    // it is.
    BindCtrlCallback("SetupOkCallback", SetupOkCallback);
    BindCtrlCallback("SetupCancelCallback", SetupCancelCallback);
    BindCtrlCallback("ConfigSetCallback", ConfigSetCallback);
    BindCtrlCallback("NewConfigCallback", NewConfigCallback);
    BindCtrlCallback("DeleteConfigCalllback", DeleteConfigCalllback);
    BindCtrlCallback("SetDefaultConfig", SetDefaultConfig);
    BindCtrlCallback("CheckDongleIdCallback", CheckDongleIdCallback);
    BindCtrlCallback("CanHardware_CB", CanHardware_CB);
    BindCtrlCallback("TxMsgIdCallback", TxMsgIdCallback);
    BindCtrlCallback("RxMsgIdCallback", RxMsgIdCallback);
    BindCtrlCallback("TxIdCallback", TxIdCallback);
    BindCtrlCallback("RxIdCallback", RxIdCallback);
    BindCtrlCallback("SetupFilenameCallback", SetupFilenameCallback);
}

void SetupInitializePanel()
{
    SetupReadConfigSets();
}

void DisplaySetupPanel()
{
    InstallPopup(Get_sys_setupPanel());
}

void SetupSetHardwareControlls()
{
    const int panel = Get_sys_setupPanel();
    // Reads the hardware control itself, so an unsaved selection takes effect at once.
    const std::string hardware = SetupGetCanHardware();
    // The ID box accepts up to 255 and has no label. The check box's state decides whether the box
    // is dimmed.
    if (hardware == "pcan_usb") {
        ShowControl(panel, SETUP_PAN_CheckDongleID, true);
        ShowControl(panel, SETUP_PAN_CanDongleID, true);
        SetCtrlAttribute(panel, SETUP_PAN_CanDongleID, Attr::label, "");
        SetCtrlAttribute(panel, SETUP_PAN_CanDongleID, Attr::max_value, 255);
        SetCtrlAttribute(panel, SETUP_PAN_CanDongleID, Attr::dimmed, IntValue(panel, SETUP_PAN_CheckDongleID) == 0);
        ShowControl(panel, SETUP_PAN_CanNetName, false);
        ShowControl(panel, SETUP_PAN_CanBaudrate, true);
    } else if (hardware == "pcan_pci") {
        ShowControl(panel, SETUP_PAN_CheckDongleID, false);
        SetCtrlVal(panel, SETUP_PAN_CheckDongleID, 1);
        ShowControl(panel, SETUP_PAN_CanDongleID, true);
        SetCtrlAttribute(panel, SETUP_PAN_CanDongleID, Attr::label, "PCI Port");
        SetCtrlAttribute(panel, SETUP_PAN_CanDongleID, Attr::max_value, 1);
        SetCtrlAttribute(panel, SETUP_PAN_CanDongleID, Attr::dimmed, false);
        ShowControl(panel, SETUP_PAN_CanNetName, false);
        ShowControl(panel, SETUP_PAN_CanBaudrate, true);
    } else if (hardware == "none") {
        ShowControl(panel, SETUP_PAN_CheckDongleID, false);
        ShowControl(panel, SETUP_PAN_CanDongleID, false);
        ShowControl(panel, SETUP_PAN_CanNetName, true);
        ShowControl(panel, SETUP_PAN_CanBaudrate, false);
    }
}

std::string DaqFileDialogDirectory(const std::string& daqFilename, const std::string& programDirectory)
{
    // With no file name yet, the dialog opens in the program directory; otherwise it opens in the
    // directory part that SplitPath takes from the name.
    if (daqFilename.empty())
        return programDirectory;
    std::string directory;
    SplitPath(daqFilename, nullptr, &directory, nullptr);
    return directory;
}

int SetupOkCallback(int panel, int, int event, void*, int, int)
{
    // A refused save keeps the dialog open, so the user can correct the duplicates or the file
    // name.
    if (event != kEventCommit || !SetupSaveRegistryData())
        return 0;
    if (!IntValue(panel, SETUP_PAN_CallOnInit))
        MessagePopup("Info", "You have to restart the program before the changes will take effect!");
    RemovePopup(panel);
    return 0;
}

int SetupCancelCallback(int panel, int, int event, void*, int, int)
{
    if (event != kEventCommit)
        return 0;
    // Reloading the set from the file discards the edits, so the controls hold the stored values
    // when the dialog opens next.
    RemovePopup(panel);
    SetupLoadRegistryData();
    return 0;
}

int ConfigSetCallback(int panel, int control, int event, void*, int, int)
{
    if (event != kEventCommit)
        return 0;
    // The set being left is saved first; a refused save loses its edits.
    SetupSaveRegistryData();
    // The ring index is used as the set number. It equals each item's value after every rebuild or
    // renumbering.
    int index = 0;
    GetCtrlIndex(panel, control, &index);
    SetupSetConfigSet(index);
    return 0;
}

int NewConfigCallback(int panel, int, int event, void*, int, int)
{
    if (event != kEventCommit)
        return 0;
    SetupSaveRegistryData();
    // Whatever the user answers, a set is added; it starts with the values shown now.
    std::string name = stConfigSet.name;
    // The prompt starts with the current set's name, and the answer is cut to kConfigNameMax
    // characters.
    PromptPopup("New Config Set", "Enter a name for the new config set", &name, static_cast<int>(kConfigNameMax));
    stConfigSet.name = name.substr(0, kConfigNameMax);
    int count = 0;
    // The new set's number is the present item count: sets 0 to 2 give set 3 and a count of 4.
    GetNumListItems(panel, SETUP_PAN_ConfigSet, &count);
    InsertListItem(panel, SETUP_PAN_ConfigSet, -1, stConfigSet.name, count);
    stConfigSet.current = count;
    stConfigSet.count = count + 1;
    SetCtrlIndex(panel, SETUP_PAN_ConfigSet, stConfigSet.current);
    // The new set also becomes the start-up set in memory, and the check box shows this.
    stConfigSet.startup = stConfigSet.current;
    SetCtrlVal(panel, SETUP_PAN_DefaultConfig, 1);
    return 0;
}

int DeleteConfigCalllback(int panel, int, int event, void*, int, int)
{
    if (event != kEventCommit)
        return 0;
    // Set 0 is refused because every fallback here and at start-up selects set 0.
    if (stConfigSet.current == 0) {
        MessagePopup("Error", "The 'default' config can not be deleted.");
        return 0;
    }
    const int deleted = stConfigSet.current;
    DeleteListItem(panel, SETUP_PAN_ConfigSet, deleted, 1);
    if (stConfigSet.startup == deleted)
        stConfigSet.startup = 0;
    // The sets behind the deleted one move down, names and values with them.
    for (int set = deleted; set <= stConfigSet.count - 2; ++set) {
        // Example with five sets, deleting set 2: set 3 is loaded and saved as set 2, then set 4
        // as set 3. Each name travels through stConfigSet.name.
        stConfigSet.current = set + 1;
        SetupLoadRegistryData();
        stConfigSet.current = set;
        SetupSaveRegistryData();
    }
    // The count is taken from the ring after the deletion, one less than before.
    GetNumListItems(panel, SETUP_PAN_ConfigSet, &stConfigSet.count);
    // Renumbers the item values from the deleted position on, so each value again equals its
    // index.
    for (int set = deleted; set < stConfigSet.count; ++set) {
        std::string label;
        GetLabelFromIndex(panel, SETUP_PAN_ConfigSet, set, &label);
        ReplaceListItem(panel, SETUP_PAN_ConfigSet, set, label, set);
    }
    // Opens set 0 afterwards, which reloads the controls from the file.
    SetupSetConfigSet(0);
    return 0;
}

int SetDefaultConfig(int panel, int control, int event, void*, int, int)
{
    if (event != kEventCommit)
        return 0;
    // Marks the start-up set only in memory; it reaches the file with the next save.
    stConfigSet.startup = stConfigSet.current;
    // Forces the box back on, so clicking it cannot clear the mark.
    SetCtrlVal(panel, control, 1);
    return 0;
}

int CheckDongleIdCallback(int panel, int control, int event, void*, int, int)
{
    if (event == kEventCommit)
        SetCtrlAttribute(panel, SETUP_PAN_CanDongleID, Attr::dimmed, IntValue(panel, control) == 0);
    return 0;
}

int CanHardware_CB(int, int, int event, void*, int, int)
{
    if (event == kEventCommit)
        SetupSetHardwareControlls();
    return 0;
}

int TxMsgIdCallback(int panel, int, int event, void*, int, int)
{
    if (event == kEventCommit)
        ShowSelectedId(panel, SETUP_PAN_TxMsgID, SETUP_PAN_TxID);
    return 0;
}

int RxMsgIdCallback(int panel, int, int event, void*, int, int)
{
    if (event == kEventCommit)
        ShowSelectedId(panel, SETUP_PAN_RxMsgID, SETUP_PAN_RxID);
    return 0;
}

int TxIdCallback(int panel, int, int event, void*, int, int)
{
    if (event == kEventCommit)
        StoreSelectedId(panel, SETUP_PAN_TxMsgID, SETUP_PAN_TxID);
    return 0;
}

int RxIdCallback(int panel, int, int event, void*, int, int)
{
    if (event == kEventCommit)
        StoreSelectedId(panel, SETUP_PAN_RxMsgID, SETUP_PAN_RxID);
    return 0;
}

int SetupFilenameCallback(int panel, int, int event, void*, int, int)
{
    if (event != kEventCommit)
        return 0;
    const char* pattern = IntValue(panel, SETUP_PAN_TxDaqFileType) == 0 ? "*.txt" : "*.mdf";
    std::string current;
    GetCtrlVal(panel, SETUP_PAN_DaqFilename, &current);
    std::string chosen;
    // Only a positive result replaces the name; any other result leaves the control as it was.
    if (FileSelectPopup(DaqFileDialogDirectory(current, ProgramDirectory()), pattern, "Set DAQ Base Filename",
                        FileSelectMode::save, true, true, &chosen) > 0)
        SetCtrlVal(panel, SETUP_PAN_DaqFilename, chosen);
    return 0;
}
