#pragma once
// Copies a parameter value into a caller's buffer, or nothing when the
// buffer is too small for it.
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/pcan/pcan.h"

namespace pcan {

template <typename Value>
uint32_t putValue(void* buffer, uint16_t size, Value value)
{
    if (size < sizeof(Value))
        return CAN_ERR_BUFFERSIZE;
    std::memcpy(buffer, &value, sizeof(Value));
    return CAN_ERR_OK;
}

// A text in a field of field_size bytes, zero-padded; the text is shorter.
inline uint32_t putText(void* buffer, uint16_t size, const std::string& text, size_t field_size)
{
    if (size < field_size)
        return CAN_ERR_BUFFERSIZE;
    std::memset(buffer, 0, field_size);
    std::memcpy(buffer, text.data(), std::min(text.size(), field_size - 1));
    return CAN_ERR_OK;
}

}  // namespace pcan
