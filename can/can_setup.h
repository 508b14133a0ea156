#pragma once
// Bringing the program onto the bus for the current configuration set: one
// adapter (USB by device number, PCI by controller number) or a named net,
// the client "DEDID", the net it joins or creates, and the receive filters of
// the two protocol identifiers. Every step leaves an info line.
#include <atomic>
#include <cstdint>
#include <string>

constexpr const char* client_name = "DEDID";
constexpr const char* net_name = "tarvo_net_HW";

// The net that the program may remove at exit: the one it names after its
// adapter, or "NeverDeleteANet" after joining an existing net by name.
extern std::string sTarvoNetName;
extern std::string act_net_name;  // the net actually connected
// 1 while an adapter is in use (the hardware-lost check watches it).
extern int iCheckHwHandle;
// Identifiers of the parameter protocol: the device answers on the receive
// identifier, the program sends on the transmit identifier. Read by the
// receive dispatcher's thread.
extern std::atomic<uint32_t> ulCanRxMessageIds;
extern std::atomic<uint32_t> ulCanTxMessageIds;

// Codes of InitializeCanHardware.
enum CanSetupResult : int {
    kCanSetupOk = 0,
    kCanSetupNoClient = 1,
    kCanSetupAdapterProblem = 2,
    kCanSetupNetProblem = 3,
    kCanSetupFilterFailed = 4,
};

int InitializeCanHardware();

// Registers one identifier as a range of its own (standard frame); the
// driver's result.
uint32_t RegisterOneIdentifier(uint32_t id);
