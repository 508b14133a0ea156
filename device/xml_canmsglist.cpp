// The CAN messages of a description and their signals: the groups that
// acquisition records, followed by the CAN-Status group.
#include "device/can_status_group.h"
#include "device/text_values.h"
#include "device/xml_access.h"
#include "device/xml_sections.h"
#include "platform/debug_output.h"

#include <algorithm>
#include <array>
#include <new>
#include <string_view>

namespace {
// Upper bounds checked by NumberInRange: standard 11-bit identifiers, at most 8 data bytes, and
// signal bit positions or counts up to 64.
constexpr int32_t kMaxCanId = 0x7FF;
constexpr int32_t kMaxDlc = 8;
constexpr int32_t kMaxSignalBit = 64;
// Record ids are one byte in the file; the CAN-Status group takes the last one.
constexpr size_t kMaxDescribedMessages = 254;

// The element's number when it lies in 0..max, else 0.
int32_t NumberInRange(pugi::xml_node element, int32_t max)
{
    // A number outside the range falls back to 0 without a message, so a canid of 0x800 and a dlc
    // of 9 both read as 0.
    const int32_t value = xmlConvValueToNumber(xmlGetElementValue(element));
    return value >= 0 && value <= max ? value : 0;
}

constexpr std::array<TextCode, 3> kSignalTypes = {{
    {"MDF_VALUE_UNSIGNED", MDF_VALUE_UNSIGNED},
    {"MDF_VALUE_SIGNED", MDF_VALUE_SIGNED},
    {"MDF_VALUE_FLOAT", MDF_VALUE_FLOAT},
}};

// A signal without a valid type is unsigned.
uint16_t SignalType(pugi::xml_node signal)
{
    const pugi::xml_node typeElement = signal.child("sigtype");
    if (!typeElement)
        return MDF_VALUE_UNSIGNED;
    // An absent or unknown type attribute prints the message and still yields unsigned, so the
    // signal is kept.
    const auto type = xmlGetAttributeCode(typeElement, "type", kSignalTypes, "ADD Signal: Invalid Attribute\n");
    return static_cast<uint16_t>(type.value_or(MDF_VALUE_UNSIGNED));
}

float ChildFloat(pugi::xml_node element, const char* tag, float fallback)
{
    // A missing child, or text that does not convert, gives the fallback.
    const auto value = ConvTextToDouble(xmlGetChildText(element, tag));
    return value ? static_cast<float>(*value) : fallback;
}

uint16_t ChildBit(pugi::xml_node signal, const char* tag)
{
    const pugi::xml_node element = signal.child(tag);
    // A missing element gives 0, and so does a number outside 0..64.
    return element ? static_cast<uint16_t>(NumberInRange(element, kMaxSignalBit)) : 0;
}

MdfSignal xmlProcessSignals(pugi::xml_node element)
{
    // Unknown children are only reported; the signal is still built from the known ones.
    xmlReportUnknownChildren(element, {"name", "sigtype", "startbit", "nbits", "unit", "offset", "factor", "comment"});
    MdfSignal signal;
    signal.name = CutText(xmlGetChildText(element, "name"), kSignalNameMax);
    signal.signalType = SignalType(element);
    signal.startBit = ChildBit(element, "startbit");
    signal.bitCount = ChildBit(element, "nbits");
    signal.unit = CutText(xmlGetChildText(element, "unit"), kSignalUnitMax);
    signal.offset = ChildFloat(element, "offset", 0.0f);
    signal.factor = ChildFloat(element, "factor", 1.0f);
    signal.comment = xmlGetReducedComment(element);
    return signal;
}

constexpr std::array<TextCode, 2> kByteOrders = {{
    {"LITTLE_ENDIAN", static_cast<int>(MdfRecordWriter::LittleEndian)},
    {"BIG_ENDIAN", static_cast<int>(MdfRecordWriter::BigEndian)},
}};

// A message without a valid byte order gets no writer: its frames are not recorded.
MdfRecordWriter WriterOfByteOrder(pugi::xml_node element)
{
    // This runs only when the message has a byteorder child; a value not in kByteOrders prints the
    // message with that value and yields None.
    const auto writer = xmlGetAttributeCode(element, "byteorder", kByteOrders, "ADD Message: Invalid byteorder (%s)\n");
    return writer ? static_cast<MdfRecordWriter>(*writer) : MdfRecordWriter::None;
}

// Room for the signals is made at the first signal, for all children not yet read.
void ReserveSignals(pugi::xml_node firstSignal, MdfGroup& group)
{
    // Counts every element sibling from the first signal on, not only signal elements, so the
    // capacity may exceed the number of signals read.
    size_t remaining = 0;
    for (pugi::xml_node node = firstSignal; node; node = node.next_sibling())
        if (node.type() == pugi::node_element)
            ++remaining;
    group.signals.reserve(remaining);
}

MdfGroup ReadMessage(pugi::xml_node message)
{
    MdfGroup group;
    xmlForEachChildElement(message, [&group](pugi::xml_node element) {
        const std::string_view name = element.name();
        if (name == "name") {
            group.name = CutText(xmlGetElementValue(element), kMessageNameMax);
        } else if (name == "canid") {
            group.canId = static_cast<uint16_t>(NumberInRange(element, kMaxCanId));
        } else if (name == "dlc") {
            group.dlc = static_cast<uint8_t>(NumberInRange(element, kMaxDlc));
            // The record holds the data bytes plus 4 more, e.g. dlc 8 gives 12, and an
            // out-of-range dlc gives 0 and 4. The size is set only when a dlc child exists.
            group.recordSize = group.dlc + 4;
        } else if (name == "byteorder") {
            group.writer = WriterOfByteOrder(element);
        } else if (name == "comment") {
            // Message comments are not recorded.
        } else if (name == "signal") {
            // Capacity stays 0 until the first signal, so the reservation happens once per
            // message.
            if (group.signals.capacity() == 0)
                ReserveSignals(element, group);
            group.signals.push_back(xmlProcessSignals(element));
        } else {
            xmlReportUnknownTag(element);
        }
    });
    return group;
}
}  // namespace

void xmlProcessCanmsglist(pugi::xml_node list, DeviceModel& model)
{
    // Cleared first, so that a failed allocation below leaves the model with no groups rather than
    // the previous ones.
    model.mdfGroups.clear();
    try {
        std::vector<MdfGroup> groups;
        // The extra slot is for the CAN-Status group appended after the loop.
        groups.reserve(std::min(xmlCountChildElements(list), kMaxDescribedMessages) + 1);
        xmlForEachChildElement(list, [&groups](pugi::xml_node element) {
            if (std::string_view(element.name()) != "canmsg") {
                xmlReportUnknownTag(element);
                return;
            }
            // Messages past the 254th are reported by name and skipped; children that are not
            // canmsg take no id.
            if (groups.size() == kMaxDescribedMessages) {
                DebugPrintf("ADD Message: Too many messages (%s)\n", xmlGetChildText(element, "name").c_str());
                return;
            }
            MdfGroup group = ReadMessage(element);
            // Ids count from 1 in order of acceptance, e.g. three messages get 1, 2 and 3 and the
            // status group gets 4; at the limit the status group gets 255.
            group.recordId = static_cast<uint8_t>(groups.size() + 1);
            groups.push_back(std::move(group));
        });
        groups.push_back(MakeCanStatusGroup(static_cast<uint8_t>(groups.size() + 1)));
        // The model receives the groups only after the whole list has been read.
        model.mdfGroups = std::move(groups);
    } catch (const std::bad_alloc&) {
        DebugPrintf("Could not allocate memory\n");
    }
}
