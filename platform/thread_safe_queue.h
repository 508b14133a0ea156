#pragma once
// A queue of fixed-size items between one writer thread and one reader
// thread. Items are copied in blocks into a ring buffer; nothing is allocated
// per item. The queue can be enlarged while items wait in it, and it can run
// a callback, on a thread of the owner's choice, once enough items wait.
#include <cstddef>
#include <functional>
#include <memory>

// What a write does when the queue stays full for the whole time-out.
enum class QueueWhenFull {
    write_what_fits = 0,  // the write stores as many items as fit and reports that count
    discard_oldest = 4,   // just as many of the oldest items are dropped as the write needs
};

class ThreadSafeQueue {
public:
    // Hands a task to the thread that must run it (for example the
    // user-interface thread); the task must be run exactly once.
    using Executor = std::function<void(std::function<void()>)>;

    // item_size and capacity must not be 0.
    ThreadSafeQueue(size_t item_size, size_t capacity, QueueWhenFull when_full);
    ~ThreadSafeQueue();
    ThreadSafeQueue(const ThreadSafeQueue&) = delete;
    ThreadSafeQueue& operator=(const ThreadSafeQueue&) = delete;

    size_t ItemSize() const;
    size_t Capacity() const;
    // Changes the capacity keeping the waiting items in order; refuses (false)
    // a capacity of 0 or below the number of waiting items.
    bool SetCapacity(size_t capacity);
    size_t ItemsInQueue() const;
    size_t FreeSpace() const;

    // Writes count items, waiting up to timeout_ms for room; returns the
    // number of the given items stored (with discard_oldest: all of them, or
    // the newest Capacity() ones when more were given).
    size_t Write(const void* items, size_t count, int timeout_ms);
    // Takes up to max_count of the waiting items, oldest first, and returns
    // the number taken. Waits up to timeout_ms only while the queue is empty:
    // a reader that held out for more could stall a writer waiting for room.
    size_t Read(void* items, size_t max_count, int timeout_ms);
    // Drops every waiting item.
    void Flush();

    // Installs the callback, replacing any earlier one, and returns its
    // identifier. Whenever at least `threshold` items wait, one run of the
    // callback is handed to `executor`; no second run is handed over until
    // that one has run. The callback is expected to read the items.
    // Returns 0 and installs nothing when callback or executor is empty.
    int InstallItemsCallback(size_t threshold, std::function<void()> callback, Executor executor);
    // Removes the callback if `id` is still installed; a run already handed to
    // the executor then does nothing.
    void RemoveItemsCallback(int id);

private:
    struct State;
    // Shared with tasks handed to an executor, which may outlive the queue.
    std::shared_ptr<State> state_;
};
