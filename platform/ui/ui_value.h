#pragma once
// The value of a control, a list item or a table cell: an integer, a
// floating-point number or a text. Conversions between them are lenient in
// the way a panel is: a text that holds a number reads as that number.
#include <concepts>
#include <cstdint>
#include <string>
#include <variant>

class UiValue {
public:
    UiValue() : value_(int64_t{0}) {}
    template <std::integral T>
    UiValue(T value) : value_(static_cast<int64_t>(value))
    {}
    UiValue(double value) : value_(value) {}
    UiValue(float value) : value_(static_cast<double>(value)) {}
    UiValue(const char* text) : value_(std::string(text)) {}
    UiValue(std::string text) : value_(std::move(text)) {}

    bool isInt() const { return value_.index() == 0; }
    bool isDouble() const { return value_.index() == 1; }
    bool isText() const { return value_.index() == 2; }

    // A double truncates toward zero; a text that is no number reads as 0.
    int64_t asInt() const;
    double asDouble() const;
    // Numbers as the shortest text that reads back the same.
    std::string asText() const;

    bool operator==(const UiValue& other) const = default;

private:
    std::variant<int64_t, double, std::string> value_;
};
