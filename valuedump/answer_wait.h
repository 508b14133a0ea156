#pragma once
// Waiting for the device's answer to one parameter read request.
#include <cstdint>

#include "valuedump/can_frame.h"
#include "valuedump/dump_clock.h"
#include "valuedump/tarvo_can.h"

constexpr uint32_t kRepeatAfterMs = 2000;  // the request is sent again after this
constexpr uint32_t kAnswerTimeoutMs = 5000;
constexpr unsigned kRepeatEveryPolls = 100;

// Polls `can` for the answer to `request` on `rx_id`. Returns a status of
// param_status.h; on kParamOk `answer` holds the answering frame, whose bytes
// 4..7 carry the value. Every frame received on `rx_id` is copied to `answer`.
unsigned WaitParamAnswer(CTarvoCan& can, const CanFrame& request, uint16_t rx_id, const DumpClock& clock,
                         CanFrame& answer);

// The value of an answer that ended the wait with kParamOk: a parameter value,
// or the value a "Command OK" status carries.
uint32_t ParamAnswerValue(const CanFrame& answer);
