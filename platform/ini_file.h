#pragma once
// An INI file in memory: sections of tagged items, read from and written to
// text with CR LF line ends. Everything the program does not touch (comments,
// unknown sections and items, malformed lines) is kept and written back where
// it was, so a file read and written unchanged comes out byte for byte the same.
//
// Comments, blank and malformed lines belong to the section or item that
// follows them and move with it when a sorted object orders its contents.
// Item lines before the first section belong to no section: they stay at the
// top of the file, with every line before them, so that no line ever changes
// the section it belongs to.
// Section and tag lookups ignore letter case and surrounding blanks.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct IniFileResult {
    enum class Status { ok, missing, failed };
    Status status = Status::ok;
    std::string error;  // names the file and the reason when not ok
    bool ok() const { return status == Status::ok; }
};

class IniFile {
public:
    // A sorted object keeps sections, and the items of each section, in
    // alphabetical order of their names (letter case ignored).
    explicit IniFile(bool sorted = false);

    // Replaces the contents with those of the file. A missing or unreadable
    // file leaves the object empty.
    IniFileResult ReadFromFile(const std::string& path);
    // Replaces the file as a whole; on failure the old file stays as it was.
    IniFileResult WriteToFile(const std::string& path) const;
    void ReadFromText(std::string_view text);
    std::string ToText() const;

    // Each Put replaces the item or adds it, creating the section when needed.
    // They refuse (false) a section or tag that would not read back as itself:
    // empty, holding a line break, or a tag holding "=" or starting with ";" or "[".
    bool PutString(std::string_view section, std::string_view tag, std::string_view value);
    bool PutInt(std::string_view section, std::string_view tag, int value);
    bool PutUInt(std::string_view section, std::string_view tag, unsigned value);
    bool PutBoolean(std::string_view section, std::string_view tag, bool value);

    // Nothing when the item is missing or its text cannot be read as the type.
    // A string item without quotes is returned as written.
    std::optional<std::string> GetString(std::string_view section, std::string_view tag) const;
    std::optional<int> GetInt(std::string_view section, std::string_view tag) const;
    std::optional<unsigned> GetUInt(std::string_view section, std::string_view tag) const;
    std::optional<bool> GetBoolean(std::string_view section, std::string_view tag) const;

    bool SectionExists(std::string_view section) const;
    bool ItemExists(std::string_view section, std::string_view tag) const;
    // Removes every item of that tag with the comments attached to it;
    // false when there was none.
    bool RemoveItem(std::string_view section, std::string_view tag);
    std::vector<std::string> SectionNames() const;
    // Lines of the last text read that are no section, item, comment or blank
    // line (items before the first section included); they are kept as written.
    size_t UnreadableLineCount() const { return unreadable_lines_; }

private:
    static constexpr size_t no_separator = static_cast<size_t>(-1);

    // One item: a single "tag = value" line, or a long value on numbered
    // " Line0001"... lines that read as one item named by the common tag.
    struct Item {
        std::vector<std::string> leading_lines;
        std::string name;  // the tag
        std::vector<std::string> lines;
    };
    struct Section {
        std::vector<std::string> leading_lines;
        // The empty line among leading_lines that ends the section before;
        // not written when this section comes first.
        size_t separator_line = no_separator;
        std::string name;
        std::string header_line;
        std::vector<Item> items;
    };
    // The value text of an item: the text between the quotes when quoted,
    // pieces of a split value joined.
    struct RawValue {
        std::string text;
        bool quoted = false;
    };

    const Item* FindItem(std::string_view section, std::string_view tag) const;
    std::optional<RawValue> FindValue(std::string_view section, std::string_view tag) const;
    bool PutLines(std::string_view section, std::string_view tag, std::vector<std::string> lines);
    Section& SectionForPut(std::string_view name);

    bool sorted_;
    std::vector<std::string> preamble_lines_;  // up to the last item line before any section
    std::vector<Section> sections_;
    std::vector<std::string> trailing_lines_;  // after the last item of the file
    size_t unreadable_lines_ = 0;
};
