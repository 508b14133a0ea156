#pragma once
// Requests of the parameter protocol on the bus and the waits for their
// answers, on the user-interface thread; the dispatcher's entry for answers.
#include <cstdint>

#include "platform/canframe/can_records.h"

// Builds the request frame and writes it on the transmit identifier; the
// driver's result, which callers leave to the answer's time-out.
uint32_t CanDbgParamMsg(uint8_t command, uint8_t sub, uint16_t index, uint32_t value);
// The receive dispatcher's entry: one answer frame of eight bytes. Reports
// go to the info box, terminal output to the terminal page.
void ProcessCanDbgRx_Message(CanMsg frame);

// Wait for the parameter request while the window keeps working; about one
// second without an answer is a time-out. A wait started while another is
// still processing events is refused as a time-out.
int WaitParamUpdate();
// The same for a table read; every gain in progress starts the second anew.
int WaitTableUpdate();
