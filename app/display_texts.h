#pragma once
// Texts of the main panel's periodic display: the acquisition status line
// with its size formats.
#include <cstdint>
#include <string>

// "123 Bytes", "100.00 kB", "100 kB", "1.50 MB" or "100 MB".
std::string DaqSizeText(int64_t bytes);
// "DAQ-time: hh:mm:ss.mmm   DAQ-file size: <size>".
std::string DaqStatusText(uint32_t elapsedMs, int64_t bytes);
