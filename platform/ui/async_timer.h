#pragma once
// The asynchronous timer: a callback on a thread of its own at a fixed
// period until the timer is discarded. Ticks that fall behind are not piled
// up: a late tick is followed by the next one a whole period later. Once
// DiscardAsyncTimer returns, no tick of that timer runs any more (a tick in
// progress is waited for, unless the timer discards itself from its tick).
#include <functional>

using AsyncTimerCallback =
    std::function<int(int reserved, int timerId, int event, void* callbackData, int eventData1, int eventData2)>;

// Returns the timer's identifier (> 0), or a negative value when no thread
// could be started. count < 0: unlimited ticks. Disabled timers wait for
// SetAsyncTimerEnabled.
int NewAsyncTimer(double intervalSeconds, int count, bool enabled, AsyncTimerCallback callback, void* callbackData);
int SetAsyncTimerEnabled(int timerId, bool enabled);
int DiscardAsyncTimer(int timerId);
