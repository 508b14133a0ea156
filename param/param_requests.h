#pragma once
// The one outstanding request of the parameter protocol and what the device's
// answers do to it: the request records shared by the waiting side and the
// receive dispatcher, the answer handling, and the results of a wait. Bytes
// in, state and texts out; sending and waiting live with the user interface.
#include <cstdint>
#include <optional>
#include <string>

#include "device/protocol_state.h"
#include "param/param_protocol.h"

extern ActualParam stActualParam;
extern ActualParam stActualCustomParam;
extern CurrentTable stCurrentTable;

// A value for the waiting parameter request of that number.
void CanDbgSetParam(uint16_t number, uint32_t value);
// Five bytes of the waiting table read at a byte offset; a gap ends the read
// as out of order.
void StoreTableData(uint16_t offset, const std::array<uint8_t, 5>& bytes);

// What one answer frame asks of the user interface.
struct ParamAnswerEffects {
    std::string info;  // for the info box; may be empty
    bool clearTerminal = false;
    std::string terminalText;  // appended to the terminal after a clear
};
// Handles one frame of eight bytes whose first byte has bit 7 set.
ParamAnswerEffects HandleParamAnswer(const ProtocolFrame& frame);

// Results of the waits.
enum WaitParamResult : int {
    WAIT_PARAM_OK = 0,
    WAIT_PARAM_TIMEOUT = 1,
    WAIT_PARAM_NO_ACCESS = 2,
    WAIT_PARAM_OUT_OF_RANGE = 4,
    WAIT_PARAM_CHANGED = 5,
};
enum WaitTableResult : int {
    WAIT_TABLE_OK = 0,
    WAIT_TABLE_TIMEOUT = 1,
    WAIT_TABLE_NO_ACCESS = 2,
    WAIT_TABLE_OUT_OF_ORDER = 3,
};
// The result of a wait that ended in this state (never waiting).
int ParamWaitResult(int state);
int TableWaitResult(int state);
// Percent of a table read received, or nothing for a read of 0 bytes.
std::optional<int> TableProgress();

// Polling cycles of a wait without progress, 5 ms each.
constexpr int kWaitCycles = 200;
constexpr double kWaitCycleSeconds = 0.005;
