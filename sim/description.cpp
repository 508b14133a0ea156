/*
 * Loads a device description XML file into a Description. loadDescription accepts only a regular
 * file, reads it whole and hands the bytes to a Reader, whose load parses them with pugixml and
 * must succeed before read walks the root element's children. Each known section adds to out in
 * document order: header flags and the tool's CAN identifiers, parameters, tables and CAN
 * messages; unknown sections are ignored. Entries with unusable fields are skipped or defaulted,
 * mostly with a warning of the form path:line: message in the caller's list.
 */
#include "sim/description.h"

#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "device/ring_values.h"
#include "device/text_values.h"
#include "device/xml_access.h"
#include "sim/numbers.h"

namespace sim {
namespace {

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    // Text of only whitespace, or none, gives an empty view; any other result points into the
    // caller's text.
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// A number of the description, read as the tool reads it, within 0..max.
std::optional<uint32_t> describedNumber(std::string_view text, uint32_t max)
{
    const int32_t value = xmlConvValueToNumber(text);
    // The range check runs only when max fits in int32_t; with max UINT32_MAX a negative value
    // keeps its unsigned bit pattern, so -1 becomes 0xFFFFFFFF. With max 8, "9" and "-1" are both
    // rejected.
    if (value == NO_NUMBER || (max <= INT32_MAX && (value < 0 || static_cast<uint32_t>(value) > max)))
        return std::nullopt;
    return static_cast<uint32_t>(value);
}

std::string_view childText(const pugi::xml_node& node, const char* name)
{
    // A missing child has empty text and so reads as an empty view; otherwise the view may point
    // into the parsed document and lives only as long as doc_.
    return trimmed(node.child(name).text().as_string());
}

class Reader {
public:
    // warnings_ is a reference, so the caller's vector must outlive the Reader.
    Reader(std::string path, std::string contents, std::vector<std::string>& warnings)
        : path_(std::move(path)),
          contents_(std::move(contents)),
          warnings_(warnings)
    {}

    bool load(std::string& error)
    {
        // contents_ is kept after parsing because lineOf counts newlines in it to turn byte
        // offsets into line numbers.
        const pugi::xml_parse_result result = doc_.load_buffer(contents_.data(), contents_.size());
        if (!result) {
            error = path_ + ":" + std::to_string(lineOf(result.offset)) + ": not a well-formed XML document (" +
                    result.description() + ")";
            return false;
        }
        // A document that parses but holds no element, such as one of only a comment, is refused
        // here.
        if (!doc_.document_element()) {
            error = path_ + ": no root element";
            return false;
        }
        return true;
    }

    void read(Description& out)
    {
        for (const pugi::xml_node& section : doc_.document_element().children()) {
            const std::string_view name = section.name();
            // Sections are handled in document order and out is only appended to, so entries
            // already in out stay. Under paramlistlist, a child without a paramlist element yields
            // an empty node and so no parameters.
            if (name == "header")
                readHeader(section, out);
            else if (name == "paramlist" || name == "debugparamlist")
                readParams(section, out);
            else if (name == "paramlistlist")
                for (const pugi::xml_node& list : section.children())
                    readParams(list.child("paramlist"), out);
            else if (name == "tablelist")
                for (const pugi::xml_node& table : section.children("tabledesc"))
                    readTable(table, out);
            else if (name == "canmsglist")
                for (const pugi::xml_node& message : section.children("canmsg"))
                    readMessage(message, out);
        }
    }

private:
    size_t lineOf(ptrdiff_t offset) const
    {
        const auto end = contents_.begin() + std::clamp<ptrdiff_t>(offset, 0, static_cast<ptrdiff_t>(contents_.size()));
        return 1 + static_cast<size_t>(std::count(contents_.begin(), end, '\n'));
    }

    void warn(const pugi::xml_node& node, const std::string& message)
    {
        warnings_.push_back(path_ + ":" + std::to_string(lineOf(node.offset_debug())) + ": " + message);
    }

    void readHeader(const pugi::xml_node& header, Description& out)
    {
        for (const pugi::xml_node& config : header.children("canconfig"))
            readCanConfig(config, out);
        for (const pugi::xml_node& component : header.child("componentlist").children("component")) {
            // The flag is only ever set, never cleared, and needs the visible attribute to be
            // exactly "true".
            if (trimmed(component.text().as_string()) == "EV_LOG_RealTime" &&
                std::string_view(component.attribute("visible").value()) == "true")
                out.realtime_stamps = true;
        }
    }

    // As the tool applies canconfig: in document order, each identifier from
    // 1 to 0x7FF replacing the one before, anything else ignored.
    static void readCanConfig(const pugi::xml_node& config, Description& out)
    {
        for (const pugi::xml_node& entry : config.children()) {
            const std::string_view name = entry.name();
            if (name != "rxid" && name != "txid")
                continue;
            // Later entries override earlier ones: rxid 0x100 followed by rxid 0 leaves 0x100,
            // since 0 is out of range and skipped.
            const int32_t id = xmlConvValueToNumber(xmlGetElementValue(entry));
            if (id <= 0 || id > 0x7FF)
                continue;
            (name == "rxid" ? out.tool_rx_id : out.tool_tx_id) = static_cast<uint16_t>(id);
        }
    }

    void readParams(const pugi::xml_node& list, Description& out)
    {
        for (const pugi::xml_node& node : list.children("param")) {
            if (const auto param = readParam(node))
                out.params.push_back(*param);
        }
    }

    std::optional<DescribedParam> readParam(const pugi::xml_node& node)
    {
        // nr is the only required field; acl_mask, type and valueHex are each checked only when
        // present, and an absent one leaves the default of DescribedParam.
        const std::string name(childText(node, "name"));
        DescribedParam param;
        const auto number = describedNumber(childText(node, "nr"), 65534);
        if (!number) {
            warn(node, "parameter '" + name + "' skipped: nr is not a number from 0 to 65534");
            return std::nullopt;
        }
        param.number = static_cast<uint16_t>(*number);

        if (const pugi::xml_node mask = node.child("acl_mask")) {
            const std::string_view text = mask.attribute("mask").value();
            // Only these three exact spellings pass, so "WR" or "r" skips the parameter; "RW" sets
            // both kAccessRead and kAccessWrite.
            if (text == "R" || text == "W" || text == "RW") {
                param.access = static_cast<uint8_t>((text.find('R') != text.npos ? kAccessRead : 0) |
                                                    (text.find('W') != text.npos ? kAccessWrite : 0));
            } else {
                warn(node, "parameter '" + name + "' skipped: invalid access mask '" + std::string(text) + "'");
                return std::nullopt;
            }
        }
        if (const pugi::xml_node type = node.child("type")) {
            static constexpr std::string_view kTypes[] = {"UINT_DEZ", "INT_DEZ",    "POINTER", "UINT_HEX",
                                                          "UINT_BIN", "CONV_FLOAT", "FLOAT",   "TIMESTAMP"};
            const std::string_view text = type.attribute("type").value();
            if (std::find(std::begin(kTypes), std::end(kTypes), text) == std::end(kTypes)) {
                warn(node, "parameter '" + name + "' skipped: invalid type '" + std::string(text) + "'");
                return std::nullopt;
            }
            // Every listed type is accepted, but only INT_DEZ changes the parameter, marking it
            // signed.
            param.is_signed = text == "INT_DEZ";
        }
        if (const pugi::xml_node hex = node.child("valueHex")) {
            const std::string_view text = trimmed(hex.text().as_string());
            // An empty valueHex means 0; a text parseHex rejects leaves value empty, and the
            // parameter is still kept after the warning.
            param.value = text.empty() ? std::optional<uint32_t>(0) : parseHex(text);
            if (!param.value)
                warn(node, "parameter '" + name + "': valueHex '" + std::string(text) + "' is not hexadecimal, 0 used");
        }
        return param;
    }

    // A table's address or size: a number, or "@" and the number of the parameter holding it.
    std::optional<TableRef> readTableRef(std::string_view text)
    {
        TableRef ref;
        // "@12" refers to parameter 12 and is limited to 0..65534; a plain number may use the full
        // 32-bit range.
        ref.is_parameter = !text.empty() && text[0] == '@';
        const auto value =
            ref.is_parameter ? describedNumber(text.substr(1), 65534) : describedNumber(text, UINT32_MAX);
        if (!value)
            return std::nullopt;
        ref.value = *value;
        return ref;
    }

    void readTable(const pugi::xml_node& node, Description& out)
    {
        TableSetup table;
        table.name = childText(node, "name");
        const auto address = readTableRef(childText(node, "address"));
        const auto size = readTableRef(childText(node, "size"));
        // Address and size are checked before the type, so a bad number warns even when the type
        // is missing.
        if (!address || !size) {
            warn(node, "table '" + table.name + "' skipped: address or size is no number");
            return;
        }
        const pugi::xml_node type = node.child("tabletype");
        // A table without tabletype is dropped without a warning.
        if (!type)
            return;
        const std::string_view text = type.attribute("type").value();
        if (text == "CHAR")
            table.element_code = kTableElementChar;
        else if (text == "SHORT")
            table.element_code = kTableElementShort;
        else if (text == "LONG")
            table.element_code = kTableElementLong;
        else if (text == "FLOAT")
            table.element_code = kTableElementFloat;
        else {
            warn(node, "table '" + table.name + "' skipped: invalid type '" + std::string(text) + "'");
            return;
        }
        table.address = *address;
        table.size = *size;
        out.tables.push_back(table);
    }

    void readMessage(const pugi::xml_node& node, Description& out)
    {
        CanMessageLayout message;
        message.name = childText(node, "name");
        const auto id = describedNumber(childText(node, "canid"), 0x7FF);
        const auto dlc = describedNumber(childText(node, "dlc"), 8);
        if (!id || !dlc) {
            warn(node, "CAN message '" + message.name + "' skipped: canid must be 0..0x7FF and dlc 0..8");
            return;
        }
        message.id = static_cast<uint16_t>(*id);
        message.dlc = static_cast<uint8_t>(*dlc);
        // An absent byteorder element reads as an empty value and so also warns; only BIG_ENDIAN
        // sets big_endian.
        const std::string_view order = node.child("byteorder").attribute("byteorder").value();
        if (order == "BIG_ENDIAN")
            message.big_endian = true;
        else if (order != "LITTLE_ENDIAN")
            warn(node, "CAN message '" + message.name + "': byte order '" + std::string(order) +
                           "' unknown, little-endian used");
        for (const pugi::xml_node& signal : node.children("signal")) {
            SignalLayout layout;
            // Signal fields outside 0..64 or unreadable become 0 without a warning, and nothing
            // checks them against dlc.
            layout.start_bit = describedNumber(childText(signal, "startbit"), 64).value_or(0);
            layout.bit_count = describedNumber(childText(signal, "nbits"), 64).value_or(0);
            layout.is_float = std::string_view(signal.child("sigtype").attribute("type").value()) == "MDF_VALUE_FLOAT";
            message.signals.push_back(layout);
        }
        out.messages.push_back(std::move(message));
    }

    std::string path_;
    std::string contents_;
    std::vector<std::string>& warnings_;
    pugi::xml_document doc_;
};

}  // namespace

bool loadDescription(const std::string& path, Description& out, std::string& error, std::vector<std::string>& warnings)
{
    // Only a regular file: a directory cannot be read, and a pipe could block for ever.
    std::error_code status_error;
    // The error_code overloads keep a failed status query from throwing; such a path then counts
    // as not a regular file.
    if (!std::filesystem::is_regular_file(path, status_error)) {
        error = "cannot read the device description " + path + ": " +
                (std::filesystem::exists(path, status_error) ? "not a regular file" : "no such file");
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    std::string contents;
    char buffer[65536];
    // The last read hits end of file with a partial count, which the gcount test still appends;
    // the loop ends when a read yields nothing.
    while (file.read(buffer, sizeof(buffer)) || file.gcount() > 0)
        contents.append(buffer, static_cast<size_t>(file.gcount()));
    // A stream that never opened fails its first read without reaching end of file, so the eof
    // test also catches a file that cannot be opened.
    if (file.bad() || !file.eof()) {
        error = "cannot read the device description " + path;
        return false;
    }
    Reader reader(path, std::move(contents), warnings);
    if (!reader.load(error))
        return false;
    // read runs only after a successful load, which leaves doc_ holding a root element.
    reader.read(out);
    return true;
}

}  // namespace sim
