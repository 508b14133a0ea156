#pragma once
// A value of a record that two threads share: the receive dispatcher writes
// it and the user-interface thread reads it, or the other way round. Every
// store releases and every load acquires, so a thread that sees a value also
// sees everything the writing thread stored before it. Copying a record
// copies the current values, so records holding shared values stay copyable.
#include <atomic>

template <typename T>
class SharedValue {
public:
    static_assert(std::atomic<T>::is_always_lock_free, "a shared value must fit one atomic word");

    SharedValue() noexcept = default;
    SharedValue(T value) noexcept : value_(value) {}
    SharedValue(const SharedValue& other) noexcept : value_(other.load()) {}
    SharedValue& operator=(const SharedValue& other) noexcept
    {
        store(other.load());
        return *this;
    }
    SharedValue& operator=(T value) noexcept
    {
        store(value);
        return *this;
    }

    operator T() const noexcept { return load(); }
    T load() const noexcept { return value_.load(std::memory_order_acquire); }
    void store(T value) noexcept { value_.store(value, std::memory_order_release); }

    // Adds in one step, so that no concurrent store is lost in between.
    T fetch_add(T step) noexcept { return value_.fetch_add(step, std::memory_order_acq_rel); }

    // Stores desired when the value is expected; otherwise expected receives the value.
    bool compare_exchange(T& expected, T desired) noexcept
    {
        return value_.compare_exchange_strong(expected, desired, std::memory_order_acq_rel, std::memory_order_acquire);
    }

private:
    std::atomic<T> value_{};
};
