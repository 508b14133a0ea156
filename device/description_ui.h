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

enum class CanConfigItem {
    RxId,      // identifier the tool receives answers on
    TxId,      // identifier the tool sends requests on
    Baudrate,  // bit-timing code
};

struct CanConfigSetting {
    CanConfigItem item = CanConfigItem::RxId;
    uint32_t value = 0;
    bool operator==(const CanConfigSetting&) const = default;
};

// The valid canconfig entries in document order: the shell replays them
// through the configuration setters exactly as written, so that a setter that
// refuses a value (a duplicate identifier) sees the same sequence.
struct CanConfigOverride {
    std::vector<CanConfigSetting> settings;

    // The value of the last entry of an item; nothing when there is none.
    std::optional<uint32_t> rxId() const { return Last(CanConfigItem::RxId); }
    std::optional<uint32_t> txId() const { return Last(CanConfigItem::TxId); }
    std::optional<uint16_t> baudrate() const
    {
        const auto code = Last(CanConfigItem::Baudrate);
        return code ? std::optional<uint16_t>(static_cast<uint16_t>(*code)) : std::nullopt;
    }

private:
    std::optional<uint32_t> Last(CanConfigItem item) const
    {
        for (auto setting = settings.rbegin(); setting != settings.rend(); ++setting)
            if (setting->item == item)
                return setting->value;
        return std::nullopt;
    }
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
