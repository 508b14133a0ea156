// The event loop, posted work, panel timers and waits that keep events flowing.
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/ui/runtime_core.h"

using namespace uirt;
using Clock = std::chrono::steady_clock;

namespace {

// Holds the thread that installed the user interface. A default id matches no running thread, so
// before any install OnUserInterfaceThread is false. It is atomic because any thread may read it.
std::atomic<std::thread::id> uiThread{};
// Set while a WaitUntil is running, so a second wait, nested or from another thread, is turned
// away.
std::atomic<bool> waiting{false};

Clock::duration Seconds(double seconds)
{
    // Converts fractional seconds to clock ticks; for example, 0.25 becomes 250 milliseconds'
    // worth.
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

namespace uirt {

void RunPostedWork()
{
    Store& store = TheStore();
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(store.mutex);
        // The queue is swapped out under the lock and run without it. Work may post more work, and
        // that new work waits for the next pass instead of running in this one.
        work.swap(store.posted);
    }
    for (auto& item : work)
        item();
}

// Two phases: the due timers are found and rescheduled under the lock, then fired without it. For
// a 1 s interval with nextTick at 10.0 and now at 10.3, the next tick becomes 11.0; if now were
// 12.5, 11.0 is already past, so it becomes 13.5.
void RunDueTimers()
{
    struct Due {
        int panel;
        int control;
    };
    std::vector<Due> due;
    Store& store = TheStore();
    {
        std::lock_guard lock(store.mutex);
        const Clock::time_point now = Clock::now();
        for (auto& [handle, panel] : store.panels)
            for (ControlState& control : panel.controls) {
                if (control.desc->kind != ControlKind::timer || !control.enabled || control.nextTick > now)
                    continue;
                // A late timer ticks once and starts its interval anew; ticks
                // missed meanwhile are not piled up.
                control.nextTick += Seconds(control.interval);
                if (control.nextTick <= now)
                    control.nextTick = now + Seconds(control.interval);
                // While callbacks are suspended, nextTick still advances, so the ticks of that
                // time are dropped and not delivered later.
                if (!store.timersSuspended)
                    due.push_back({handle, control.desc->id});
            }
    }
    for (const Due& tick : due) {
        int error = 0;
        bool stillEnabled = false;
        {
            std::lock_guard lock(store.mutex);
            const ControlState* state = FindControlState(store, tick.panel, tick.control, &error);
            stillEnabled = state && state->enabled && !store.timersSuspended;
        }
        // A tick callback may have disabled or discarded a timer due in the same pass.
        if (stillEnabled)
            FireCtrlCallback(tick.panel, tick.control, kEventTimerTick);
    }
}

// Finds the earliest nextTick among enabled timers. An overdue timer gives 0, and nullopt means no
// timer is running, so the caller chooses its own wait.
std::optional<double> SecondsToNextTimer()
{
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    std::optional<Clock::time_point> next;
    for (auto& [handle, panel] : store.panels)
        for (const ControlState& control : panel.controls)
            if (control.desc->kind == ControlKind::timer && control.enabled && (!next || control.nextTick < *next))
                next = control.nextTick;
    if (!next)
        return std::nullopt;
    const double seconds = std::chrono::duration<double>(*next - Clock::now()).count();
    return seconds < 0 ? 0.0 : seconds;
}

}  // namespace uirt

void InstallUserInterface(std::unique_ptr<UiBackend> backend, std::vector<PanelDesc> resources)
{
    // Discards the old panels while the old backend is still installed. The calling thread then
    // becomes the user-interface thread.
    UninstallUserInterface();
    ForgetPopups();
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    store.backend = std::move(backend);
    store.resources = std::move(resources);
    store.timersSuspended = false;
    uiThread = std::this_thread::get_id();
}

void UninstallUserInterface()
{
    Store& store = TheStore();
    std::vector<int> handles;
    {
        std::lock_guard lock(store.mutex);
        if (!store.backend)
            return;
        // The handles are collected first and discarded after the lock is released, because each
        // DiscardPanel changes store.panels.
        for (const auto& [handle, panel] : store.panels)
            handles.push_back(handle);
    }
    for (int handle : handles)
        DiscardPanel(handle);
    std::unique_ptr<UiBackend> old;
    {
        std::lock_guard lock(store.mutex);
        // The backend moves into old, which is destroyed when the function returns, after the lock
        // is released, so the backend's destructor never runs under the store mutex.
        old = std::move(store.backend);
        store.posted.clear();
        store.dirty.clear();
        store.refreshRequested = false;
        store.toolbars.clear();
    }
}

void PostToUserInterface(std::function<void()> work)
{
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    store.posted.push_back(std::move(work));
    // wake is called with the store mutex held.
    if (store.backend)
        store.backend->wake();
}

bool OnUserInterfaceThread()
{
    return uiThread.load() == std::this_thread::get_id();
}

int WatchDescriptor(int fd, std::function<void()> onReadable)
{
    UiBackend* backend = Backend();
    if (!backend)
        return kUiNoRunTime;
    backend->watchDescriptor(fd, std::move(onReadable));
    return 0;
}

int UnwatchDescriptor(int fd)
{
    UiBackend* backend = Backend();
    if (!backend)
        return kUiNoRunTime;
    backend->unwatchDescriptor(fd);
    return 0;
}

int RunUserInterface()
{
    UiBackend* backend = Backend();
    return backend ? backend->runLoop() : kUiNoRunTime;
}

int QuitUserInterface(int code)
{
    if (!Backend())
        return kUiNoRunTime;
    // On the user-interface thread the loop is told at once; from another thread the quit is
    // posted and takes effect on the loop's next pass. Both cases return 0.
    if (OnUserInterfaceThread()) {
        Backend()->quitLoop(code);
        return 0;
    }
    PostToUserInterface([code] {
        if (UiBackend* backend = Backend())
            backend->quitLoop(code);
    });
    return 0;
}

int ProcessSystemEvents()
{
    UiBackend* backend = Backend();
    if (!backend)
        return kUiNoRunTime;
    backend->processEvents();
    return 0;
}

// Off the user-interface thread, or with no backend, this simply sleeps. On that thread it keeps
// handling events, so callbacks, timers and posted work go on during the delay. With zero or
// negative seconds it handles events once and returns.
int Delay(double seconds)
{
    UiBackend* backend = Backend();
    const Clock::time_point end = Clock::now() + Seconds(seconds);
    if (!backend || !OnUserInterfaceThread()) {
        std::this_thread::sleep_until(end);
        return 0;
    }
    for (;;) {
        backend->processEvents();
        const double left = std::chrono::duration<double>(end - Clock::now()).count();
        if (left <= 0)
            return 0;
        backend->waitForEvents(left);
    }
}

void SuspendTimerCallbacks()
{
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    // This only stops the callbacks; RunDueTimers keeps moving each timer's nextTick forward.
    store.timersSuspended = true;
}

void ResumeTimerCallbacks()
{
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    store.timersSuspended = false;
    // The wake makes the loop look at the timers again and fire those that are due.
    if (store.backend)
        store.backend->wake();
}

// The condition is tested before the timeout, so a timeout of 0 still tests it once. Off the
// user-interface thread the wait sleeps instead of handling events. In a slice, 0.0004 s left
// gives a 0.0004 s wait, and anything longer gives 1 ms.
WaitResult WaitUntil(const std::function<bool()>& condition, double timeoutSeconds)
{
    if (waiting.exchange(true))
        return WaitResult::busy;
    UiBackend* backend = OnUserInterfaceThread() ? Backend() : nullptr;
    const Clock::time_point end = Clock::now() + Seconds(timeoutSeconds);
    WaitResult result = WaitResult::timed_out;
    for (;;) {
        if (condition()) {
            result = WaitResult::done;
            break;
        }
        const double left = std::chrono::duration<double>(end - Clock::now()).count();
        if (left <= 0)
            break;
        // The condition is usually a state word another thread writes without
        // waking us; looking every millisecond keeps the answer latency low.
        const double slice = left < 0.001 ? left : 0.001;
        if (backend) {
            backend->processEvents();
            backend->waitForEvents(slice);
        } else {
            std::this_thread::sleep_for(Seconds(slice));
        }
    }
    waiting = false;
    return result;
}
