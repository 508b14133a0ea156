/*
 * Sends parameter requests, hands each received answer to HandleParamAnswer and applies its
 * effects to the panels, and blocks the user-interface thread in WaitUntil until a request's state
 * leaves waiting. The waits poll the state through RequestState and map the final state with
 * ParamWaitResult or TableWaitResult.
 */
#include "param/param_messages.h"

#include "can/can_setup.h"
#include "can/shared_vars.h"
#include "param/param_requests.h"
#include "platform/debug_output.h"
#include "platform/pcan/pcan.h"
#include "platform/ui/uirt.h"
#include "ui/dedid_uir.h"
#include "ui/panel_handles.h"

namespace {

constexpr double kWaitSeconds = kWaitCycles * kWaitCycleSeconds;

bool Refused(WaitResult result)
{
    if (result == WaitResult::busy)
        DebugPrintf("A request waits already; this one counts as not answered\n");
    // Any result other than done, a time-out as well as a refusal, reaches the caller as not
    // answered.
    return result != WaitResult::done;
}

}  // namespace

uint32_t CanDbgParamMsg(uint8_t command, uint8_t sub, uint16_t index, uint32_t value)
{
    const ProtocolFrame bytes = EncodeParamRequest({static_cast<ParamCommand>(command), sub, index, value});
    CanMsg msg;
    msg.id = ulCanTxMessageIds;
    msg.msgtype = CAN_MSGTYPE_STANDARD;
    msg.len = 8;
    std::copy(bytes.begin(), bytes.end(), msg.data);
    CanTimestamp now;
    CAN_GetSystemTime(&now);
    return CAN_Write(Getclient_handle(), Getnet_handle(), &msg, &now);
}

void ProcessCanDbgRx_Message(CanMsg frame)
{
    ProtocolFrame bytes;
    // All eight data bytes are copied whatever the frame's length.
    std::copy(frame.data, frame.data + 8, bytes.begin());
    const ParamAnswerEffects effects = HandleParamAnswer(bytes);
    if (!effects.info.empty())
        SetCtrlVal(GetcanPanel(), CAN_PANEL_Info_Out, effects.info);
    // Clearing comes before writing, so text arriving in the same answer lands in the emptied
    // terminal.
    if (effects.clearTerminal)
        ResetTextBox(GetTerminalPanel(), TERMINAL_RX_TEXT, "");
    if (!effects.terminalText.empty())
        SetCtrlVal(GetTerminalPanel(), TERMINAL_RX_TEXT, effects.terminalText);
}

int WaitParamUpdate()
{
    const WaitResult result =
        WaitUntil([] { return RequestState(stActualParam) != PARAM_STATE_WAITING; }, kWaitSeconds);
    if (Refused(result))
        return WAIT_PARAM_TIMEOUT;
    return ParamWaitResult(RequestState(stActualParam));
}

int WaitTableUpdate()
{
    int progress = TableProgress().value_or(0);
    for (;;) {
        int now = progress;
        const WaitResult result = WaitUntil(
            [&] {
                // now is captured by reference so the loop can keep the progress the predicate
                // last saw as the new baseline.
                now = TableProgress().value_or(0);
                return RequestState(stCurrentTable) != PARAM_STATE_WAITING || now > progress;
            },
            kWaitSeconds);
        if (Refused(result))
            return WAIT_TABLE_TIMEOUT;
        const int state = RequestState(stCurrentTable);
        if (state != PARAM_STATE_WAITING)
            return TableWaitResult(state);
        progress = now;
    }
}
