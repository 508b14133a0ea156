// The hand-over of the request state between the sending thread and the
// receive dispatcher. The threaded cases are meant to run under
// ThreadSanitizer too (scripts/test --tsan).
#include "device/protocol_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {
using Clock = std::chrono::steady_clock;

// Waits, as the waiting side does, until the request has left the waiting state.
template <typename Request>
int WaitForAnswer(const Request& request)
{
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    int state = RequestState(request);
    while (state == PARAM_STATE_WAITING && Clock::now() < deadline) {
        std::this_thread::yield();
        state = RequestState(request);
    }
    return state;
}

int32_t AnswerOf(int number)
{
    return number * 1000 + 7;
}

// The dispatcher's handling of a parameter value frame: it completes only a
// request for the same number.
bool AnswerParam(ActualParam& param, int number)
{
    return AnswerRequest(param, [number](ActualParam& request) noexcept {
        if (request.nr != number)
            return PARAM_STATE_WAITING;
        request.value = AnswerOf(number);
        return PARAM_STATE_COMPLETE;
    });
}

TEST(RequestHandOver, AnswersReachOnlyAWaitingRequestForTheirNumber)
{
    ActualParam param;
    EXPECT_FALSE(AnswerParam(param, 0));
    EXPECT_EQ(RequestState(param), PARAM_STATE_IDLE);

    BeginRequest(param, [](ActualParam& request) {
        request.nr = 20;
        request.value = 5;
    });
    EXPECT_EQ(RequestState(param), PARAM_STATE_WAITING);
    EXPECT_TRUE(AnswerParam(param, 19));
    EXPECT_EQ(RequestState(param), PARAM_STATE_WAITING);
    EXPECT_EQ(param.value, 5);

    EXPECT_TRUE(AnswerParam(param, 20));
    EXPECT_EQ(RequestState(param), PARAM_STATE_COMPLETE);
    EXPECT_EQ(param.value, AnswerOf(20));
    // A repeated answer finds no waiting request.
    EXPECT_FALSE(AnswerParam(param, 20));

    // A status frame ends the request whatever its number.
    BeginRequest(param, [](ActualParam& request) { request.nr = 21; });
    EXPECT_TRUE(AnswerRequest(param, [](ActualParam&) noexcept { return PARAM_STATE_NO_ACCESS; }));
    EXPECT_EQ(RequestState(param), PARAM_STATE_NO_ACCESS);
}

TEST(RequestHandOver, ANewRequestWaitsForTheAnswerBeingStored)
{
    ActualParam param;
    BeginRequest(param, [](ActualParam& request) { request.nr = 1; });
    std::mutex mutex;
    std::condition_variable changed;
    bool answering = false;
    bool begun = false;
    std::thread dispatcher([&] {
        AnswerRequest(param, [&](ActualParam& request) noexcept {
            {
                std::lock_guard lock(mutex);
                answering = true;
            }
            changed.notify_all();
            // The next request must not start while this answer is stored:
            // give it every chance to, then store the answer.
            std::unique_lock lock(mutex);
            EXPECT_FALSE(changed.wait_for(lock, std::chrono::milliseconds(200), [&] { return begun; }));
            request.value = AnswerOf(1);
            return PARAM_STATE_COMPLETE;
        });
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return answering; });
    }
    BeginRequest(param, [](ActualParam& request) {
        request.nr = 2;
        request.value = 0;
    });
    {
        std::lock_guard lock(mutex);
        begun = true;
    }
    changed.notify_all();
    dispatcher.join();
    // The late answer to request 1 neither completed request 2 nor changed its value.
    EXPECT_EQ(RequestState(param), PARAM_STATE_WAITING);
    EXPECT_EQ(param.nr, 2);
    EXPECT_EQ(param.value, 0);
}

TEST(RequestHandOver, LateAnswersNeverCompleteTheNextRequest)
{
    // The sending side gives up on every third request without waiting, as
    // after a time-out, and starts the next one at once, while the dispatcher
    // keeps answering the number sent last and the one before it.
    constexpr int kRequests = 3000;
    ActualParam param;
    SharedValue<int> sent;
    std::atomic<bool> stop{false};
    std::thread dispatcher([&] {
        while (!stop) {
            const int number = sent;
            AnswerParam(param, number - 1);
            AnswerParam(param, number);
            std::this_thread::yield();
        }
    });
    for (int number = 1; number <= kRequests; ++number) {
        BeginRequest(param, [number](ActualParam& request) {
            request.nr = number;
            request.value = -1;
        });
        sent = number;
        if (number % 3 == 0)
            continue;
        ASSERT_EQ(WaitForAnswer(param), PARAM_STATE_COMPLETE) << "request " << number;
        ASSERT_EQ(param.value, AnswerOf(number)) << "request " << number;
    }
    stop = true;
    dispatcher.join();
}

uint8_t TableByte(int read, int position)
{
    return static_cast<uint8_t>(read * 7 + position);
}

TEST(RequestHandOver, TableDataArriveWhileTheWaitingSideReadsTheProgress)
{
    constexpr int kReads = 200;
    auto table = std::make_unique<CurrentTable>();
    SharedValue<int> sent;
    std::atomic<bool> stop{false};
    // The dispatcher sends the table read last started in frames of five
    // bytes at increasing offsets, as the device does.
    std::thread dispatcher([&] {
        int served = 0;
        int offset = 0;
        while (!stop) {
            const int read = sent;
            if (read != served) {
                served = read;
                offset = 0;
            }
            const bool stored = AnswerRequest(*table, [read, offset](CurrentTable& request) noexcept {
                // Frames of an earlier read (another length) are not this read's.
                const int length = request.elementCount * (request.elementCode & 0xF);
                if (length != 100 + read)
                    return PARAM_STATE_WAITING;
                if (request.bytesReceived < offset)
                    return PARAM_STATE_OUT_OF_ORDER;
                for (int i = 0; i < 5; ++i)
                    request.data[static_cast<size_t>(offset + i)] = TableByte(read, offset + i);
                request.bytesReceived = offset + 5;
                return offset + 5 >= length ? PARAM_STATE_COMPLETE : PARAM_STATE_WAITING;
            });
            if (stored)
                offset += 5;
            std::this_thread::yield();
        }
    });
    for (int read = 1; read <= kReads; ++read) {
        BeginRequest(*table, [read](CurrentTable& request) {
            request.elementCount = 100 + read;
            request.elementCode = 1;
            request.bytesReceived = 0;
        });
        sent = read;
        // The progress the waiting side shows never goes back.
        int progress = 0;
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (RequestState(*table) == PARAM_STATE_WAITING && Clock::now() < deadline) {
            const int bytes = table->bytesReceived;
            ASSERT_GE(bytes, progress);
            progress = bytes;
            std::this_thread::yield();
        }
        ASSERT_EQ(RequestState(*table), PARAM_STATE_COMPLETE) << "read " << read;
        for (int position = 0; position < 100 + read; ++position)
            ASSERT_EQ(table->data[static_cast<size_t>(position)], TableByte(read, position))
                << "read " << read << " byte " << position;
    }
    stop = true;
    dispatcher.join();
}
}  // namespace
