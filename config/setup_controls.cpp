/*
 * Moves a SetupValues record into the setup dialog's controls and back. Identifier rings carry
 * message names as labels and identifiers as item values, and a box beside each ring shows the
 * selected identifier. The bit-rate and file-format rings are rebuilt from fixed tables on each
 * show and then set to the record's value. Reading takes every identifier from the ring items, so
 * an identifier stored into an item is what gets read.
 */
#include "config/setup_controls.h"

#include "platform/ui/uirt.h"
#include "ui/dedid_uir.h"
#include "ui/panel_handles.h"

namespace {

// Rebuilds the ring from the name and identifier tables, then selects the first item and shows its
// identifier in the box, so ring and box agree after each show.
template <size_t N>
void FillIdRing(int panel, int ring, int idBox, const std::array<const char*, N>& names,
                const std::array<unsigned, N>& ids)
{
    ClearListCtrl(panel, ring);
    for (size_t i = 0; i < N; ++i)
        InsertListItem(panel, ring, -1, names[i], ids[i]);
    SetCtrlIndex(panel, ring, 0);
    SetCtrlVal(panel, idBox, ids[0]);
}

// Reads each item's value by position, not the selected value, so the identifiers keep the order
// of the name table that FillIdRing inserted them in.
template <size_t N>
void ReadIdRing(int panel, int ring, std::array<unsigned, N>& ids)
{
    for (size_t i = 0; i < N; ++i) {
        UiValue value;
        GetValueFromIndex(panel, ring, static_cast<int>(i), &value);
        ids[i] = static_cast<unsigned>(value.asInt());
    }
}

template <size_t N, typename Value>
void FillRing(int panel, int ring, const std::array<const char*, N>& labels, const std::array<Value, N>& values)
{
    ClearListCtrl(panel, ring);
    for (size_t i = 0; i < N; ++i)
        InsertListItem(panel, ring, -1, labels[i], values[i]);
}

bool CheckBox(int panel, int control)
{
    int on = 0;
    GetCtrlVal(panel, control, &on);
    return on != 0;
}

unsigned Number(int panel, int control)
{
    unsigned value = 0;
    GetCtrlVal(panel, control, &value);
    return value;
}

std::string Text(int panel, int control)
{
    std::string text;
    GetCtrlVal(panel, control, &text);
    return text;
}

// Ring values of the file formats in table order. The file dialog in the setup panel filters
// "*.txt" for 0 and "*.mdf" for any other value.
constexpr std::array<unsigned, kNumDaqFileFormats> kDaqFormatValues = {0, 1};

}  // namespace

void ShowSetupValues(const SetupValues& values)
{
    const int panel = Get_sys_setupPanel();
    SetCtrlVal(panel, SETUP_PAN_CanHardware, values.hardware);
    SetCtrlVal(panel, SETUP_PAN_CanNetName, values.netName);
    SetCtrlVal(panel, SETUP_PAN_CheckDongleID, values.checkDongleId ? 1 : 0);
    SetCtrlVal(panel, SETUP_PAN_CanDongleID, values.dongleId);
    SetCtrlVal(panel, SETUP_PAN_TxAfterRx, values.txAfterRx);
    FillIdRing(panel, SETUP_PAN_RxMsgID, SETUP_PAN_RxID, sCanRxMsgNames, values.rxIds);
    FillIdRing(panel, SETUP_PAN_TxMsgID, SETUP_PAN_TxID, sCanTxMsgNames, values.txIds);
    FillRing(panel, SETUP_PAN_CanBaudrate, sCanBaudrateNames, iCanBaudrateValues);
    SetCtrlVal(panel, SETUP_PAN_CanBaudrate, values.baudrate);
    FillRing(panel, SETUP_PAN_TxDaqFileType, sDaqFileFormats, kDaqFormatValues);
    SetCtrlVal(panel, SETUP_PAN_TxDaqFileType, values.daqFormat);
    SetCtrlVal(panel, SETUP_PAN_DaqFilename, values.daqFilename);
    SetCtrlVal(panel, SETUP_PAN_AutoLogging, values.autoLogging ? 1 : 0);
    SetCtrlVal(panel, SETUP_PAN_MaxDaqSize, values.maxDaqSizeMb);
    SetCtrlVal(panel, SETUP_PAN_AutoWindowsPosition, values.autoWindowsPosition ? 1 : 0);
}

SetupValues ReadSetupControls()
{
    const int panel = Get_sys_setupPanel();
    SetupValues values;
    values.hardware = Text(panel, SETUP_PAN_CanHardware);
    values.netName = Text(panel, SETUP_PAN_CanNetName);
    values.checkDongleId = CheckBox(panel, SETUP_PAN_CheckDongleID);
    values.dongleId = Number(panel, SETUP_PAN_CanDongleID);
    // txAfterRx is a number in the record, but the check box reduces it to 0 or 1.
    values.txAfterRx = CheckBox(panel, SETUP_PAN_TxAfterRx) ? 1 : 0;
    ReadIdRing(panel, SETUP_PAN_RxMsgID, values.rxIds);
    ReadIdRing(panel, SETUP_PAN_TxMsgID, values.txIds);
    values.baudrate = Number(panel, SETUP_PAN_CanBaudrate);
    values.daqFormat = Number(panel, SETUP_PAN_TxDaqFileType);
    values.daqFilename = Text(panel, SETUP_PAN_DaqFilename);
    values.autoLogging = CheckBox(panel, SETUP_PAN_AutoLogging);
    values.maxDaqSizeMb = Number(panel, SETUP_PAN_MaxDaqSize);
    values.autoWindowsPosition = CheckBox(panel, SETUP_PAN_AutoWindowsPosition);
    return values;
}
