#pragma once
// Helpers shared by the line-based state files (adapter list, net registry)
// and the net configuration tool.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace pcan {

constexpr const char* kFamilyUsb = "pcan_usb";
constexpr const char* kFamilyPci = "pcan_pci";
bool isFamily(const std::string& text);

// 1..max_length printable ASCII characters without leading or trailing blank.
bool isPrintableName(const std::string& name, size_t max_length);

// A decimal or 0x-prefixed hexadecimal number of at most max.
bool parseNumber(const std::string& text, unsigned long max, unsigned long& value);

// Calls record(line, line_number) for every line but blank ones and "#" comments;
// stops and returns false as soon as record does.
bool forEachRecordLine(const std::string& text, const std::function<bool(const std::string&, int)>& record);

// Splits a line into count fields at single blanks; the last field takes the
// rest of the line, blanks included. False when there are fewer fields.
bool splitRecord(const std::string& line, size_t count, std::vector<std::string>& fields);

}  // namespace pcan
