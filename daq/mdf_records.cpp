/*
 * Resets the buffer before writing, so records a failed write loses are dropped.
 */
#include "daq/mdf_records.h"

MdfRecordBuffer::MdfRecordBuffer(size_t capacity) : storage_(capacity), capacity_(capacity)
{}

bool MdfRecordBuffer::flush()
{
    const size_t size = used_;
    used_ = 0;
    return size == 0 || write_(storage_.data(), size);
}
