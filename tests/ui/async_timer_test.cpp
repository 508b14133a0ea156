// The asynchronous timer ticks on its own thread and never after its discard
// returned, even while the machine is loaded.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/ui/async_timer.h"
#include "platform/ui/uirt.h"

namespace {

TEST(AsyncTimer, TicksOnItsOwnThreadWithItsIdentifier)
{
    std::atomic<int> ticks{0};
    std::atomic<bool> otherThread{true};
    const auto caller = std::this_thread::get_id();
    int seenId = 0;
    const int id = NewAsyncTimer(
        0.002, -1, true,
        [&](int, int timerId, int event, void* data, int, int) {
            // Stays true only if every tick ran on a thread other than the test's.
            otherThread = otherThread && std::this_thread::get_id() != caller;
            seenId = timerId;
            EXPECT_EQ(event, kEventTimerTick);
            EXPECT_EQ(data, &ticks);
            ++ticks;
            return 0;
        },
        &ticks);
    ASSERT_GT(id, 0);
    while (ticks < 5)
        std::this_thread::yield();
    // The first discard succeeds. A second discard of the same identifier returns kUiBadValue, so
    // an identifier is dead once it has been discarded.
    EXPECT_EQ(DiscardAsyncTimer(id), 0);
    EXPECT_TRUE(otherThread);
    EXPECT_EQ(seenId, id);
    EXPECT_EQ(DiscardAsyncTimer(id), kUiBadValue);
}

TEST(AsyncTimer, NoTickAfterDiscardReturnsUnderLoad)
{
    // Busy threads compete for the two cores while timers are made and discarded.
    std::atomic<bool> stop{false};
    std::vector<std::jthread> load;
    for (int i = 0; i < 4; ++i)
        load.emplace_back([&] {
            while (!stop)
                ;
        });
    for (int round = 0; round < 200; ++round) {
        std::atomic<bool> discarded{false};
        std::atomic<int> late{0};
        std::atomic<int> ticks{0};
        // With a 0.1 ms period and a tick that sleeps 50 µs, a tick is often running when the
        // discard is called.
        const int id = NewAsyncTimer(
            0.0001, -1, true,
            [&](int, int, int, void*, int, int) {
                ++ticks;
                std::this_thread::sleep_for(std::chrono::microseconds(50));
                // discarded is set only after DiscardAsyncTimer returns. A tick still sleeping at
                // that moment would count as late, so late stays 0 only if the discard waits out a
                // running tick and stops further ones.
                if (discarded)
                    ++late;
                return 0;
            },
            nullptr);
        ASSERT_GT(id, 0);
        while (ticks == 0)
            std::this_thread::yield();
        DiscardAsyncTimer(id);
        discarded = true;
        // 300 µs gives a timer that wrongly survived about three periods in which to tick.
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        EXPECT_EQ(late, 0) << "round " << round;
    }
    stop = true;
}

TEST(AsyncTimer, ATimerMayDiscardItselfFromItsTick)
{
    std::atomic<int> ticks{0};
    std::atomic<int> id{0};
    std::atomic<bool> done{false};
    id = NewAsyncTimer(
        0.001, -1, true,
        [&](int, int, int, void*, int, int) {
            ++ticks;
            // The first tick can run before NewAsyncTimer's result is stored in id, so it spins
            // until id is set.
            while (id == 0)
                std::this_thread::yield();
            // Discarding from inside its own tick must return rather than wait for the tick that
            // is calling it.
            DiscardAsyncTimer(id);
            done = true;
            return 0;
        },
        nullptr);
    while (!done)
        std::this_thread::yield();
    // 20 ms is about 20 periods, in which a timer that survived would raise ticks above 1.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ticks, 1);
}

TEST(AsyncTimer, LateTicksAreNotPiledUp)
{
    using Clock = std::chrono::steady_clock;
    std::atomic<int> ticks{0};
    std::atomic<int> ticksSoonAfter{0};
    std::atomic<Clock::rep> slowTickEnd{0};
    const int id = NewAsyncTimer(
        0.001, -1, true,
        [&](int, int, int, void*, int, int) {
            // The first tick takes 50 periods; the timer must not catch up on them.
            if (ticks++ == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                // The end time is stored as a raw count so that it fits in an atomic.
                slowTickEnd = Clock::now().time_since_epoch().count();
            } else if (Clock::now().time_since_epoch().count() - slowTickEnd <
                       Clock::duration(std::chrono::milliseconds(5)).count()) {
                // Counts ticks that begin within 5 ms of the slow tick's end. At one per 1 ms
                // period that is about 5, while catching up on the 50 missed periods would crowd
                // all remaining ticks, up to 11, into that window.
                ++ticksSoonAfter;
            }
            return 0;
        },
        nullptr);
    while (ticks < 12)
        std::this_thread::yield();
    DiscardAsyncTimer(id);
    EXPECT_LE(ticksSoonAfter, 6);  // about one per period, not 50 at once
}

}  // namespace
