/*
 * Builds the test stream and the records it should produce. StreamFrame picks one of six frame
 * kinds from k % 6. ExpectedRecord maps a frame to the record ID and bytes the example groups lay
 * out. ExpectedStreamRecords chains the two into the reference that file contents are compared
 * against through operator== and PrintTo.
 */
#include "tests/daq/mdf_test_frames.h"

#include "device/device_model.h"
#include "device/xml_loader.h"

#include <cstdlib>
#include <ostream>
#include <stdexcept>

std::vector<MdfGroup> ExampleGroups()
{
    const char* source = std::getenv("DEDID_TEST_SOURCE_DIR");
    const std::string path = std::string(source ? source : ".") + "/examples/device.xml";
    DescriptionUi ui;
    // The load leaves the description's groups in stMdfGroups. Anything other than exactly three
    // groups means the file is wrong or missing, and the function throws.
    if (xmlLoadFile(path, ui) != 0 || stMdfGroups.size() != 3)
        throw std::runtime_error("cannot load the example description " + path);
    return stMdfGroups;
}

CanMsg DataFrame(uint32_t id, std::vector<uint8_t> data, uint8_t msgtype)
{
    CanMsg frame;
    frame.id = id;
    frame.msgtype = msgtype;
    frame.len = static_cast<uint8_t>(data.size());
    for (size_t i = 0; i < data.size() && i < 8; ++i)
        frame.data[i] = data[i];
    return frame;
}

CanMsg StatusFrame(uint8_t status)
{
    CanMsg frame = DataFrame(0, {0, 0, 0, status}, CAN_MSGTYPE_STATUS);
    return frame;
}

CanMsg StreamFrame(uint64_t k)
{
    std::vector<uint8_t> bytes(8);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(k * 7 + i * 31);
    switch (k % 6) {
    case 0: return DataFrame(0x180, bytes);
    case 1: return DataFrame(0x281, {bytes.begin(), bytes.begin() + 4});
    case 2: return DataFrame(0x555, {bytes.begin(), bytes.begin() + 2});
    case 3: return DataFrame(0x180, {bytes.begin(), bytes.begin() + 3});
    case 4: return StatusFrame(bytes[0]);
    default: return DataFrame(0x1234567, bytes, CAN_MSGTYPE_EXTENDED);
    }
}

std::optional<MdfReadRecord> ExpectedRecord(const CanMsg& frame, uint32_t time)
{
    MdfReadRecord record;
    // The first four bytes hold the time, least significant byte first.
    record.bytes = {static_cast<uint8_t>(time), static_cast<uint8_t>(time >> 8), static_cast<uint8_t>(time >> 16),
                    static_cast<uint8_t>(time >> 24)};
    auto& bytes = record.bytes;
    if (frame.msgtype == CAN_MSGTYPE_STATUS) {
        record.recordId = 3;
        bytes.insert(bytes.end(), {frame.data[3], 0, 0, 0});
    } else if (frame.msgtype != CAN_MSGTYPE_STANDARD) {
        return std::nullopt;
    } else if (frame.id == 0x180 && frame.len == 8) {
        record.recordId = 1;
        bytes.insert(bytes.end(), frame.data, frame.data + 8);
    } else if (frame.id == 0x281 && frame.len == 4) {
        record.recordId = 2;
        // The four data bytes are stored in reverse order: data 11 22 33 44 becomes 44 33 22 11.
        bytes.insert(bytes.end(), {frame.data[3], frame.data[2], frame.data[1], frame.data[0]});
    } else {
        record.recordId = 3;
        // Any other standard frame goes to record 3 as 0, its length, then the identifier's low
        // and high bytes. Frame 2 (0x555, 2 bytes) gives 0, 2, 0x55, 0x05.
        bytes.insert(bytes.end(), {0, frame.len, static_cast<uint8_t>(frame.id), static_cast<uint8_t>(frame.id >> 8)});
    }
    return record;
}

std::vector<MdfReadRecord> ExpectedStreamRecords(uint64_t count)
{
    std::vector<MdfReadRecord> records;
    for (uint64_t k = 0; k < count; ++k)
        if (auto record = ExpectedRecord(StreamFrame(k), static_cast<uint32_t>(k)))
            records.push_back(*record);
    return records;
}

bool operator==(const MdfReadRecord& a, const MdfReadRecord& b)
{
    return a.recordId == b.recordId && a.bytes == b.bytes;
}

void PrintTo(const MdfReadRecord& record, std::ostream* out)
{
    *out << "record " << int{record.recordId} << ":";
    for (const uint8_t byte : record.bytes)
        *out << ' ' << std::hex << int{byte} << std::dec;
}
