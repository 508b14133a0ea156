#pragma once
// The CAN driver layer: adapters (hardware 1..16), nets (1..32) and clients,
// over virtual buses and SocketCAN interfaces. Every call returns 0 on success
// or one of the CAN_ERR_* codes; CAN_GetErrText turns a code into a text.
//
// Driver state shared by all processes (adapter list, net registry, virtual
// buses) lives in $DEDID_PCAN_DIR, default /tmp/dedid-pcan-<uid>.
#include <cstddef>
#include <cstdint>

#include "platform/pcan/can_records.h"

using HCANHW = uint8_t;
using HCANNET = uint8_t;
using HCANCLIENT = uint8_t;

// Result codes. The low byte holds the bus status bits that CAN_Status and
// status frames (data byte 3) report.
constexpr uint32_t CAN_ERR_OK = 0x0000;
constexpr uint32_t CAN_ERR_XMTFULL = 0x0001;    // transmit buffer full
constexpr uint32_t CAN_ERR_OVERRUN = 0x0002;    // controller receive overrun
constexpr uint32_t CAN_ERR_BUSLIGHT = 0x0004;   // bus error: warning limit
constexpr uint32_t CAN_ERR_BUSHEAVY = 0x0008;   // bus error: error-passive
constexpr uint32_t CAN_ERR_BUSOFF = 0x0010;     // bus off
constexpr uint32_t CAN_ERR_QRCVEMPTY = 0x0020;  // receive queue empty
constexpr uint32_t CAN_ERR_QOVERRUN = 0x0040;   // receive queue overrun
constexpr uint32_t CAN_ERR_QXMTFULL = 0x0080;   // transmit queue full
constexpr uint32_t CAN_ERR_HWMISSING = 0x1400;  // adapter gone or never there
// Further codes of this driver are declared with their texts in pcan.cpp's table;
// use CAN_GetErrText for any code.

// Hardware parameters (CAN_GetHwParam).
constexpr uint16_t CAN_PARAM_NAME = 3;             // char[32] adapter name / char[20] net name
constexpr uint16_t CAN_PARAM_PCI_PORT = 4;         // uint32
constexpr uint16_t CAN_PARAM_PCI_IRQ = 5;          // uint32
constexpr uint16_t CAN_PARAM_HW_NET = 6;           // uint8, attached net, 0 none
constexpr uint16_t CAN_PARAM_NET_BITRATE = 7;      // uint16 bit-timing code (CAN_GetNetParam)
constexpr uint16_t CAN_PARAM_PCI_CONTROLLER = 35;  // uint8
constexpr uint16_t CAN_PARAM_USB_DEVNR = 50;       // uint8
constexpr uint16_t CAN_PARAM_VERSION_MAJOR = 59;   // uint32
constexpr uint16_t CAN_PARAM_VERSION_MINOR = 60;   // uint32

// Client parameters (CAN_SetClientParam).
constexpr uint16_t CAN_PARAM_ONRCV_EVENT = 26;     // eventfd signalled on reception, -1 or 0 for none
constexpr uint16_t CAN_PARAM_SELF_RECEIVE = 28;    // 1: the client also receives its own frames
constexpr uint16_t CAN_PARAM_EXACT_FILTER = 56;    // 1: only registered identifiers pass

uint32_t CAN_SetDeviceName(const char* family);  // "pcan_usb" or "pcan_pci"
uint32_t CAN_GetHwParam(HCANHW hw, uint16_t param, void* buffer, uint16_t size);
uint32_t CAN_GetNetParam(HCANNET net, uint16_t param, void* buffer, uint16_t size);
uint32_t CAN_RegisterNet(HCANNET net, const char* name, HCANHW hw, uint16_t bitrate);
uint32_t CAN_RemoveNet(HCANNET net);
uint32_t CAN_RegisterClient(const char* name, uintptr_t window, HCANCLIENT* client);
uint32_t CAN_VersionInfo(char* text);  // text: at least 256 bytes
uint32_t CAN_ConnectToNet(HCANCLIENT client, const char* net_name, HCANNET* net);
uint32_t CAN_SetClientParam(HCANCLIENT client, uint16_t param, intptr_t value);
// first and last null: every identifier passes; else the range first.id..last.id.
uint32_t CAN_RegisterMsg(HCANCLIENT client, HCANNET net, const CanMsg* first, const CanMsg* last);
uint32_t CAN_ResetClient(HCANCLIENT client);
uint32_t CAN_ResetHardware(HCANHW hw);
// Returns 0 with a frame, CAN_ERR_QRCVEMPTY when none waits. net may be null.
uint32_t CAN_Read(HCANCLIENT client, CanMsg* msg, uint32_t* net, CanTimestamp* rx_time);
// send_time may be null or all zero: send at once.
uint32_t CAN_Write(HCANCLIENT client, HCANNET net, const CanMsg* msg, const CanTimestamp* send_time);
uint32_t CAN_Status(HCANHW hw);
uint32_t CAN_GetSystemTime(CanTimestamp* now);
uint32_t CAN_GetErrText(uint32_t error, char* text);  // text: at least 256 bytes
uint32_t CAN_DisconnectFromNet(HCANCLIENT client, HCANNET net);
uint32_t CAN_RemoveClient(HCANCLIENT client);
