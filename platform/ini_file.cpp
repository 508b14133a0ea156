/*
 * Reads INI text into sections and items that keep their original lines, lets values be read,
 * replaced and removed, and writes the text back. ReadFromText attaches comment and blank lines to
 * the section or item after them, joins numbered "Tag LineNNNN" pieces into one item, and keeps
 * items before any section as preamble. Every Put goes through PutLines, which replaces an item's
 * lines or inserts a new item, in name order when the file is sorted. ToText writes each stored
 * line back with CRLF endings and keeps an empty line after every section; names compare without
 * letter case throughout.
 */
#include "platform/ini_file.h"

#include <algorithm>
#include <cstdio>

#include "platform/ini_text.h"
#include "platform/whole_file.h"

namespace {

constexpr std::string_view kPieceMarker = " Line";

// Splits at '\n' and drops one '\r' before it; e.g. "a\r\nb\n" gives "a" and "b", with no empty
// line after the final newline.
std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t newline = text.find('\n', start);
        if (newline == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        size_t end = newline;
        if (end > start && text[end - 1] == '\r')
            --end;
        lines.push_back(text.substr(start, end - start));
        start = newline + 1;
    }
    return lines;
}

bool IsBlankLine(std::string_view line)
{
    return IniTrim(line).empty();
}

std::optional<std::string_view> SectionHeaderName(std::string_view line)
{
    line = IniTrim(line);
    // Brackets must be the outermost characters after trimming; the name inside is trimmed too, so
    // "[ Foo ]" names "Foo".
    if (line.size() < 2 || line.front() != '[' || line.back() != ']')
        return std::nullopt;
    return IniTrim(line.substr(1, line.size() - 2));
}

struct ItemLine {
    std::string_view tag;
    std::string_view value;
};

std::optional<ItemLine> ParseItemLine(std::string_view line)
{
    line = IniTrim(line);
    // The value is everything after the first '=', so values may themselves contain '='.
    if (line.empty() || line.front() == ';' || line.front() == '[')
        return std::nullopt;
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    const std::string_view tag = IniTrim(line.substr(0, equals));
    if (tag.empty())
        return std::nullopt;
    return ItemLine{tag, IniTrim(line.substr(equals + 1))};
}

// "Tag Line0003" is piece 3 of the value of "Tag".
struct PieceTag {
    std::string_view base;
    unsigned number = 0;
};

std::optional<PieceTag> ParsePieceTag(std::string_view tag)
{
    size_t digits = 0;
    // Counts the digits at the end of the tag.
    while (digits < tag.size() && tag[tag.size() - 1 - digits] >= '0' && tag[tag.size() - 1 - digits] <= '9')
        ++digits;
    // Four to nine digits: nine always fit an unsigned, which is why the parse below can be
    // dereferenced. E.g. "Tag Line0003" has 4 digits, head "Tag Line", base "Tag".
    if (digits < 4 || digits > 9 || tag.size() < digits + kPieceMarker.size())
        return std::nullopt;
    const std::string_view head = tag.substr(0, tag.size() - digits);
    const std::string_view marker = head.substr(head.size() - kPieceMarker.size());
    const std::string_view base = IniTrim(head.substr(0, head.size() - kPieceMarker.size()));
    // The marker's first character must be an actual space, and the whole marker must match "
    // Line" as names compare.
    if (marker.front() != ' ' || !IniNameEquals(marker, kPieceMarker) || base.empty())
        return std::nullopt;
    return PieceTag{base, *IniParseUInt(tag.substr(tag.size() - digits))};
}

bool IsValidSectionName(std::string_view name)
{
    // Line breaks in a name would split its written header over several lines.
    return !IniTrim(name).empty() && name.find_first_of("\r\n") == std::string_view::npos;
}

bool IsValidTag(std::string_view tag)
{
    tag = IniTrim(tag);
    // These rules make a written line parse back as an item with the same tag: no '=' or line
    // break, and no leading ';' or '[' that would read as comment or header.
    return !tag.empty() && tag.front() != ';' && tag.front() != '[' &&
           tag.find_first_of("=\r\n") == std::string_view::npos;
}

std::vector<std::string> PlainLine(std::string_view tag, std::string_view value)
{
    return {std::string(IniTrim(tag)) + " = " + std::string(value)};
}

std::vector<std::string> StringLines(std::string_view tag, std::string_view value)
{
    const std::string escaped = IniEscape(value);
    // A value whose escaped text exceeds kIniMaxValueLine is split into pieces "Tag Line0001",
    // "Tag Line0002" and so on, counted from 1 with four digits.
    if (escaped.size() <= kIniMaxValueLine)
        return {std::string(tag) + " = \"" + escaped + "\""};
    std::vector<std::string> lines;
    for (const std::string& piece : IniSplitValue(escaped)) {
        char counter[16];
        std::snprintf(counter, sizeof counter, "%04zu", lines.size() + 1);
        lines.push_back(std::string(tag) + std::string(kPieceMarker) + counter + " = \"" + piece + "\"");
    }
    return lines;
}

// Item lines before the first section belong to no section. They, and every
// line before the last of them, are taken out of lines so that they stay at
// the top of the file: wherever else they went, they would read back as items
// of the section before them. The rest (comments and blank lines right before
// the first section) stays with that section.
std::vector<std::string> TakeSectionlessItems(std::vector<std::string>& lines)
{
    // base() points just past the last item line; with no item it equals begin() and nothing is
    // taken. E.g. [comment, "a=1", blank, comment] takes the first two lines.
    const auto last_item = std::find_if(lines.rbegin(), lines.rend(),
                                        [](const std::string& line) { return ParseItemLine(line).has_value(); });
    const auto end = last_item.base();
    std::vector<std::string> taken(lines.begin(), end);
    lines.erase(lines.begin(), end);
    return taken;
}

// Sections and items in alphabetical order of their names, letter case ignored.
constexpr auto kByName = [](const auto& a, const auto& b) { return IniNameLess(a.name, b.name); };

// Adds an entry at its place in name order when sorted, else at the end.
template <typename Entry>
Entry& Insert(std::vector<Entry>& entries, Entry entry, bool sorted)
{
    // upper_bound places a new entry after any with an equal name.
    const auto at = sorted ? std::upper_bound(entries.begin(), entries.end(), entry, kByName) : entries.end();
    return *entries.insert(at, std::move(entry));
}

}  // namespace

IniFile::IniFile(bool sorted) : sorted_(sorted)
{}

IniFileResult IniFile::ReadFromFile(const std::string& path)
{
    WholeFileRead read = ReadWholeFile(path);
    // Contents are cleared so that nothing from an earlier read survives a failed one.
    if (read.status != WholeFileRead::Status::ok) {
        preamble_lines_.clear();
        sections_.clear();
        trailing_lines_.clear();
        const auto status = read.status == WholeFileRead::Status::missing ? IniFileResult::Status::missing
                                                                          : IniFileResult::Status::failed;
        return {status, read.error};
    }
    ReadFromText(read.contents);
    return {};
}

IniFileResult IniFile::WriteToFile(const std::string& path) const
{
    std::string error = ReplaceWholeFile(path, ToText());
    if (!error.empty())
        return {IniFileResult::Status::failed, std::move(error)};
    return {};
}

void IniFile::ReadFromText(std::string_view text)
{
    preamble_lines_.clear();
    sections_.clear();
    unreadable_lines_ = 0;
    std::vector<std::string> pending;  // lines waiting for the section or item they belong to
    for (const std::string_view line : SplitLines(text)) {
        if (const auto name = SectionHeaderName(line)) {
            // At the first header, sectionless items are split off the pending lines before those
            // become the section's leading lines.
            if (sections_.empty())
                preamble_lines_ = TakeSectionlessItems(pending);
            const auto blank = std::find_if(pending.begin(), pending.end(), IsBlankLine);
            // Index of the first blank line before a section that was not first in the file;
            // ToText drops that one line when the section ends up first, as after sorting.
            const size_t separator = sections_.empty() || blank == pending.end()
                                         ? no_separator
                                         : static_cast<size_t>(blank - pending.begin());
            sections_.push_back({std::move(pending), separator, std::string(*name), std::string(line), {}});
            pending.clear();
            continue;
        }
        // Before the first section no line counts as an item; it waits in pending.
        const auto item = sections_.empty() ? std::nullopt : ParseItemLine(line);
        if (!item) {
            // Counts lines that are neither blank, comment nor item, which includes item lines
            // before the first section.
            if (!IsBlankLine(line) && IniTrim(line).front() != ';')
                ++unreadable_lines_;
            pending.emplace_back(line);
            continue;
        }
        std::vector<Item>& items = sections_.back().items;
        const auto piece = ParsePieceTag(item->tag);
        // The next piece of a split value joins the item right before it.
        if (piece && piece->number > 1 && pending.empty() && !items.empty() &&
            IniNameEquals(items.back().name, piece->base) && items.back().lines.size() + 1 == piece->number) {
            const auto first = ParseItemLine(items.back().lines.front());
            // The item before must itself have begun as a piece: after "Tag = x", a "Tag Line0002"
            // becomes an item of its own.
            if (!IniNameEquals(first->tag, items.back().name)) {
                items.back().lines.emplace_back(line);
                continue;
            }
        }
        // Piece 1 starts an item named by its base; a piece that does not fit keeps its full tag
        // as its name.
        const std::string_view tag = piece && piece->number == 1 ? piece->base : item->tag;
        items.push_back({std::move(pending), std::string(tag), {std::string(line)}});
        pending.clear();
    }
    if (sections_.empty())
        preamble_lines_ = TakeSectionlessItems(pending);
    // Lines after the last item are kept to be written at the end.
    trailing_lines_ = std::move(pending);
    if (sorted_) {
        // Stable sorts keep file order among equal names.
        std::stable_sort(sections_.begin(), sections_.end(), kByName);
        for (Section& section : sections_)
            std::stable_sort(section.items.begin(), section.items.end(), kByName);
    }
}

std::string IniFile::ToText() const
{
    std::string text;
    const auto add = [&text](std::string_view line) {
        text += line;
        text += "\r\n";
    };
    std::for_each(preamble_lines_.begin(), preamble_lines_.end(), add);
    for (size_t i = 0; i < sections_.size(); ++i) {
        const Section& section = sections_[i];
        for (size_t line = 0; line < section.leading_lines.size(); ++line)
            if (i > 0 || line != section.separator_line)
                add(section.leading_lines[line]);
        add(section.header_line);
        for (const Item& item : section.items) {
            std::for_each(item.leading_lines.begin(), item.leading_lines.end(), add);
            std::for_each(item.lines.begin(), item.lines.end(), add);
        }
        // Every section is followed by an empty line; one that is already
        // there among the lines before the next section counts.
        const auto& next = i + 1 < sections_.size() ? sections_[i + 1].leading_lines : trailing_lines_;
        if (std::none_of(next.begin(), next.end(), IsBlankLine))
            add("");
    }
    std::for_each(trailing_lines_.begin(), trailing_lines_.end(), add);
    return text;
}

bool IniFile::PutString(std::string_view section, std::string_view tag, std::string_view value)
{
    // The tag is trimmed before the item lines are built from it.
    return PutLines(section, tag, StringLines(IniTrim(tag), value));
}

bool IniFile::PutInt(std::string_view section, std::string_view tag, int value)
{
    return PutLines(section, tag, PlainLine(tag, std::to_string(value)));
}

bool IniFile::PutUInt(std::string_view section, std::string_view tag, unsigned value)
{
    return PutLines(section, tag, PlainLine(tag, std::to_string(value)));
}

bool IniFile::PutBoolean(std::string_view section, std::string_view tag, bool value)
{
    return PutLines(section, tag, PlainLine(tag, value ? "True" : "False"));
}

std::optional<std::string> IniFile::GetString(std::string_view section, std::string_view tag) const
{
    auto value = FindValue(section, tag);
    if (!value)
        return std::nullopt;
    // Quoted values are unescaped; unquoted ones are returned as read.
    return value->quoted ? IniUnescape(value->text) : std::move(value->text);
}

std::optional<int> IniFile::GetInt(std::string_view section, std::string_view tag) const
{
    const auto value = FindValue(section, tag);
    // A quoted value is never read as a number, so "5" in quotes gives nothing; the same holds for
    // GetUInt and GetBoolean.
    return value && !value->quoted ? IniParseInt(value->text) : std::nullopt;
}

std::optional<unsigned> IniFile::GetUInt(std::string_view section, std::string_view tag) const
{
    const auto value = FindValue(section, tag);
    return value && !value->quoted ? IniParseUInt(value->text) : std::nullopt;
}

std::optional<bool> IniFile::GetBoolean(std::string_view section, std::string_view tag) const
{
    const auto value = FindValue(section, tag);
    return value && !value->quoted ? IniParseBool(value->text) : std::nullopt;
}

bool IniFile::SectionExists(std::string_view section) const
{
    return std::any_of(sections_.begin(), sections_.end(),
                       [section](const Section& s) { return IniNameEquals(s.name, section); });
}

bool IniFile::ItemExists(std::string_view section, std::string_view tag) const
{
    return FindItem(section, tag) != nullptr;
}

bool IniFile::RemoveItem(std::string_view section, std::string_view tag)
{
    for (Section& s : sections_) {
        if (!IniNameEquals(s.name, section))
            continue;
        // Removes every item of that name in the first section with the name, their leading
        // comment lines with them.
        const size_t removed =
            std::erase_if(s.items, [tag](const Item& item) { return IniNameEquals(item.name, tag); });
        return removed > 0;
    }
    return false;
}

std::vector<std::string> IniFile::SectionNames() const
{
    std::vector<std::string> names;
    for (const Section& s : sections_)
        names.push_back(s.name);
    return names;
}

const IniFile::Item* IniFile::FindItem(std::string_view section, std::string_view tag) const
{
    // Only the first section with that name is searched; a later section of the same name is never
    // reached.
    for (const Section& s : sections_) {
        if (!IniNameEquals(s.name, section))
            continue;
        for (const Item& item : s.items)
            if (IniNameEquals(item.name, tag))
                return &item;
        return nullptr;
    }
    return nullptr;
}

std::optional<IniFile::RawValue> IniFile::FindValue(std::string_view section, std::string_view tag) const
{
    const Item* item = FindItem(section, tag);
    if (!item)
        return std::nullopt;
    RawValue value;
    // Pieces are joined after one quote is stripped at each end, and quoting is judged by the
    // first line only. E.g. "Tag Line0001" of "ab" and "Tag Line0002" of "cd" give "abcd", quoted.
    for (const std::string& line : item->lines) {
        std::string_view piece = ParseItemLine(line)->value;
        const bool quoted = !piece.empty() && piece.front() == '"';
        if (quoted) {
            piece.remove_prefix(1);
            if (!piece.empty() && piece.back() == '"')
                piece.remove_suffix(1);
        }
        if (&line == &item->lines.front())
            value.quoted = quoted;
        value.text += piece;
    }
    return value;
}

bool IniFile::PutLines(std::string_view section, std::string_view tag, std::vector<std::string> lines)
{
    if (!IsValidSectionName(section) || !IsValidTag(tag))
        return false;
    std::vector<Item>& items = SectionForPut(section).items;
    for (Item& item : items) {
        if (IniNameEquals(item.name, tag)) {
            // The item keeps its place and leading lines; only its name spelling and lines change,
            // and only the first match is replaced.
            item.name = IniTrim(tag);
            item.lines = std::move(lines);
            return true;
        }
    }
    Insert(items, Item{{}, std::string(IniTrim(tag)), std::move(lines)}, sorted_);
    return true;
}

IniFile::Section& IniFile::SectionForPut(std::string_view name)
{
    for (Section& s : sections_)
        if (IniNameEquals(s.name, name))
            return s;
    // A new section gets the trimmed name and the header line "[name]".
    name = IniTrim(name);
    return Insert(sections_, Section{{}, no_separator, std::string(name), "[" + std::string(name) + "]", {}}, sorted_);
}
