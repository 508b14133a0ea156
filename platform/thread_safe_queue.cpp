/*
 * A thread-safe ring buffer of fixed-size items. Write copies items in under one mutex, waiting on
 * `writable` up to a timeout, then either discarding the oldest items or writing only what fits.
 * Read copies the oldest items out, waiting on `readable`. All state sits in a shared State, so a
 * callback run handed to an executor holds only a weak reference and ends once the queue is
 * destroyed or the callback is replaced. An installed callback is handed over when at least
 * threshold items wait, and run_handed_over keeps a second run from being handed over while one is
 * pending.
 */
#include "platform/thread_safe_queue.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <vector>

struct ThreadSafeQueue::State : std::enable_shared_from_this<State> {
    State(size_t size, QueueWhenFull full) : item_size(size), when_full(full) {}

    const size_t item_size;
    const QueueWhenFull when_full;

    mutable std::mutex mutex;
    std::condition_variable readable;
    std::condition_variable writable;
    // Counts of threads blocked in WaitUntil; they let WakeWriters and Write skip notifying when
    // nobody waits.
    int readers_waiting = 0;
    int writers_waiting = 0;

    // Ring buffer: `count` items starting at item index `head`.
    std::vector<std::byte> buffer;
    // Measured in items; buffer holds capacity * item_size bytes.
    size_t capacity = 0;
    size_t head = 0;
    size_t count = 0;

    // Each install takes a new id. A run compares its id with callback_id and stops once the
    // callback was replaced or removed.
    int last_callback_id = 0;
    int callback_id = 0;  // 0: no callback installed
    size_t threshold = 0;
    std::function<void()> callback;
    Executor executor;
    bool run_handed_over = false;
    bool run_again = false;  // a run was handed over from inside a run on its own thread

    // Guards the later items * item_size multiplication against overflow; with item_size 16, at
    // most SIZE_MAX / 16 items are accepted.
    bool FitsInMemory(size_t items) const { return items <= std::numeric_limits<size_t>::max() / item_size; }

    // Copies n items behind the last one; the caller made room.
    void CopyIn(const std::byte* items, size_t n)
    {
        // Wraps at the end. With capacity 8, head 6, count 1 and n 3: tail is 7, one item goes to
        // index 7 and two go to index 0. When nothing wraps, the second copy is of zero bytes.
        const size_t tail = (head + count) % capacity;
        const size_t first = std::min(n, capacity - tail);
        std::memcpy(buffer.data() + tail * item_size, items, first * item_size);
        std::memcpy(buffer.data(), items + first * item_size, (n - first) * item_size);
        count += n;
    }

    // Copies the n oldest items out without removing them.
    void CopyOut(std::byte* items, size_t n) const
    {
        const size_t first = std::min(n, capacity - head);
        std::memcpy(items, buffer.data() + head * item_size, first * item_size);
        std::memcpy(items + first * item_size, buffer.data(), (n - first) * item_size);
    }

    void Drop(size_t n)
    {
        // Needs n <= count; every caller passes at most count.
        head = (head + n) % capacity;
        count -= n;
    }

    void WakeWriters()
    {
        if (writers_waiting > 0)
            writable.notify_all();
    }

    template <typename Ready>
    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& condition, int& waiting, int timeout_ms,
                   Ready ready)
    {
        ++waiting;
        // A negative timeout waits not at all. The predicate is checked first, so a ready queue
        // never blocks, and after a timeout the caller works with whatever state it finds.
        condition.wait_for(lock, std::chrono::milliseconds(std::max(timeout_ms, 0)), ready);
        --waiting;
    }

    // Called under the lock. When a run of the callback is due, marks it as
    // handed over and returns what hands it to the executor; the caller does
    // that after releasing the lock, as the executor may take locks of its own.
    std::function<void()> DueRun()
    {
        if (callback_id == 0 || run_handed_over || count < threshold)
            return {};
        run_handed_over = true;
        std::function<void()> task = [weak = weak_from_this(), id = callback_id] { RunCallback(weak, id); };
        return [hand_over = executor, task = std::move(task)] { hand_over(task); };
    }

    static void RunCallback(const std::weak_ptr<State>& weak, int id)
    {
        const std::shared_ptr<State> state = weak.lock();
        if (!state)
            return;
        // An executor that runs a task at once hands the next run over from
        // inside this one. Nesting those runs would deepen the stack for as
        // long as items keep coming, so such a run becomes another turn of
        // the loop below instead.
        thread_local const State* running = nullptr;
        // running is per thread. A nested run for the same state only asks the outer loop for one
        // more turn and returns.
        if (running == state.get()) {
            std::lock_guard lock(state->mutex);
            state->run_again = true;
            return;
        }
        struct Running {
            const State* outer;
            explicit Running(const State* now) : outer(running) { running = now; }
            ~Running() { running = outer; }
        } mark(state.get());
        for (;;) {
            std::function<void()> run;
            {
                std::lock_guard lock(state->mutex);
                if (state->callback_id != id)
                    return;
                // The callback is copied, then called outside the lock, so it may call Write or
                // Read on this queue without deadlocking.
                run = state->callback;
            }
            run();
            std::function<void()> next;
            {
                std::lock_guard lock(state->mutex);
                if (state->callback_id != id)
                    return;
                // Cleared before DueRun so that the next run can be handed over if enough items
                // still wait.
                state->run_handed_over = false;
                state->run_again = false;
                next = state->DueRun();
            }
            if (next)
                next();
            std::lock_guard lock(state->mutex);
            // run_again is set only when the executor ran the next task inline on this thread;
            // otherwise that task runs on its own.
            if (!state->run_again || state->callback_id != id)
                return;
        }
    }
};

ThreadSafeQueue::ThreadSafeQueue(size_t item_size, size_t capacity, QueueWhenFull when_full)
    : state_(std::make_shared<State>(item_size, when_full))
{
    // Throws on a zero size, a zero capacity, or a capacity whose byte size overflows.
    if (item_size == 0 || capacity == 0 || !state_->FitsInMemory(capacity))
        throw std::invalid_argument("thread-safe queue needs a non-zero item size and capacity");
    state_->buffer.resize(capacity * item_size);
    state_->capacity = capacity;
}

ThreadSafeQueue::~ThreadSafeQueue() = default;

size_t ThreadSafeQueue::ItemSize() const
{
    return state_->item_size;
}

size_t ThreadSafeQueue::Capacity() const
{
    std::lock_guard lock(state_->mutex);
    return state_->capacity;
}

bool ThreadSafeQueue::SetCapacity(size_t capacity)
{
    State& s = *state_;
    if (capacity == 0 || !s.FitsInMemory(capacity))
        return false;
    // Allocated outside the lock so that the other thread is not held up.
    std::vector<std::byte> buffer(capacity * s.item_size);
    std::lock_guard lock(s.mutex);
    // Shrinking below the items now stored is refused, and the queue is left unchanged.
    if (capacity < s.count)
        return false;
    // The items are laid out from index 0 in the new buffer, so head restarts at 0.
    s.CopyOut(buffer.data(), s.count);
    s.buffer.swap(buffer);
    s.capacity = capacity;
    s.head = 0;
    s.WakeWriters();
    return true;
}

size_t ThreadSafeQueue::ItemsInQueue() const
{
    std::lock_guard lock(state_->mutex);
    return state_->count;
}

size_t ThreadSafeQueue::FreeSpace() const
{
    std::lock_guard lock(state_->mutex);
    return state_->capacity - state_->count;
}

size_t ThreadSafeQueue::Write(const void* items, size_t count, int timeout_ms)
{
    if (count == 0)
        return 0;
    State& s = *state_;
    auto bytes = static_cast<const std::byte*>(items);
    std::function<void()> due_run;
    {
        std::unique_lock lock(s.mutex);
        // Waits until the whole batch fits or the timeout passes; either way the code below
        // handles what is free at that point.
        s.WaitUntil(lock, s.writable, s.writers_waiting, timeout_ms,
                    [&s, count] { return count <= s.capacity - s.count; });
        const size_t free = s.capacity - s.count;
        // Keeps the newest items. With capacity 4 and count 6, the first 2 incoming items are
        // skipped, then the oldest stored items are dropped to make room.
        if (s.when_full == QueueWhenFull::discard_oldest) {
            if (count > s.capacity) {
                bytes += (count - s.capacity) * s.item_size;
                count = s.capacity;
            }
            if (count > free)
                s.Drop(count - free);
        } else {
            // Otherwise only what fits is written; the returned count may be 0.
            count = std::min(count, free);
        }
        s.CopyIn(bytes, count);
        if (s.readers_waiting > 0)
            s.readable.notify_all();
        // Decided under the lock but handed to the executor after releasing it.
        due_run = s.DueRun();
    }
    if (due_run)
        due_run();
    return count;
}

size_t ThreadSafeQueue::Read(void* items, size_t max_count, int timeout_ms)
{
    if (max_count == 0)
        return 0;
    State& s = *state_;
    std::unique_lock lock(s.mutex);
    s.WaitUntil(lock, s.readable, s.readers_waiting, timeout_ms, [&s] { return s.count > 0; });
    // Returns 0 when the timeout passed with the queue still empty.
    const size_t taken = std::min(max_count, s.count);
    s.CopyOut(static_cast<std::byte*>(items), taken);
    s.Drop(taken);
    s.WakeWriters();
    return taken;
}

void ThreadSafeQueue::Flush()
{
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    s.Drop(s.count);
    s.WakeWriters();
}

int ThreadSafeQueue::InstallItemsCallback(size_t threshold, std::function<void()> callback, Executor executor)
{
    if (!callback || !executor)
        return 0;
    State& s = *state_;
    std::function<void()> due_run;
    int id = 0;
    {
        std::lock_guard lock(s.mutex);
        id = ++s.last_callback_id;
        s.callback_id = id;
        // A threshold of 0 becomes 1, so the callback is never due on an empty queue.
        s.threshold = std::max<size_t>(threshold, 1);
        s.callback = std::move(callback);
        s.executor = std::move(executor);
        // Reset so the new callback can be handed over even while a run of the old one is pending.
        s.run_handed_over = false;
        // Items already waiting make the callback due at once.
        due_run = s.DueRun();
    }
    if (due_run)
        due_run();
    return id;
}

void ThreadSafeQueue::RemoveItemsCallback(int id)
{
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    // Id 0 or a stale id does nothing, so removing an old callback cannot remove a newer one.
    if (id == 0 || s.callback_id != id)
        return;
    // A run that has not yet reached its id check ends without calling the callback.
    s.callback_id = 0;
    s.callback = nullptr;
    s.executor = nullptr;
}
