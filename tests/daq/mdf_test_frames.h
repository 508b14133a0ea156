#pragma once
// The groups of the example description and a stream of frames that passes
// through every record writer, with the records a reader must find for them.
#include "device/device_records.h"
#include "platform/canframe/can_records.h"
#include "tests/daq/mdf_test_reader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The CAN message groups of examples/device.xml, loaded by the loader:
// MotorStatus (0x180, 8 bytes, little-endian), SupplyStatus (0x281, 4 bytes,
// big-endian) and CAN-Status.
std::vector<MdfGroup> ExampleGroups();

CanMsg DataFrame(uint32_t id, std::vector<uint8_t> data, uint8_t msgtype = CAN_MSGTYPE_STANDARD);
CanMsg StatusFrame(uint8_t status);

// Frame k of a stream that cycles through a MotorStatus frame, a SupplyStatus
// frame, an undescribed identifier, a described identifier with the wrong
// length, a driver status frame and an extended frame (which leaves no record).
CanMsg StreamFrame(uint64_t k);

// The record that the example groups give a frame at time, written out from
// the record layouts; nothing for a frame that leaves no record.
std::optional<MdfReadRecord> ExpectedRecord(const CanMsg& frame, uint32_t time);

// The records of stream frames 0 .. count-1, frame k at time k.
std::vector<MdfReadRecord> ExpectedStreamRecords(uint64_t count);

bool operator==(const MdfReadRecord& a, const MdfReadRecord& b);
void PrintTo(const MdfReadRecord& record, std::ostream* out);
