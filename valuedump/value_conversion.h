#pragma once
// Display texts of raw parameter values, by display type.
#include <cstdint>
#include <string>

#include "valuedump/dump_records.h"

// The raw value converted by the parameter's type, scale and offset.
std::string ConvertDumpValue(const DumpParam& param);

// The text of the `value` element: the converted value when the parameter was
// read, else the reason ("error" when it was not read at all).
std::string DumpValueText(const DumpParam& param);

// "0x%08X" of a raw value, as written into `valueHex`.
std::string HexValueText(uint32_t raw);
