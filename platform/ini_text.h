#pragma once
// Value texts of the INI format: escaping of quoted strings, the split of long
// values into numbered lines, numbers and booleans, and the name comparison
// used for sections and tags (letter case and surrounding blanks ignored).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Longest value text written on one line; longer values go on " Line0001"... items.
constexpr size_t kIniMaxValueLine = 80;

// Quoted-string escapes: \" \\ \t \n \r and \xhh for other control characters.
// Bytes of multi-byte characters are copied as they are.
std::string IniEscape(std::string_view text);
// Reverses IniEscape; a malformed escape is kept as written.
std::string IniUnescape(std::string_view escaped);

// Cuts an escaped text into pieces of at most kIniMaxValueLine bytes. A piece
// never ends inside an escape sequence or a multi-byte UTF-8 character, so
// every line stays readable on its own.
std::vector<std::string> IniSplitValue(std::string_view escaped);

// Whole-text conversions; blanks around the text are allowed, anything else
// that is not part of the number makes the text unreadable. Numbers are read
// in decimal, or in hexadecimal after "0x" (written by hand for identifiers
// and bit-timing codes); they are always written in decimal.
std::optional<int> IniParseInt(std::string_view text);
std::optional<unsigned> IniParseUInt(std::string_view text);
std::optional<bool> IniParseBool(std::string_view text);  // True/False, any case

std::string_view IniTrim(std::string_view text);
bool IniNameEquals(std::string_view a, std::string_view b);
bool IniNameLess(std::string_view a, std::string_view b);
