/*
 * Runs each asynchronous timer on its own thread and keeps the timers in an id-keyed map guarded
 * by one global mutex. NewAsyncTimer starts the thread and registers the timer;
 * SetAsyncTimerEnabled and DiscardAsyncTimer look the timer up under that mutex, then change its
 * flags under the timer's own mutex and notify its condition variable. RunTimer sleeps on that
 * condition variable until the next tick time and calls the callback with no lock held. That way a
 * tick may call these functions itself, even to discard its own timer.
 */
#include "platform/ui/async_timer.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/ui/uirt.h"

namespace {

using Clock = std::chrono::steady_clock;

// Shared by the timer's thread and the map, so it lives until both let go; enabled and discarded
// are only touched under mutex.
struct AsyncTimer {
    std::mutex mutex;
    std::condition_variable changed;
    bool enabled = true;
    bool discarded = false;
    std::jthread thread;
};

std::mutex timersMutex;
std::map<int, std::shared_ptr<AsyncTimer>> timers;
int nextTimerId = 1;

// Returns after count ticks, at once when count is 0, or as soon as discarded is seen.
void RunTimer(const std::shared_ptr<AsyncTimer>& timer, int id, Clock::duration interval, int count,
              const AsyncTimerCallback& callback, void* data)
{
    Clock::time_point next = Clock::now() + interval;
    for (int ticks = 0; count < 0 || ticks < count; ++ticks) {
        {
            std::unique_lock lock(timer->mutex);
            for (;;) {
                if (timer->discarded)
                    return;
                if (!timer->enabled) {
                    timer->changed.wait(lock);
                    // Re-enabling restarts the schedule, so the first tick comes a whole interval
                    // after the timer was enabled again.
                    next = Clock::now() + interval;
                    continue;
                }
                // A notify or spurious wake-up leads back to the top of the loop, which checks the
                // flags again and keeps the same deadline. A tick fires only on a real time-out
                // while the timer is still enabled and not discarded.
                if (timer->changed.wait_until(lock, next) == std::cv_status::timeout && !timer->discarded &&
                    timer->enabled)
                    break;
            }
        }
        callback(0, id, kEventTimerTick, data, 0, 0);
        // Catching up is skipped. With a 100 ms interval, a tick due at 100 ms that returns at 350
        // ms makes next 200 ms, which has passed, so the next tick comes at 450 ms.
        next += interval;
        const Clock::time_point now = Clock::now();
        if (next <= now)
            next = now + interval;
    }
}

}  // namespace

int NewAsyncTimer(double intervalSeconds, int count, bool enabled, AsyncTimerCallback callback, void* callbackData)
{
    // The negated comparison also refuses NaN intervals.
    if (!(intervalSeconds > 0) || !callback)
        return kUiBadValue;
    auto timer = std::make_shared<AsyncTimer>();
    timer->enabled = enabled;
    const auto interval = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(intervalSeconds));
    std::lock_guard lock(timersMutex);
    // The id is used up even when the thread fails to start.
    const int id = nextTimerId++;
    try {
        timer->thread = std::jthread([timer, id, interval, count, callback = std::move(callback), callbackData] {
            RunTimer(timer, id, interval, count, callback, callbackData);
        });
    } catch (const std::system_error&) {
        return kUiFailed;
    }
    // The timer is registered only after its thread exists. A caller that uses this id from inside
    // the first tick waits on timersMutex until this function returns.
    timers[id] = timer;
    return id;
}

int SetAsyncTimerEnabled(int timerId, bool enabled)
{
    std::shared_ptr<AsyncTimer> timer;
    {
        std::lock_guard lock(timersMutex);
        auto found = timers.find(timerId);
        if (found == timers.end())
            return kUiBadValue;
        timer = found->second;
    }
    std::lock_guard lock(timer->mutex);
    timer->enabled = enabled;
    timer->changed.notify_all();
    return 0;
}

int DiscardAsyncTimer(int timerId)
{
    std::shared_ptr<AsyncTimer> timer;
    {
        std::lock_guard lock(timersMutex);
        auto found = timers.find(timerId);
        if (found == timers.end())
            return kUiBadValue;
        timer = found->second;
        timers.erase(found);
    }
    {
        std::lock_guard lock(timer->mutex);
        timer->discarded = true;
        timer->changed.notify_all();
    }
    // A thread cannot join itself. Discarding from inside a tick therefore detaches the thread,
    // and the discarded flag ends RunTimer once the callback returns.
    if (timer->thread.get_id() == std::this_thread::get_id())
        timer->thread.detach();  // discarded from its own tick: it ends when the tick returns
    else
        timer->thread.join();
    return 0;
}
