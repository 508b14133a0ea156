#pragma once
// Numbers written as text on the command line and in the device description.
#include <cstdint>
#include <string>
#include <string_view>

// A CAN identifier argument: an optional "0x" in any case, then hexadecimal
// digits up to the first other character ("6c2z" gives 0x6C2, "x12" gives 0).
uint32_t ParseCanIdArgument(std::string_view text);

// A parameter's `nr`, read as the device loader reads numbers (hexadecimal
// after "0x" or "0X", decimal otherwise) from its first character that is no
// white space up to the first unfit character; 0 when no number begins
// there; cut to 16 bits.
uint16_t ParseParamNumber(const std::string& text);

// A `valueHex` text: hexadecimal with or without "0x"; 0 when empty or unreadable.
uint32_t ParseValueHex(const std::string& text);
