#pragma once
// Writing every byte through a call that may write fewer than asked, as
// write(2) and pwrite(2) do.
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

// Calls writeSome(data, size, written) (written: bytes already written) until
// every byte is written. False when a call fails other than by an interrupt,
// or writes nothing, so that a full disk never makes it loop.
template <typename WriteSome>
bool WriteFully(const uint8_t* data, size_t size, WriteSome writeSome)
{
    size_t written = 0;
    while (written < size) {
        const ssize_t done = writeSome(data + written, size - written, written);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        written += static_cast<size_t>(done);
    }
    return true;
}
