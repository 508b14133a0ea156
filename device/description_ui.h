#pragma once
// What a loaded description puts into the user interface, as plain data for
// the panels to take over: the items of the list controls, the labels of the
// error-log category boxes, which controls and tabs become visible, and the
// CAN settings that override the configuration until the program ends.
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct TextValueItem {
    std::string label;
    std::string value;
    bool operator==(const TextValueItem&) const = default;
};

struct IntValueItem {
    std::string label;
    int value = 0;
    bool operator==(const IntValueItem&) const = default;
};

struct CanConfigOverride {
    std::optional<uint32_t> rxId;      // identifier the tool receives answers on
    std::optional<uint32_t> txId;      // identifier the tool sends requests on
    std::optional<uint16_t> baudrate;  // bit-timing code
};

// Tabs of the main tab control that a description switches.
struct TabVisibility {
    bool debugPanel = false;     // DBG_PANEL
    bool terminal = true;        // TERMINAL, hidden by an invisible Terminal_Window
    bool flashPanel = false;     // FLASH_PAN
    bool messageWindow = false;  // MSG_PANEL, shown when a canmsglist is loaded
};

constexpr int kEventCategories = 6;

struct DescriptionUi {
    std::vector<TextValueItem> custParList;   // CUST_PAR_LIST on DBG_PANEL
    std::vector<TextValueItem> custAddrList;  // CUST_ADDR_LIST on DBG_PANEL
    std::vector<IntValueItem> errMsg;         // ERR_MSG on CAN_PANEL
    std::vector<IntValueItem> parList;        // PAR_LIST on PARAMLIST
    // Labels of EV_CAT0 .. EV_CAT5 given by the description.
    std::array<std::optional<std::string>, kEventCategories> evCatLabels;
    // Controls of MAIN_PARAM to make visible; all start hidden.
    std::set<std::string> visibleControls;
    TabVisibility tabs;
    CanConfigOverride canConfig;
};
