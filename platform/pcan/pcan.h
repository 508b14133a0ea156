#pragma once
// The CAN driver layer: adapters (hardware 1..16), nets (1..32) and clients,
// over virtual buses and SocketCAN interfaces. Every call returns 0 on success
// or one of the CAN_ERR_* codes; CAN_GetErrText turns a code into a text.
//
// Driver state shared by all processes (adapter list, net registry, virtual
// buses) lives in $DEDID_PCAN_DIR, default /tmp/dedid-pcan-<uid>.
#include <cstddef>
#include <cstdint>

#include "platform/canframe/can_records.h"

using HCANHW = uint8_t;
using HCANNET = uint8_t;
using HCANCLIENT = uint8_t;

// Result codes. The low byte holds the bus status bits that CAN_Status and
// status frames (data byte 3) report.
constexpr uint32_t CAN_ERR_OK = 0x0000;
constexpr uint32_t CAN_ERR_XMTFULL = 0x0001;  // transmit buffer full
// Controller receive overrun; on a virtual bus: senders dropped frames for
// this client's port because it read too late (a status frame tells so).
constexpr uint32_t CAN_ERR_OVERRUN = 0x0002;
constexpr uint32_t CAN_ERR_BUSLIGHT = 0x0004;   // bus error: warning limit
constexpr uint32_t CAN_ERR_BUSHEAVY = 0x0008;   // bus error: error-passive
constexpr uint32_t CAN_ERR_BUSOFF = 0x0010;     // bus off
constexpr uint32_t CAN_ERR_QRCVEMPTY = 0x0020;  // receive queue empty
constexpr uint32_t CAN_ERR_QOVERRUN = 0x0040;   // receive queue overrun
// Transmit queue full. CAN_Write returns it when no receiver took the frame.
// A status frame with this bit tells the client that wrote that frames it
// wrote were dropped afterwards for a receiver that stayed full; pcan-netconfig
// list shows how many for each connected client.
constexpr uint32_t CAN_ERR_QXMTFULL = 0x0080;
constexpr uint32_t CAN_ERR_HWMISSING = 0x1400;  // adapter gone or never there
// Further codes of this driver; their texts are in error_texts.cpp's table.
// The low byte is 0 so that they never mix with the status bits above.
constexpr uint32_t CAN_ERR_ILLHW = 0x0100;          // hardware handle outside 1..16
constexpr uint32_t CAN_ERR_ILLNET = 0x0200;         // net handle outside 1..32, or not the client's net
constexpr uint32_t CAN_ERR_ILLCLIENT = 0x0300;      // unknown or removed client handle
constexpr uint32_t CAN_ERR_ILLPARAMTYPE = 0x0400;   // parameter number unknown for this call or family
constexpr uint32_t CAN_ERR_ILLPARAMVAL = 0x0500;    // bad parameter value or missing pointer
constexpr uint32_t CAN_ERR_BUFFERSIZE = 0x0600;     // buffer too small for the parameter
constexpr uint32_t CAN_ERR_NAMETOOLONG = 0x0700;    // name of 20 or more characters
constexpr uint32_t CAN_ERR_NETEXISTS = 0x0800;      // net number already registered
constexpr uint32_t CAN_ERR_NETNAMEEXISTS = 0x0900;  // another net has this name
constexpr uint32_t CAN_ERR_NETTABLEFULL = 0x0A00;   // all 32 net numbers in use
constexpr uint32_t CAN_ERR_NONET = 0x0B00;          // no such net
constexpr uint32_t CAN_ERR_NETINUSE = 0x0C00;       // net still has connected clients
constexpr uint32_t CAN_ERR_NOTCONNECTED = 0x0D00;   // client not connected
constexpr uint32_t CAN_ERR_CONNECTED = 0x0E00;      // client already connected to a net
constexpr uint32_t CAN_ERR_CLIENTTABLEFULL = 0x0F00;
constexpr uint32_t CAN_ERR_ILLFAMILY = 0x1000;     // device family other than pcan_usb or pcan_pci
constexpr uint32_t CAN_ERR_REGISTRY = 0x1100;      // adapter list or net registry corrupt
constexpr uint32_t CAN_ERR_STATEIO = 0x1200;       // driver state directory not usable
constexpr uint32_t CAN_ERR_NOCANSUPPORT = 0x1300;  // kernel without CAN sockets
constexpr uint32_t CAN_ERR_HWBUSY = 0x1500;        // adapter active on another net
constexpr uint32_t CAN_ERR_ILLFRAME = 0x1600;      // frame to send is malformed
constexpr uint32_t CAN_ERR_BUSIO = 0x1700;         // bus socket could not be opened
constexpr uint32_t CAN_ERR_ILLNAME = 0x1800;       // name empty or with characters other than printable ASCII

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
constexpr uint16_t CAN_PARAM_ONRCV_EVENT = 26;   // eventfd signalled on reception, -1 or 0 for none
constexpr uint16_t CAN_PARAM_SELF_RECEIVE = 28;  // 1: the client also receives its own frames
constexpr uint16_t CAN_PARAM_EXACT_FILTER = 56;  // 1: only registered identifiers pass

uint32_t CAN_SetDeviceName(const char* family);  // "pcan_usb" or "pcan_pci"
uint32_t CAN_GetHwParam(HCANHW hw, uint16_t param, void* buffer, uint16_t size);
uint32_t CAN_GetNetParam(HCANNET net, uint16_t param, void* buffer, uint16_t size);
// The bit-rate code is recorded with the net but not applied: virtual buses
// have no bit rate, and a SocketCAN interface's bit rate is set by the system.
uint32_t CAN_RegisterNet(HCANNET net, const char* name, HCANHW hw, uint16_t bitrate);
uint32_t CAN_RemoveNet(HCANNET net);
uint32_t CAN_RegisterClient(const char* name, uintptr_t window, HCANCLIENT* client);
uint32_t CAN_VersionInfo(char* text);  // text: at least 256 bytes
// One net per client; an adapter is active on one net at a time (hardware
// parameter 6 names it while any process has a client connected to it).
uint32_t CAN_ConnectToNet(HCANCLIENT client, const char* net_name, HCANNET* net);
uint32_t CAN_SetClientParam(HCANCLIENT client, uint16_t param, intptr_t value);
// first and last null: every identifier passes; else the range first.id..last.id.
// Without the exact filter (parameter 56) frames between the lowest and the
// highest registered identifier pass, like a controller's acceptance window.
uint32_t CAN_RegisterMsg(HCANCLIENT client, HCANNET net, const CanMsg* first, const CanMsg* last);
uint32_t CAN_ResetClient(HCANCLIENT client);
uint32_t CAN_ResetHardware(HCANHW hw);
// Returns 0 with a frame, CAN_ERR_QRCVEMPTY when none waits. net may be null.
uint32_t CAN_Read(HCANCLIENT client, CanMsg* msg, uint32_t* net, CanTimestamp* rx_time);
// send_time may be null or all zero: send at once. A receiver that is full
// gets the frame later; CAN_ERR_QXMTFULL when no receiver took it, and
// CAN_ERR_HWMISSING when the net's adapter is gone.
uint32_t CAN_Write(HCANCLIENT client, HCANNET net, const CanMsg* msg, const CanTimestamp* send_time);
uint32_t CAN_Status(HCANHW hw);
uint32_t CAN_GetSystemTime(CanTimestamp* now);
uint32_t CAN_GetErrText(uint32_t error, char* text);  // text: at least 256 bytes
uint32_t CAN_DisconnectFromNet(HCANCLIENT client, HCANNET net);
uint32_t CAN_RemoveClient(HCANCLIENT client);
