#pragma once
// The values of one configuration set, as "DEDID.ini" holds them and the
// setup dialog shows them, and the set state of the running program (which
// holds the set's name).
#include <array>
#include <string>

#include "config/setup_tables.h"

constexpr size_t kConfigNameMax = 63;

struct SetupValues {
    std::string hardware = "pcan_usb";  // "pcan_usb", "pcan_pci" or "none"
    std::string netName = "TarvoNet";
    bool checkDongleId = false;
    unsigned dongleId = 255;
    unsigned txAfterRx = 0;
    std::array<unsigned, kNumCanRxMsgs> rxIds = iCanRxMsgIds;
    std::array<unsigned, kNumCanTxMsgs> txIds = iCanTxMsgIds;
    unsigned baudrate = 0x001C;
    unsigned daqFormat = 1;  // 0 CSV, 1 MDF
    std::string daqFilename;
    bool autoLogging = false;
    unsigned maxDaqSizeMb = 500;
    bool autoWindowsPosition = false;
};

// Which set is in use; lives on the user-interface thread only.
struct ConfigSetState {
    int current = 0;  // the set shown, edited and used in this run
    int startup = 0;  // written as ActualConfigSet
    int count = 1;    // written as NumberOfConfigSets
    std::string name = "default";
};

extern ConfigSetState stConfigSet;

// "Config000", "Config001", ...
std::string ConfigSectionName(int set);
