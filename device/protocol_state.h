#pragma once
// Records of the parameter protocol's request state. The protocol owns the
// instances (stActualParam, stActualCustomParam, stCurrentTable). The thread
// that sends a request and waits shares them with the receive dispatcher,
// which stores the answer: every field the dispatcher touches is a shared
// value, and the hand-over below orders the two sides.
#include "device/shared_value.h"

#include <array>
#include <cstdint>
#include <thread>
#include <type_traits>

enum ParamState : int {
    PARAM_STATE_IDLE = 0,
    PARAM_STATE_WAITING = 1,
    PARAM_STATE_COMPLETE = 2,
    PARAM_STATE_NO_ACCESS = 3,      // device answered status 4
    PARAM_STATE_OUT_OF_ORDER = 4,   // table data arrived out of order
    PARAM_STATE_OUT_OF_RANGE = 5,   // device answered status 16
    PARAM_STATE_VALUE_CHANGED = 6,  // device answered status 17, value stored
    PARAM_STATE_HELLO = 256,        // a greeting arrived while waiting
};

struct ActualParam {
    SharedValue<int32_t> value;  // FLOAT parameters hold the IEEE bits
    double offset = 0.0;
    double scale = 0.0;
    int type = 0;
    SharedValue<int> nr;
    int access = 0;
    SharedValue<int> state{PARAM_STATE_IDLE};  // copied last, as it is declared last
};

constexpr size_t kTableDataSize = 262144;

struct CurrentTable {
    // Written by the dispatcher while the read waits; read once it has ended.
    std::array<uint8_t, kTableDataSize> data{};
    SharedValue<int> elementCount;
    SharedValue<int> elementCode;  // low four bits: bytes per element
    SharedValue<int> state{PARAM_STATE_IDLE};
    SharedValue<int> bytesReceived;  // the waiting side reads it for progress
};

// The state word while the dispatcher stores an answer: the sending side
// cannot start the next request in between. It reads as waiting.
constexpr int kRequestAnswering = -1;

// Sending side: starts the next request on an ActualParam or CurrentTable.
// Waits while the dispatcher stores an answer, takes the record back (state
// idle), lets prepare(request) set number and value or element count and
// code, and stores the state waiting last. A late answer to an earlier
// request can then neither complete this one nor mix with its fields.
template <typename Request, typename Prepare>
void BeginRequest(Request& request, Prepare prepare)
{
    int state = request.state.load();
    while (state == kRequestAnswering || !request.state.compare_exchange(state, PARAM_STATE_IDLE)) {
        if (state == kRequestAnswering) {
            std::this_thread::yield();
            state = request.state.load();
        }
    }
    prepare(request);
    request.state = PARAM_STATE_WAITING;
}

// Waiting side: the state, read before any answer field; an answer being
// stored reads as waiting.
template <typename Request>
int RequestState(const Request& request)
{
    const int state = request.state.load();
    return state == kRequestAnswering ? PARAM_STATE_WAITING : state;
}

// Dispatcher side: when a request waits, holds it while answer(request)
// stores what the frame carries and returns the state to leave it in
// (PARAM_STATE_WAITING when the frame does not answer it); that state is
// stored last. Returns false, calling nothing, when no request waits.
template <typename Request, typename Answer>
bool AnswerRequest(Request& request, Answer answer)
{
    // An exception would leave the request held for ever.
    static_assert(std::is_nothrow_invocable_r_v<int, Answer, Request&>, "answer must be noexcept");
    int expected = PARAM_STATE_WAITING;
    if (!request.state.compare_exchange(expected, kRequestAnswering))
        return false;
    request.state = answer(request);
    return true;
}
