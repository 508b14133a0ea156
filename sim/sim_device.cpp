/*
 * Simulates a device that answers a parameter protocol on the bus. The constructor copies the
 * described parameters and adds fixed ones. It then lays out memory from the ident text, an
 * error-log ring, described blocks and table patterns, and table reads are answered from that
 * memory. receive sorts each frame into a parameter read, write or table read, terminal input, a
 * flash request, or an invalid command. Parameter answers pass through sendAnswers, which applies
 * the configured faults and may hold frames in a delay queue. start schedules events and sends the
 * greeting, poll releases delayed frames and due events, and nextDueMs tells the caller when poll
 * is next needed; params_, logged_in_, flash_ and reset_pending_ are shared by these paths.
 */
#include "sim/sim_device.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <limits>

#include "device/ring_values.h"
#include "param/big_endian.h"
#include "param/crc32.h"

namespace sim {
namespace {

// Marks an event that will not fire again; nextDueMs reports nothing scheduled when every time is
// kNever and the delay queue is empty.
constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();

// Values of the reset parameter: the ones the tool writes, and the service
// code with the command in the low half.
enum class ResetKind { None, Reset, FirmwareUpdate };

// Both the plain values and the service code in the upper 16 bits with a command in the lower 16
// are accepted; anything else yields None, which the write answers with OutOfRange.
ResetKind resetKind(uint32_t value)
{
    constexpr uint32_t kService = uint32_t{kServiceCode} << 16;
    switch (value) {
    case kResetValueReset:
    case kResetValueUpdateAndReset:
    case kService | kResetCommandReset:
    case kService | kResetCommandUpdateAndReset: return ResetKind::Reset;
    case kResetValueFirmwareUpdate:
    case kService | kResetCommandFirmwareUpdate: return ResetKind::FirmwareUpdate;
    default: return ResetKind::None;
    }
}

// Element i of a described table holds i, big-endian, as the element type.
std::vector<uint8_t> tablePattern(uint8_t element_code, uint32_t count)
{
    // The low nibble of the element code is the element width in bytes; for example, count 3 with
    // width 2 gives 00 00 00 01 00 02.
    const uint32_t width = element_code & 0xF;
    std::vector<uint8_t> bytes(size_t{count} * width);
    for (uint32_t i = 0; i < count; ++i) {
        // Float tables store the IEEE bit pattern of i rather than i itself.
        const uint32_t value = element_code == kTableElementFloat ? std::bit_cast<uint32_t>(static_cast<float>(i)) : i;
        PutBigEndian(&bytes[size_t{i} * width], value, static_cast<int>(width));
    }
    return bytes;
}

// The fault "other-param": a value answer, or the status that ends a write,
// becomes a value answer for the next parameter number.
ProtocolFrame answerForOtherParameter(const ProtocolFrame& payload, uint16_t number)
{
    // Payloads that decode to neither a value nor an OK status, such as errors, table data or
    // undecodable bytes, are returned unchanged.
    const auto answer = DecodeParamAnswer(payload);
    const auto* value = answer ? std::get_if<ParameterValue>(&*answer) : nullptr;
    const auto* status = answer ? std::get_if<StatusReport>(&*answer) : nullptr;
    // For parameter 7 the answer names 8; 0xFFFF wraps to 0 through the 16-bit cast.
    const auto other = static_cast<uint16_t>(number + 1);
    if (value)
        return EncodeParamAnswer(ParameterValue{other, value->value});
    if (status && status->code == static_cast<uint16_t>(ParamStatusCode::CommandOk))
        return EncodeParamAnswer(ParameterValue{other, status->value});
    return payload;
}

}  // namespace

// event_due_ms_ holds one due time per configured event, all kNever until start sets them.
SimDevice::SimDevice(DeviceConfig config)
    : config_(std::move(config)),
      params_(config_.params.begin(), config_.params.end()),
      flash_(config_.flash_nak),
      event_due_ms_(config_.events.size(), kNever)
{
    // The fixed parameters exist before memory is placed, and placing memory then replaces some
    // parameters with derived read-only values.
    installFixedParameters();
    placeMemory();
}

// Gives sample identification values for a few numbers; every other number gets a default
// ParamSetup.
ParamSetup defaultParameter(uint16_t number)
{
    ParamSetup param;
    switch (number) {
    case kParamSoftwareVersion:
        param.value = 0x01020300;  // 01-02-03
        param.access = kAccessRead;
        break;
    case kParamProductionDate:
        param.value = (15u << 24) | (6u << 16) | 2023u;  // 15.06.2023
        break;
    case kParamSerialNumber: param.value = 12345; break;
    case kParamErrorCategories:
        param.value = 0x3F00;  // all six categories
        break;
    case kParamErrorLevel: param.value = 1; break;
    default: break;
    }
    return param;
}

void SimDevice::installFixedParameters()
{
    // try_emplace keeps any described setting, so these defaults only fill in numbers the
    // description left out.
    for (const uint16_t number : {kParamSoftwareVersion, kParamProductionDate, kParamSerialNumber,
                                  kParamErrorCategories, kParamErrorLevel, kParamDebugSwitches})
        params_.try_emplace(number, defaultParameter(number));

    // These numbers have a fixed meaning inside the device; only the
    // protection may be chosen from outside.
    const auto fixed = [this](uint16_t number, uint32_t value, uint8_t access) {
        ParamSetup& param = params_[number];
        // The value, access and range are replaced whatever the description said; only the
        // protection flag carries over.
        param = ParamSetup{value, access, false, param.is_protected, std::nullopt};
    };
    fixed(kParamLogin, 0, kAccessWrite);
    fixed(kParamLoginComplement, 0, kAccessWrite);
    fixed(kParamDebugLamps, 0, kAccessRead);
    fixed(kParamFlashMode, 0, kAccessRead | kAccessWrite);
    fixed(kParamResetCommand, 0, kAccessWrite);
}

// Returns nullopt for an unknown number, which differs from a stored value of 0.
std::optional<uint32_t> SimDevice::configuredValue(uint16_t number) const
{
    const auto it = params_.find(number);
    if (it == params_.end())
        return std::nullopt;
    return it->second.value;
}

// Makes a parameter read-only with a value the device derives itself.
void SimDevice::setDerived(uint16_t number, uint32_t value)
{
    // operator[] creates the parameter if it does not exist yet.
    ParamSetup& param = params_[number];
    param = ParamSetup{value, kAccessRead, false, param.is_protected, std::nullopt};
}

void SimDevice::placeMemory()
{
    // The ident and the error log read their addresses from the parameters before replacing them
    // with derived values. Tables are placed last, so a table whose address or size refers to one
    // of those parameters sees the derived value.
    placeIdent();
    placeErrorLog();
    for (MemoryBlock& block : config_.memory)
        memory_.place(block.address, std::move(block.bytes));
    placeTables();
}

void SimDevice::placeIdent()
{
    // The text ends right before its 16-bit length; the tool reads the length
    // at the address of parameter 3, then the text before it. The text sits
    // at the end of a zero-filled buffer of at least 256 bytes. Zeros follow
    // the length, so that it also reads as the first of two shorts or as the
    // start of one five-byte table frame.
    constexpr uint32_t kAfterLength = 5;
    const std::string& ident = config_.ident;
    // Example: a 3-byte ident at address A ≥ 256 gives start A−256, then 253 zeros, the text, the
    // length 00 03 at A, and three zeros. With A = 100 the start is 0 and only 97 zeros lead.
    uint32_t address = configuredValue(kParamIdentAddress).value_or(kIdentAddress);
    const uint32_t buffer = std::max<uint32_t>(static_cast<uint32_t>(ident.size()), 256);
    // An address below the text length would underflow the start, and one within 5 of UINT32_MAX
    // would overflow the end; both fall back to the default address.
    if (address < ident.size() || address > UINT32_MAX - kAfterLength)
        address = kIdentAddress;
    const uint32_t start = address - std::min(address, buffer);
    std::vector<uint8_t> bytes(address - start - ident.size(), 0);
    bytes.insert(bytes.end(), ident.begin(), ident.end());
    bytes.push_back(static_cast<uint8_t>(ident.size() >> 8));
    bytes.push_back(static_cast<uint8_t>(ident.size()));
    bytes.resize(bytes.size() + kAfterLength - 2, 0);
    memory_.place(start, std::move(bytes));
    // The address actually used, which may be the fallback, is published as read-only.
    setDerived(kParamIdentAddress, address);
}

void SimDevice::placeErrorLog()
{
    const auto described_size = configuredValue(kParamErrorLogSize);
    // The command line takes precedence; otherwise a described size from 1 to kMaxErrorLogSize is
    // used, and anything else gives 16.
    uint32_t size = 16;
    if (config_.error_log_size)
        size = *config_.error_log_size;
    else if (described_size && *described_size >= 1 && *described_size <= kMaxErrorLogSize)
        size = *described_size;
    const uint32_t address = configuredValue(kParamErrorLogAddress).value_or(kErrorLogAddress);

    // Eight bytes per slot: a 2-byte code, 2-byte data and a 4-byte stamp, all big-endian.
    std::vector<uint8_t> ring(size_t{size} * 8, 0);
    const auto& entries = config_.error_log;
    for (size_t j = 0; j < entries.size(); ++j) {
        const ErrorEntry& entry = entries[j];
        const auto n = static_cast<uint32_t>(j);
        // Made-up stamps: one entry every ten seconds (tick counter), or one
        // a minute from 2024-01-01 00:00:00 (real time).
        const uint32_t stamp = entry.stamp.value_or(config_.realtime_stamps ? 1704067200u + 60 * n : 50 * (n + 1));
        // More entries than slots wrap around; with 4 slots and 6 entries, entries 4 and 5
        // overwrite slots 0 and 1.
        uint8_t* slot = &ring[(j % size) * 8];
        PutBigEndian(slot, entry.code, 2);
        PutBigEndian(slot + 2, entry.data, 2);
        PutBigEndian(slot + 4, stamp, 4);
    }
    // The index points at the next slot to write, which is the oldest entry
    // once the ring is full; bit 15 tells that old entries were overwritten.
    uint32_t index = static_cast<uint32_t>(entries.size() % size);
    // With 4 slots and 6 entries the index is 2 | 0x8000 = 0x8002; with exactly 4 entries it is 0
    // without the bit.
    if (entries.size() > size)
        index |= 0x8000;

    setDerived(kParamErrorLogAddress, address);
    setDerived(kParamErrorLogSize, size);
    setDerived(kParamErrorLogIndex, index);
    memory_.place(address, std::move(ring));
}

void SimDevice::placeTables()
{
    // A reference is either a literal or a parameter number; an unknown parameter yields nullopt,
    // and the table is then skipped.
    const auto resolve = [this](const TableRef& ref) -> std::optional<uint32_t> {
        if (!ref.is_parameter)
            return ref.value;
        const auto it = params_.find(static_cast<uint16_t>(ref.value));
        if (it == params_.end())
            return std::nullopt;
        return it->second.value;
    };
    for (const TableSetup& table : config_.tables) {
        const auto address = resolve(table.address);
        const auto count = resolve(table.size);
        const uint32_t width = table.element_code & 0xF;
        // A table longer than one read can carry is cut to what can be read.
        if (address && count && width)
            memory_.place(*address, tablePattern(table.element_code, std::min(*count, 0xFFFFu / width)));
    }
}

uint32_t SimDevice::parameter(uint16_t number) const
{
    // The lamps read back whatever is stored for the debug switches; the lamps' own stored value
    // is never returned.
    if (number == kParamDebugLamps)
        number = kParamDebugSwitches;
    const auto it = params_.find(number);
    return it == params_.end() ? 0 : it->second.value;
}

void SimDevice::start(uint64_t now_ms, std::vector<vbus::Frame>& out)
{
    // Configured event times are offsets from the start; each is turned into an absolute due time
    // here.
    for (size_t i = 0; i < config_.events.size(); ++i)
        event_due_ms_[i] = now_ms + config_.events[i].at_ms;
    out.push_back(greeting());
}

void SimDevice::receive(const vbus::Frame& frame, uint64_t now_ms, std::vector<vbus::Frame>& out)
{
    // Only complete data frames on our own identifier are requests; flag bits
    // (extended, remote, error) make the identifier differ.
    if (frame.id != config_.rx_id || frame.len != 8)
        return;
    ProtocolFrame bytes;
    std::copy(std::begin(frame.data), std::end(frame.data), bytes.begin());

    if (const auto request = DecodeParamRequest(bytes)) {
        switch (request->command) {
        // A heartbeat gets no answer at all.
        case ParamCommand::Heartbeat: return;
        case ParamCommand::TerminalInput: handleTerminal(bytes, out); return;
        case ParamCommand::TableRead:
        case ParamCommand::WriteParameter:
        case ParamCommand::ReadParameter: {
            std::vector<ProtocolFrame> answers;
            handleParameterRequest(*request, answers);
            std::optional<uint16_t> number;
            // Table reads carry no parameter number. With only_param set, their answers are
            // therefore never faulted, and other-param never applies to them.
            if (request->command != ParamCommand::TableRead)
                number = request->index;
            sendAnswers(answers, number, now_ms, out);
            // The reset runs after the write's answer has been queued, or put in the delay queue,
            // so its greeting follows the status frame.
            if (reset_pending_)
                reset(out);
            return;
        }
        }
    }
    // Frames that are not parameter requests, but whose first byte marks a flash request, go to
    // the flash handler, which may give no answer.
    if (IsFlashRequest(bytes[0])) {
        if (const auto answer = flash_.handle(bytes))
            out.push_back(frameOf(*answer));
        return;
    }
    out.push_back(frameOf(EncodeStatus(ParamStatusCode::InvalidCommand)));
}

void SimDevice::handleParameterRequest(const ParamRequest& request, std::vector<ProtocolFrame>& answers)
{
    if (request.command != ParamCommand::TableRead) {
        // A forced status answers a read or write without performing it. It carries the stored
        // value, or 0 for an unknown number, and uses parameter(), so the lamps report the
        // switches' value.
        if (const auto forced = config_.forced_status.find(request.index); forced != config_.forced_status.end()) {
            const auto param = params_.find(request.index);
            const uint32_t stored = param == params_.end() ? 0 : parameter(request.index);
            answers.push_back(EncodeParamAnswer(StatusReport{forced->second, stored}));
            return;
        }
    }
    switch (request.command) {
    // For a table read, value is the address and index is the length in bytes.
    case ParamCommand::TableRead: readTable(request.value, request.index, answers); break;
    case ParamCommand::WriteParameter: writeParameter(request.index, request.value, answers); break;
    default: readParameter(request.index, answers); break;
    }
}

bool SimDevice::accessible(const ParamSetup& param, uint8_t access) const
{
    // Access needs the requested bit and, for a protected parameter, an active login.
    return (param.access & access) && (!param.is_protected || logged_in_);
}

void SimDevice::readParameter(uint16_t number, std::vector<ProtocolFrame>& answers)
{
    const auto it = params_.find(number);
    if (it == params_.end())
        answers.push_back(EncodeStatus(ParamStatusCode::InvalidAddress));
    else if (!accessible(it->second, kAccessRead))
        answers.push_back(EncodeStatus(ParamStatusCode::NoAccess));
    else
        answers.push_back(EncodeParamAnswer(ParameterValue{number, parameter(number)}));
}

void SimDevice::writeParameter(uint16_t number, uint32_t value, std::vector<ProtocolFrame>& answers)
{
    const auto it = params_.find(number);
    if (it == params_.end()) {
        answers.push_back(EncodeStatus(ParamStatusCode::InvalidAddress));
        return;
    }
    if (!accessible(it->second, kAccessWrite)) {
        answers.push_back(EncodeStatus(ParamStatusCode::NoAccess));
        return;
    }
    // applyWrite may replace value with the clamped one, and that value is then reported in the
    // status.
    const ParamStatusCode status = applyWrite(number, it->second, value);
    // Bytes 4..7 carry the stored value; the tool takes it from a status 17.
    const bool stored = status == ParamStatusCode::CommandOk || status == ParamStatusCode::DataChanged;
    // Example: range 0..100 with clamping; writing 150 stores 100 and answers DataChanged carrying
    // 100. Any other status carries 0.
    answers.push_back(EncodeStatus(status, stored ? value : 0));
}

ParamStatusCode SimDevice::applyWrite(uint16_t number, ParamSetup& param, uint32_t& value)
{
    bool changed = false;
    if (param.range) {
        // Signed parameters reinterpret the 32 bits, so 0xFFFFFFFF is compared as −1.
        const int64_t wanted = param.is_signed ? int64_t{static_cast<int32_t>(value)} : int64_t{value};
        const int64_t kept = std::clamp(wanted, param.range->min, param.range->max);
        if (kept != wanted) {
            // Without clamping, an out-of-range write is rejected before any side effect or store.
            if (!param.range->clamp)
                return ParamStatusCode::OutOfRange;
            value = static_cast<uint32_t>(kept);
            changed = true;
        }
    }
    switch (number) {
    case kParamFlashMode:
        if (value == kServiceCode)
            flash_.enterFlashMode();
        else if (value == 0)
            flash_.leaveFlashMode();
        else
            return ParamStatusCode::OutOfRange;
        break;
    case kParamResetCommand:
        switch (resetKind(value)) {
        case ResetKind::None: return ParamStatusCode::OutOfRange;
        // A firmware update enters flash mode without a reset, and the flash-mode parameter is set
        // so that reads agree.
        case ResetKind::FirmwareUpdate:
            // The device now waits for an external flash tool.
            flash_.enterFlashMode();
            params_[kParamFlashMode].value = kServiceCode;
            break;
        // The reset itself is deferred to receive, after the answer has been queued.
        case ResetKind::Reset: reset_pending_ = true; break;
        }
        break;
    case kParamLogin:
        // A new login starts, or a logout.
        logged_in_ = false;
        break;
    case kParamLoginComplement: {
        param.value = value;
        const uint32_t crc = BuildCrc32FromString(config_.password.c_str());
        // Login needs the login parameter equal to the CRC-32 of the password and the complement
        // equal to its bitwise inverse. Writing 0 is a logout and answers CommandOk. The value is
        // stored above, because this case returns before the common store.
        logged_in_ = value != 0 && parameter(kParamLogin) == crc && value == ~crc;
        return logged_in_ || value == 0 ? ParamStatusCode::CommandOk : ParamStatusCode::NoAccess;
    }
    default: break;
    }
    param.value = value;
    return changed ? ParamStatusCode::DataChanged : ParamStatusCode::CommandOk;
}

void SimDevice::readTable(uint32_t address, uint32_t length, std::vector<ProtocolFrame>& answers)
{
    const std::span<const uint8_t> bytes = memory_.find(address, length);
    // A zero length or an empty result from memory answers NoAccess; bytes beyond what memory
    // returned stay zero.
    if (length == 0 || bytes.empty()) {
        answers.push_back(EncodeStatus(ParamStatusCode::NoAccess));
        return;
    }
    // Five bytes a frame; the last frame carries what follows in memory, or zeros.
    for (uint32_t offset = 0; offset < length; offset += 5) {
        TableData data{static_cast<uint16_t>(offset), {}};
        for (uint32_t i = 0; i < 5 && offset + i < bytes.size(); ++i)
            data.bytes[i] = bytes[offset + i];
        answers.push_back(EncodeParamAnswer(data));
    }
}

void SimDevice::handleTerminal(const ProtocolFrame& request, std::vector<vbus::Frame>& out)
{
    // feed yields each complete line received so far, possibly none.
    for (const std::string& line : terminal_.feed(request)) {
        // The line is echoed before the command's own answer.
        std::vector<ProtocolFrame> text = EncodeTerminalOutput(line + "\n");
        runTerminalCommand(line, text);
        for (const ProtocolFrame& payload : text)
            out.push_back(frameOf(payload));
        // hello and reset act after the echo has been queued; runTerminalCommand gives them no
        // text of their own.
        if (line == "hello")
            out.push_back(greeting());
        else if (line == "reset")
            reset(out);
    }
}

void SimDevice::runTerminalCommand(const std::string& line, std::vector<ProtocolFrame>& text)
{
    std::string answer;
    if (line == "help") {
        answer = "commands: help, version, status, clear, hello, reset\n";
    } else if (line == "version") {
        const uint32_t v = parameter(kParamSoftwareVersion);
        char buffer[64];
        // Prints the four bytes of the value; for example, 0x01020300 prints "software 01-02-03
        // T00".
        std::snprintf(buffer, sizeof(buffer), "software %02u-%02u-%02u T%02u\n", v >> 24, (v >> 16) & 0xFF,
                      (v >> 8) & 0xFF, v & 0xFF);
        answer = buffer;
    } else if (line == "status") {
        answer = std::string("login ") + (logged_in_ ? "yes" : "no") + ", flash mode " +
                 (flash_.inFlashMode() ? "on" : "off") + "\n";
    } else if (line == "clear") {
        text.push_back(EncodeTerminalClear());
    } else if (line != "hello" && line != "reset") {
        answer = "unknown command: " + line + "\n";
    }
    const std::vector<ProtocolFrame> frames = EncodeTerminalOutput(answer);
    text.insert(text.end(), frames.begin(), frames.end());
}

void SimDevice::reset(std::vector<vbus::Frame>& out)
{
    // The reset clears the login, flash mode and terminal input, then announces itself with a
    // greeting; all other parameters keep their values.
    reset_pending_ = false;
    logged_in_ = false;
    params_[kParamLogin].value = 0;
    params_[kParamLoginComplement].value = 0;
    flash_.leaveFlashMode();
    params_[kParamFlashMode].value = 0;
    terminal_.clear();
    out.push_back(greeting());
}

void SimDevice::sendAnswers(const std::vector<ProtocolFrame>& answers, std::optional<uint16_t> number, uint64_t now_ms,
                            std::vector<vbus::Frame>& out)
{
    const Faults& faults = config_.faults;
    // With only_param unset, every request is faulty; otherwise only requests for that parameter
    // number are.
    const bool faulty = !faults.only_param || number == faults.only_param;
    if (!faulty) {
        for (const ProtocolFrame& payload : answers)
            out.push_back(frameOf(payload));
        return;
    }
    ++faulty_requests_;
    // Only every Nth faulty request is answered: with every = 3, requests 3, 6 and 9 get answers
    // and the rest are dropped.
    if (faults.silent || faulty_requests_ % faults.every != 0)
        return;
    for (ProtocolFrame payload : answers) {
        if (faults.other_param && number)
            payload = answerForOtherParameter(payload, *number);
        vbus::Frame frame = frameOf(payload);
        // The length fault shortens the DLC and zeroes the bytes past it.
        if (faults.length) {
            frame.len = *faults.length;
            std::fill(frame.data + frame.len, std::end(frame.data), 0);
        }
        // Delayed frames are appended in arrival order; with one fixed delay, the front of the
        // queue is always the earliest due.
        if (faults.delay_ms)
            delayed_.push_back({now_ms + faults.delay_ms, frame});
        else
            out.push_back(frame);
    }
}

void SimDevice::poll(uint64_t now_ms, std::vector<vbus::Frame>& out)
{
    // The release stops at the first frame not yet due, which relies on that queue order.
    while (!delayed_.empty() && delayed_.front().due_ms <= now_ms) {
        out.push_back(delayed_.front().frame);
        delayed_.pop_front();
    }
    // Events that fell due together go out in the order of their times.
    std::vector<size_t> due_now;
    for (size_t i = 0; i < config_.events.size(); ++i)
        if (event_due_ms_[i] <= now_ms)
            due_now.push_back(i);
    std::stable_sort(due_now.begin(), due_now.end(),
                     [this](size_t a, size_t b) { return event_due_ms_[a] < event_due_ms_[b]; });
    for (const size_t i : due_now) {
        const ScheduledEvent& event = config_.events[i];
        sendEvent(event, out);
        // A periodic event that fell behind is not sent in a burst to catch up.
        uint64_t& due = event_due_ms_[i];
        // Example: period 100, due at 1000, polled at 1350: the next due time is max(1100, 1350) =
        // 1350. A one-shot event becomes kNever.
        due = event.period_ms ? std::max(due + event.period_ms, now_ms) : kNever;
    }
}

std::optional<uint64_t> SimDevice::nextDueMs() const
{
    uint64_t next = delayed_.empty() ? kNever : delayed_.front().due_ms;
    for (const uint64_t due : event_due_ms_)
        next = std::min(next, due);
    if (next == kNever)
        return std::nullopt;
    return next;
}

void SimDevice::sendEvent(const ScheduledEvent& event, std::vector<vbus::Frame>& out) const
{
    switch (event.kind) {
    case ScheduledEvent::Kind::Greeting: out.push_back(greeting()); break;
    case ScheduledEvent::Kind::BusStatus: out.push_back(vbus::makeStatusEvent(static_cast<uint8_t>(event.arg1))); break;
    case ScheduledEvent::Kind::Trap:
        out.push_back(frameOf(
            EncodeParamAnswer(TrapReport{static_cast<uint8_t>(event.arg1), static_cast<uint16_t>(event.arg2)})));
        break;
    case ScheduledEvent::Kind::Status:
        out.push_back(frameOf(EncodeParamAnswer(StatusReport{static_cast<uint16_t>(event.arg1), 0})));
        break;
    case ScheduledEvent::Kind::Unclaimed: {
        // This frame goes out on the identifier given in arg1, not on tx_id.
        vbus::Frame frame{event.arg1, 8, {0x55, 0x4E, 0x43, 0x4C, 0x41, 0x49, 0x4D, 0x44}};  // "UNCLAIMD"
        out.push_back(frame);
        break;
    }
    }
}

vbus::Frame SimDevice::frameOf(const ProtocolFrame& payload) const
{
    vbus::Frame frame;
    // Every device frame is 8 bytes long and sent on tx_id.
    frame.id = config_.tx_id;
    frame.len = 8;
    std::copy(payload.begin(), payload.end(), frame.data);
    return frame;
}

vbus::Frame SimDevice::greeting() const
{
    // The greeting carries both of the device's identifiers.
    return frameOf(EncodeParamAnswer(Greeting{config_.tx_id, config_.rx_id}));
}

}  // namespace sim
