/*
 * Implements CTarvoCan on a CAN driver's client API. Open registers a client, connects it to a
 * named net, and enables exact filtering and reception of the client's own transmissions.
 * RegisterFilter admits a range of standard identifiers, and Write and Read convert between
 * CanFrame and the driver's message. Every driver call goes through Track, which keeps the last
 * status for GetErrorText to translate on demand, unless Open wrote its own text. Read turns an
 * empty receive queue into kNothingNew or, once per tick interval, an empty frame with identifier
 * 0. Init returns every member to its default: no client, the default net name and a 2 ms tick.
 */
#include "valuedump/tarvo_pcan.h"

#include <sys/eventfd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "valuedump/paramlist_log.h"

namespace {

constexpr const char* kClientName = "CTarvoPCan";
constexpr const char* kDefaultNetName = "tarvo_net_HW";
constexpr uint32_t kDefaultTickInterval = 2;
constexpr int kNoEvent = -1;

}  // namespace

void CTarvoPCan::Init()
{
    m_lastTickTime = 0;
    m_tickInterval = kDefaultTickInterval;
    m_receiveEvent.reset();
    m_client = 0;
    m_net = 0;
    m_hardware = 0;
    std::snprintf(m_netName, sizeof m_netName, "%s", kDefaultNetName);
    m_lastStatus = CAN_ERR_OK;
    m_ownErrorText = false;
    m_errorText[0] = '\0';
}

// Clearing m_ownErrorText lets the next driver status replace a text that Open wrote itself.
uint32_t CTarvoPCan::Track(uint32_t status)
{
    m_lastStatus = status;
    m_ownErrorText = false;
    return status;
}

bool CTarvoPCan::IsOpen()
{
    return m_client != 0 && m_net != 0;
}

const char* CTarvoPCan::GetErrorText()
{
    // The driver text is fetched only when asked for, into the member buffer, and the next call
    // overwrites it.
    if (!m_ownErrorText) {
        CAN_GetErrText(m_lastStatus, m_errorText);
    }
    return m_errorText;
}

uint32_t CTarvoPCan::GetSystemTime(uint32_t* millis)
{
    CanTimestamp now;
    // The driver status is kept for GetErrorText but not returned, so the result is 0 even when
    // the call failed.
    Track(CAN_GetSystemTime(&now));
    *millis = now.millis;
    return 0;
}

uint32_t CTarvoPCan::Open(const char* net_name, int reset)
{
    // The name is checked before anything is registered, so a name that is too long leaves no
    // client behind.
    if (std::strlen(net_name) > kMaxNetNameLength) {
        LOG_ERROR(" The net name '%s' is too long (at most %d characters)\n", net_name, kMaxNetNameLength);
        std::snprintf(m_errorText, sizeof m_errorText, "net name longer than %d characters", kMaxNetNameLength);
        m_ownErrorText = true;
        return kNotOpen;
    }
    std::snprintf(m_netName, sizeof m_netName, "%s", net_name);

    if (Track(CAN_RegisterClient(kClientName, 0, &m_client)) != CAN_ERR_OK) {
        LOG_ERROR("ERROR: CAN_RegisterClient()\n");
        return kNotOpen;
    }
    // A failed connect leaves the registered client in m_client. IsOpen then stays false, but
    // Close still removes that client.
    if (Track(CAN_ConnectToNet(m_client, m_netName, &m_net)) != CAN_ERR_OK) {
        LOG_ERROR(" The net '%s' wasn't sucessfully connected\n", m_netName);
        m_net = 0;
        return kNotOpen;
    }
    LOG_INFO(" The net '%s' was sucessfully connected\n", m_netName);

    // Failures of these two settings are only logged, and Open still succeeds.
    if (Track(CAN_SetClientParam(m_client, CAN_PARAM_EXACT_FILTER, 1)) == CAN_ERR_OK) {
        LOG_INFO(" The 'exact CAN filter' feature was sucessfully activated\n");
    } else {
        LOG_ERROR(" The 'exact CAN filter' feature wasn't sucessfully activated\n");
    }
    if (Track(CAN_SetClientParam(m_client, CAN_PARAM_SELF_RECEIVE, 1)) == CAN_ERR_OK) {
        LOG_INFO(" Receiving of TX messages was enabled\n");
    } else {
        LOG_ERROR(" Receiving of TX messages could not be enabled\n");
    }
    if (reset != 0) {
        Track(CAN_ResetClient(m_client));
        Track(CAN_ResetHardware(m_hardware));
    }
    return 0;
}

uint32_t CTarvoPCan::Close()
{
    if (m_client != 0) {
        if (m_receiveEvent.valid()) {
            // The event is detached from the client before its descriptor is released.
            Track(CAN_SetClientParam(m_client, CAN_PARAM_ONRCV_EVENT, kNoEvent));
            m_receiveEvent.reset();
        }
        Track(CAN_DisconnectFromNet(m_client, m_net));
        Track(CAN_RemoveClient(m_client));
    }
    m_client = 0;
    return 0;
}

uint32_t CTarvoPCan::CreateReceiveEvent(int* event_fd)
{
    // Counter semantics: one read takes every signal so far, which resets it.
    FileDescriptor event(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!event.valid()) {
        return kTransmitFailed;
    }
    if (Track(CAN_SetClientParam(m_client, CAN_PARAM_ONRCV_EVENT, event.get())) != CAN_ERR_OK) {
        return kTransmitFailed;
    }
    *event_fd = event.get();
    // The member keeps the descriptor. *event_fd is only its number, usable while this object
    // holds it.
    m_receiveEvent = std::move(event);
    return 0;
}

uint32_t CTarvoPCan::SetTickInterval(uint32_t millis)
{
    m_tickInterval = millis;
    return 0;
}

uint32_t CTarvoPCan::Reserved1(uint32_t, uint32_t, uint32_t, uint32_t)
{
    return 0;
}

uint32_t CTarvoPCan::RegisterFilter(uint32_t first_id, uint32_t last_id)
{
    CanMsg first;
    first.id = first_id;
    first.msgtype = CAN_MSGTYPE_STANDARD;
    CanMsg last = first;
    last.id = last_id;
    if (Track(CAN_RegisterMsg(m_client, m_net, &first, &last)) != CAN_ERR_OK) {
        LOG_ERROR(" The CAN filter for ID 0x%03x - 0x%03x  failed\n", first_id, last_id);
        return kFilterFailed;
    }
    LOG_INFO(" The CAN filter for ID 0x%03x - 0x%03x was sucessfully opened\n\r", first_id, last_id);
    return 0;
}

uint32_t CTarvoPCan::Reserved2(uint32_t, uint32_t)
{
    return 0;
}

uint32_t CTarvoPCan::Write(const CanFrame* frame)
{
    if (m_client == 0) {
        return kNotOpen;
    }
    CanMsg msg;
    msg.id = frame->identifier;
    msg.msgtype = CAN_MSGTYPE_STANDARD;
    msg.len = frame->length;
    // At most sizeof msg.data bytes are copied, so a length above 8 cannot overrun the buffer.
    std::memcpy(msg.data, frame->data, std::min<std::size_t>(frame->length, sizeof msg.data));
    const CanTimestamp send_now;
    return Track(CAN_Write(m_client, m_net, &msg, &send_now)) == CAN_ERR_OK ? 0 : kTransmitFailed;
}

uint32_t CTarvoPCan::Read(CanFrame* frame)
{
    if (m_client == 0) {
        return kNotOpen;
    }
    CanMsg msg;
    uint32_t net = 0;
    CanTimestamp received;
    const uint32_t status = Track(CAN_Read(m_client, &msg, &net, &received));
    if (status == CAN_ERR_QRCVEMPTY) {
        // An empty frame once per tick interval tells the caller time goes on.
        if (received.millis - m_lastTickTime <= m_tickInterval) {
            // With a 2 ms interval and the last tick at 100, an empty queue at 101 or 102 gives
            // kNothingNew, and at 103 it gives an empty frame. The unsigned subtraction stays
            // correct across wrap-around.
            return kNothingNew;
        }
        m_lastTickTime = received.millis;
        frame->identifier = 0;
        frame->length = 0;
        frame->time = received.millis;
        return 0;
    }
    if (status != CAN_ERR_OK) {
        return kReceiveFailed;
    }
    if (msg.msgtype == CAN_MSGTYPE_STATUS) {
        // Driver status frames get their own result, so WaitParamAnswer can pass over them without
        // failing.
        return kStatusFrame;
    }
    // The length check keeps the memcpy below within both 8-byte buffers.
    if (msg.msgtype != CAN_MSGTYPE_STANDARD || msg.len > sizeof msg.data) {
        return kReceiveFailed;
    }
    // The identifier is narrowed to 16 bits, which holds any 11-bit standard identifier.
    frame->identifier = static_cast<uint16_t>(msg.id);
    frame->length = msg.len;
    std::memcpy(frame->data, msg.data, msg.len);
    frame->time = received.millis;
    return 0;
}
