#pragma once
// Flash requests on the bus and the dispatcher's entry for flash answers.
#include <cstdint>
#include <span>

#include "platform/canframe/can_records.h"

// Builds the request (command, then at most seven data bytes, the rest zero)
// and writes it on the transmit identifier; the driver's result.
uint32_t CanFlashCmdMessage(uint8_t command, std::span<const uint8_t> data);
// The receive dispatcher's entry: one frame on the receive identifier whose
// first byte has bit 7 clear. Its text goes to the info box.
void ProcessFlashRxMessage(CanMsg frame);
