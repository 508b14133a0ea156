#pragma once
// An MDF 3.10 reader for the tests, written from the published block layouts
// alone: it shares no code or table with the writer. It reads every block the
// file links to, checks each field a 3.10 reader relies on, checks that the
// blocks fill the file up to the data records without gap or overlap, and
// splits the data section into records by their record IDs. Any violation
// throws MdfReadError naming the block and field.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

struct MdfReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct MdfReadConversion {
    std::string unit;
    uint16_t type = 0;
    std::vector<double> parameters;
};

struct MdfReadChannel {
    uint16_t channelType = 0;  // 0 data, 1 time
    std::string shortName;
    std::string description;
    uint16_t firstBit = 0;  // counted from the byte after the record ID
    uint16_t bitCount = 0;
    uint16_t dataType = 0;  // 0 unsigned, 1 signed, 2 IEEE float
    MdfReadConversion conversion;
};

struct MdfReadGroup {
    uint16_t recordId = 0;
    uint16_t recordSize = 0;
    uint32_t recordCount = 0;
    std::vector<MdfReadChannel> channels;
    const MdfReadChannel& channel(const std::string& shortName) const;
};

struct MdfReadRecord {
    uint8_t recordId = 0;
    std::vector<uint8_t> bytes;  // after the record ID
};

struct MdfReadFile {
    std::string programId;
    std::string date;  // "DD:MM:YYYY"
    std::string time;  // "HH:MM:SS"
    std::string author;
    std::string organization;
    std::string project;
    std::string subject;
    std::string comment;
    std::vector<MdfReadGroup> groups;
    std::vector<MdfReadRecord> records;
    uint64_t dataOffset = 0;

    const MdfReadGroup& groupOf(const MdfReadRecord& record) const;
};

MdfReadFile ReadMdfFile(const std::string& path);

// A channel's raw value in a record (integers sign-extended for signed
// channels, IEEE floats as their value) and with its linear conversion applied.
double MdfRawValue(const MdfReadChannel& channel, const MdfReadRecord& record);
double MdfPhysicalValue(const MdfReadChannel& channel, const MdfReadRecord& record);
