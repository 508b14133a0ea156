#pragma once
// A value with its own lock, shared between threads. Get and Set copy the
// value while holding the lock and hold it for nothing else.
#include <mutex>

template <typename T>
class ThreadSafeVar {
public:
    T Get() const
    {
        std::lock_guard lock(mutex_);
        return value_;
    }

    void Set(const T& value)
    {
        std::lock_guard lock(mutex_);
        value_ = value;
    }

private:
    mutable std::mutex mutex_;
    T value_{};
};
