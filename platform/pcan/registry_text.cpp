/*
 * Supplies the text checks and line splitting used to read line-based records. forEachRecordLine
 * feeds each meaningful line with its 1-based number to a callback. That callback can split the
 * line with splitRecord and check its fields with parseNumber, isPrintableName and isFamily.
 */
#include "platform/pcan/registry_text.h"

#include <cerrno>
#include <cstdlib>

namespace pcan {

bool isFamily(const std::string& text)
{
    return text == kFamilyUsb || text == kFamilyPci;
}

bool isPrintableName(const std::string& name, size_t max_length)
{
    // Empty, too long, or with a blank at either end fails before the characters are checked.
    if (name.empty() || name.size() > max_length || name.front() == ' ' || name.back() == ' ')
        return false;
    for (const char c : name) {
        if (c < 0x20 || c > 0x7E)
            return false;
    }
    return true;
}

bool parseNumber(const std::string& text, unsigned long max, unsigned long& value)
{
    // Requiring a leading digit rules out the signs and blanks strtoul would accept; more than 20
    // characters is refused before conversion.
    if (text.empty() || text.size() > 20 || text[0] < '0' || text[0] > '9')
        return false;
    // Only 0x or 0X with characters after it selects base 16; "0x" alone is read in base 10 and
    // fails at the x, and 010 stays decimal ten.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    char* end = nullptr;
    errno = 0;
    value = std::strtoul(text.c_str(), &end, hex ? 16 : 10);
    // errno catches overflow, end must reach the terminator so trailing text fails, and value is
    // written even when false is returned.
    return errno == 0 && *end == '\0' && value <= max;
}

bool forEachRecordLine(const std::string& text, const std::function<bool(const std::string&, int)>& record)
{
    int number = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        // The counter rises for skipped lines too, so numbers match the file's lines; a trailing
        // newline ends the loop without an extra empty line.
        ++number;
        start = end + 1;
        if (line.empty() || line[0] == '#')
            continue;
        if (!record(line, number))
            return false;
    }
    return true;
}

bool splitRecord(const std::string& line, size_t count, std::vector<std::string>& fields)
{
    fields.clear();
    size_t start = 0;
    while (fields.size() + 1 < count) {
        const size_t blank = line.find(' ', start);
        // A blank right at the field start means an empty field, such as two blanks in a row,
        // which fails.
        if (blank == std::string::npos || blank == start)
            return false;
        fields.push_back(line.substr(start, blank - start));
        start = blank + 1;
    }
    // The last field must be nonempty; with count 1 the whole line is that field.
    if (start >= line.size())
        return false;
    fields.push_back(line.substr(start));
    return true;
}

}  // namespace pcan
