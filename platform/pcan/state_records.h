#pragma once
// Reading and changing the line-based files of the driver state (adapter list,
// net registry). A change is made under the state lock and replaces the whole
// file at once, so two processes changing it together never lose each other's
// work and a reader never sees half a file.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/pcan/pcan.h"
#include "platform/pcan/state_files.h"
#include "platform/whole_file.h"

namespace pcan {

template <typename Record>
struct RecordFile {
    std::string path;
    bool (*parse)(const std::string& text, std::vector<Record>& records, std::string* error);
    std::string (*format)(const std::vector<Record>& records);
};

// The records as stored now; a missing file holds none. Returns a CAN_ERR_* code.
template <typename Record>
uint32_t loadRecords(const RecordFile<Record>& file, std::vector<Record>& records, std::string* detail)
{
    records.clear();
    const WholeFileRead read = ReadWholeFile(file.path);
    if (read.status == WholeFileRead::Status::failed) {
        if (detail)
            *detail = read.error;
        return CAN_ERR_STATEIO;
    }
    std::string error;
    if (!file.parse(read.contents, records, &error)) {
        if (detail)
            *detail = file.path + ": " + error;
        return CAN_ERR_REGISTRY;
    }
    return CAN_ERR_OK;
}

// Loads the records under the state lock and hands them to change; when that
// returns CAN_ERR_OK the file is replaced by what it left, else nothing is written.
// Temporary files that killed writers left beside it are removed on the way.
template <typename Record>
uint32_t updateRecords(const RecordFile<Record>& file, const std::function<uint32_t(std::vector<Record>&)>& change,
                       std::string* detail)
{
    StateLock lock(detail);
    if (!lock.ok())
        return CAN_ERR_STATEIO;
    removeTempFilesOfDeadProcesses(file.path.substr(0, file.path.rfind('/')));
    std::vector<Record> records;
    if (const uint32_t result = loadRecords(file, records, detail))
        return result;
    if (const uint32_t result = change(records))
        return result;
    const std::string error = ReplaceWholeFile(file.path, file.format(records));
    if (error.empty())
        return CAN_ERR_OK;
    if (detail)
        *detail = error;
    return CAN_ERR_STATEIO;
}

}  // namespace pcan
