#pragma once
// The run-time's debug output: diagnostics of the loader, the dispatcher and
// acquisition. Goes to standard error unless a sink is installed (tests use one).
#include <atomic>
#include <functional>
#include <string>

// What the debug output carries, from "Debug=": a bit mask read by every thread.
extern std::atomic<int> iDebugLevel;
constexpr int kDebugAcquisition = 0x08;  // acquisition information, queue growth
constexpr int kDebugMdfErrors = 0x10;    // MDF errors
constexpr int kDebugFrames = 0x20;       // unrecognised frames and bus states
constexpr int kDebugFile = 128;          // from this value on: "debug.txt"

void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces where debug text goes; an empty function restores standard error.
void SetDebugOutputSink(std::function<void(const std::string&)> sink);
