#pragma once
// The value texts of the debug panel's rings: a debug parameter in
// CUST_PAR_LIST and a memory table in CUST_ADDR_LIST. Numbers are written and
// read the same in every locale.
#include <optional>
#include <string>
#include <string_view>

// Value of the "---" item of both rings.
inline constexpr const char* kEmptyRingValue = "empty";

struct CustParamValue {
    int nr = 0;
    int type = 0;
    int access = 0;
    double offset = 0.0;
    double scale = 0.0;
};

// Table element codes: low four bits are the bytes per element, 16 marks float.
constexpr int kTableElementChar = 1;
constexpr int kTableElementShort = 2;
constexpr int kTableElementLong = 4;
constexpr int kTableElementFloat = 20;
// Flags of a table: its address or size is the number of a parameter.
constexpr int kTableAddressIsParam = 1;
constexpr int kTableSizeIsParam = 2;

struct TableEntryValue {
    int elementCode = 0;
    int address = 0;
    int size = 0;
    int flags = 0;
};

// "%i; %i; %i; %f; %f": number, type code, access mask, offset, scale.
std::string FormatCustParamValue(const CustParamValue& param);
std::optional<CustParamValue> ParseCustParamValue(std::string_view text);

// "%i; %i; %i; %i": element code, address, size, flags.
std::string FormatTableEntryValue(const TableEntryValue& table);
std::optional<TableEntryValue> ParseTableEntryValue(std::string_view text);
