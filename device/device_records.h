#pragma once
// Records of the device model: parameter lists and the CAN messages that
// acquisition records. Texts are kept at most the stated number of bytes.
#include "device/shared_value.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Display type codes of parameters; the same codes travel in CUST_PAR_LIST.
namespace DisplayType {
constexpr int UINT_DEZ = 1;
constexpr int INT_DEZ = 2;
constexpr int POINTER = 3;
constexpr int UINT_HEX = 3;
constexpr int UINT_BIN = 4;
constexpr int CONV_FLOAT = 10;
constexpr int FLOAT = 11;
constexpr int TIMESTAMP = 30;
}  // namespace DisplayType

// Access mask bits of a parameter.
constexpr int kAccessRead = 1;
constexpr int kAccessWrite = 2;

// Parameter numbers on the device; 65535 is never a valid number.
constexpr int kParamNrMax = 65534;
// Number held by a parameter slot whose description was rejected.
constexpr int kRejectedParamNr = -1;

constexpr size_t kTextValueMax = 255;
constexpr size_t kListNameMax = 63;
constexpr size_t kCommentMax = 127;
constexpr size_t kParamNameMax = 31;
constexpr size_t kMessageNameMax = 63;
constexpr size_t kSignalNameMax = 31;
constexpr size_t kSignalUnitMax = 19;

struct ParamDesc {
    std::string name;
    std::string comment;
    int type = 0;
    int nr = kRejectedParamNr;
    int access = 0;
    double offset = 0.0;
    double scale = 0.0;
};

// True for a slot whose parameter was accepted; the panels skip the others.
inline bool IsValidParamSlot(const ParamDesc& param)
{
    return param.nr >= 0 && param.nr <= kParamNrMax;
}

struct ParamListDesc {
    std::string name;
    std::string comment;
    // One slot per child element of the list's paramlist, rejected ones included.
    std::vector<ParamDesc> params;
};

// Value types of a signal.
constexpr uint16_t MDF_VALUE_UNSIGNED = 0;
constexpr uint16_t MDF_VALUE_SIGNED = 1;
constexpr uint16_t MDF_VALUE_FLOAT = 2;

struct MdfSignal {
    uint16_t startBit = 0;
    uint16_t bitCount = 0;
    uint16_t signalType = MDF_VALUE_UNSIGNED;
    std::string name;
    std::string comment;
    std::string unit;
    float offset = 0.0f;
    float factor = 1.0f;
};

// How the records of a group are written: by the byte order of its message,
// as the CAN-Status group, or not at all (a message without a valid byte order).
enum class MdfRecordWriter { None, LittleEndian, BigEndian, CanStatus };

struct MdfGroup {
    int recordSize = 4;  // time stamp plus DLC bytes
    int recordCount = 0;
    MdfRecordWriter writer = MdfRecordWriter::None;
    std::vector<MdfSignal> signals;
    uint16_t canId = 0;
    uint8_t dlc = 0;
    uint8_t recordId = 0;  // 1-based position in stMdfGroups
    // Written by the receive dispatcher (CountReceivedFrame), read by the
    // message window; the eight data bytes are one atomic word, never torn.
    SharedValue<int> receiveCount;
    SharedValue<std::array<uint8_t, 8>> lastData;
    std::string name;
};

// Receive dispatcher: a frame of the group arrived. Its data are stored
// before its count, so that a reader that reads the count first sees the
// data of that frame or of a later one.
inline void CountReceivedFrame(MdfGroup& group, const std::array<uint8_t, 8>& data)
{
    group.lastData = data;
    group.receiveCount.fetch_add(1);
}
