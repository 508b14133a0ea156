/*
 * Sends flash requests as eight-byte standard frames and passes each received flash answer to
 * HandleFlashAnswer, whose text goes to the info box.
 */
#include "flash/flash_messages.h"

#include <algorithm>

#include "can/can_setup.h"
#include "can/shared_vars.h"
#include "flash/flash_state.h"
#include "platform/pcan/pcan.h"
#include "platform/ui/uirt.h"
#include "ui/dedid_uir.h"
#include "ui/panel_handles.h"

uint32_t CanFlashCmdMessage(uint8_t command, std::span<const uint8_t> data)
{
    CanMsg msg;
    msg.id = ulCanTxMessageIds;
    msg.msgtype = CAN_MSGTYPE_STANDARD;
    msg.len = 8;
    msg.data[0] = command;
    // Any data bytes past the seventh are dropped.
    std::copy_n(data.begin(), std::min<size_t>(data.size(), 7), msg.data + 1);
    CanTimestamp now;
    CAN_GetSystemTime(&now);
    return CAN_Write(Getclient_handle(), Getnet_handle(), &msg, &now);
}

void ProcessFlashRxMessage(CanMsg frame)
{
    // Clamping the length to eight keeps an oversized length from reading past the data array.
    const std::string text = HandleFlashAnswer(std::span<const uint8_t>(frame.data, std::min<size_t>(frame.len, 8)));
    if (!text.empty())
        SetCtrlVal(GetcanPanel(), CAN_PANEL_Info_Out, text);
}
