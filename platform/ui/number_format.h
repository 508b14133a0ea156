#pragma once
// How a numeric control or table cell shows its value and reads what the
// user typed: by data type (integer, unsigned, float, double) and format
// (decimal, hexadecimal, binary, fixed-point, scientific). Locale-independent.
#include <optional>
#include <string>

#include "platform/ui/ui_value.h"

enum class DataType { integer = 0, unsigned_integer = 1, float32 = 2, float64 = 3, text = 4 };
enum class NumberFormat { decimal = 0, hexadecimal = 1, binary = 2, fixed = 3, scientific = 4 };

struct NumberStyle {
    DataType type = DataType::integer;
    NumberFormat format = NumberFormat::decimal;
    int precision = 2;  // digits after the point (fixed) or of the mantissa (scientific)
};

bool IsFloating(DataType type);

// The value converted to what the type holds: integers truncate and wrap to
// 32 bits, float32 is rounded to single precision.
UiValue CoerceToType(const UiValue& value, DataType type);

std::string FormatNumber(const UiValue& value, const NumberStyle& style);

// What the user typed, read in the style's format; nothing when it is no
// number of that kind ("0x" prefix optional for hexadecimal).
std::optional<UiValue> ParseNumber(const std::string& text, const NumberStyle& style);
