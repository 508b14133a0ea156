#pragma once
// The parameter lists of a device description as ValueDump reads and fills them.
#include <cstdint>
#include <string>
#include <vector>

struct DumpParam {
    std::string name;  // matches the parameter again when saving
    std::string comment;
    std::string number;  // text of `nr`
    std::string access;  // "RW" and "R" are read from the device
    std::string type;    // display type text, e.g. "INT_DEZ"
    std::string offset;
    std::string scale;
    std::string status;  // "" until read, then the status text
    uint32_t value = 0;  // raw value: from `valueHex`, then from the device
};

struct DumpList {
    std::string name;
    std::string comment;
    std::vector<DumpParam> params;
};

// The `canconfig` texts of the header; kept for reference only.
struct DumpHeader {
    std::string rx_id;
    std::string tx_id;
    std::string baudrate;
};
