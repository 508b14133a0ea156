/*
 * Turns the device's answer frames into changes of the shared request records and into texts for
 * the user interface. HandleParamAnswer decodes one frame and routes it by kind: table data goes
 * to StoreTableData, a parameter value to CanDbgSetParam, a status to ApplyStatus, and greeting,
 * trap and terminal frames become effects the caller shows. The records at file scope are shared
 * with the waiting side, and every change made here goes through AnswerRequest with a callback
 * that yields the request's next state. ParamWaitResult and TableWaitResult then map the state a
 * wait ended in to its result, and TableProgress reports how far a table read has come.
 */
#include "param/param_requests.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "param/protocol_texts.h"

ActualParam stActualParam;
ActualParam stActualCustomParam;
CurrentTable stCurrentTable;

namespace {

// snprintf cuts a text longer than the 160-byte buffer, so a long trap or status text arrives
// shortened rather than overflowing.
std::string Format(const char* format, auto... args)
{
    char text[160];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

int TableLength()
{
    // Bytes in the table: element count times the low four bits of the element code, e.g. 10
    // elements with code 0x24 give 10 * 4 = 40 bytes.
    return stCurrentTable.elementCount * (stCurrentTable.elementCode & 0xF);
}

// A status frame ends a waiting parameter request by its code; a waiting
// table read ends only on "No Access".
void ApplyStatus(const StatusReport& status)
{
    // Only the four listed codes end the request; any other code yields the waiting state. For
    // "data changed" the device's stored value in bytes 4..7 replaces the request's value.
    AnswerRequest(stActualParam, [&](ActualParam& request) noexcept {
        switch (static_cast<ParamStatusCode>(status.code)) {
        case ParamStatusCode::CommandOk: return int{PARAM_STATE_COMPLETE};
        case ParamStatusCode::NoAccess: return int{PARAM_STATE_NO_ACCESS};
        case ParamStatusCode::OutOfRange: return int{PARAM_STATE_OUT_OF_RANGE};
        case ParamStatusCode::DataChanged:
            request.value = static_cast<int32_t>(status.value);
            return int{PARAM_STATE_VALUE_CHANGED};
        default: return int{PARAM_STATE_WAITING};
        }
    });
    // A separate call because the table read is its own record; no other status code touches it.
    if (static_cast<ParamStatusCode>(status.code) == ParamStatusCode::NoAccess)
        AnswerRequest(stCurrentTable, [](CurrentTable&) noexcept { return int{PARAM_STATE_NO_ACCESS}; });
}

// Terminal output: bytes 1..7 up to the first zero byte. A clear-screen
// sequence that begins at one of bytes 1..4 clears the terminal, drops what
// came before it and is itself skipped.
void ApplyTerminal(const TerminalText& terminal, ParamAnswerEffects& effects)
{
    const auto& bytes = terminal.bytes;
    const auto& clear = kTerminalClearSequence;
    std::string text;
    // The i < 4 test keeps the four-byte sequence inside the seven bytes. E.g. a sequence at byte
    // 2 drops bytes 0 and 1, skips 2..5 and keeps byte 6.
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i < 4 && std::equal(clear.begin(), clear.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i))) {
            effects.clearTerminal = true;
            text.clear();
            // Moves to the sequence's last byte; the loop's ++i then steps past it.
            i += clear.size() - 1;
            continue;
        }
        text += static_cast<char>(bytes[i]);
    }
    // Zero padding is cut here, after the clear sequence has been taken out.
    effects.terminalText = text.substr(0, text.find('\0'));
}

}  // namespace

void CanDbgSetParam(uint16_t number, uint32_t value)
{
    // A value for another parameter number leaves the waiting request as it is.
    AnswerRequest(stActualParam, [&](ActualParam& request) noexcept {
        if (request.nr != number)
            return int{PARAM_STATE_WAITING};
        request.value = static_cast<int32_t>(value);
        return int{PARAM_STATE_COMPLETE};
    });
}

void StoreTableData(uint16_t offset, const std::array<uint8_t, 5>& bytes)
{
    AnswerRequest(stCurrentTable, [&](CurrentTable& table) noexcept {
        // A frame starting past what has arrived means frames were lost. Repeated or overlapping
        // offsets are accepted and overwrite the bytes.
        if (table.bytesReceived < offset)
            return int{PARAM_STATE_OUT_OF_ORDER};
        // An offset is at most 65535: the five bytes always fit the buffer.
        std::memcpy(table.data.data() + offset, bytes.data(), bytes.size());
        table.bytesReceived = offset + 5;
        // E.g. a 40-byte table completes with the frame at offset 35, since 35 + 5 = 40.
        return table.bytesReceived >= TableLength() ? int{PARAM_STATE_COMPLETE} : int{PARAM_STATE_WAITING};
    });
}

ParamAnswerEffects HandleParamAnswer(const ProtocolFrame& frame)
{
    ParamAnswerEffects effects;
    const std::optional<ParamAnswer> answer = DecodeParamAnswer(frame);
    // A frame that does not decode as an answer gives empty effects and changes nothing.
    if (!answer)
        return effects;
    if (const auto* table = std::get_if<TableData>(&*answer)) {
        StoreTableData(table->offset, table->bytes);
    } else if (const auto* value = std::get_if<ParameterValue>(&*answer)) {
        CanDbgSetParam(value->number, value->value);
    } else if (const auto* status = std::get_if<StatusReport>(&*answer)) {
        ApplyStatus(*status);
        effects.info = Format("STAT: %s (%d)\n", CanDbgStatusText(status->code), int{status->code});
    } else if (const auto* trap = std::get_if<TrapReport>(&*answer)) {
        effects.info = Format("TRAP: %s (0x%02X) - (0x%04X)\n", OsekTrapText(trap->code), unsigned{trap->code},
                              unsigned{trap->info});
    } else if (const auto* greeting = std::get_if<Greeting>(&*answer)) {
        effects.info = Format("HELLO: ECU-ID 0x%03X - Master-ID 0x%03X\n", unsigned{greeting->ecu_id},
                              unsigned{greeting->master_id});
        // A greeting puts the waiting parameter request into the hello state.
        AnswerRequest(stActualParam, [](ActualParam&) noexcept { return int{PARAM_STATE_HELLO}; });
    } else if (const auto* terminal = std::get_if<TerminalText>(&*answer)) {
        ApplyTerminal(*terminal, effects);
    }
    return effects;
}

int ParamWaitResult(int state)
{
    // Every other state, such as complete, hello or waiting, reads as OK.
    switch (state) {
    case PARAM_STATE_NO_ACCESS: return WAIT_PARAM_NO_ACCESS;
    case PARAM_STATE_OUT_OF_RANGE: return WAIT_PARAM_OUT_OF_RANGE;
    case PARAM_STATE_VALUE_CHANGED: return WAIT_PARAM_CHANGED;
    default: return WAIT_PARAM_OK;
    }
}

int TableWaitResult(int state)
{
    switch (state) {
    case PARAM_STATE_NO_ACCESS: return WAIT_TABLE_NO_ACCESS;
    case PARAM_STATE_OUT_OF_ORDER: return WAIT_TABLE_OUT_OF_ORDER;
    default: return WAIT_TABLE_OK;
    }
}

std::optional<int> TableProgress()
{
    const int length = TableLength();
    if (length <= 0)
        return std::nullopt;
    // The 64-bit product keeps 100 times a large byte count from overflowing; e.g. 20 of 40 bytes
    // give 50.
    return static_cast<int>(100LL * stCurrentTable.bytesReceived / length);
}
