#pragma once
// The run-time's debug output: diagnostics of the loader, the dispatcher and
// acquisition. Goes to standard error unless a sink is installed (tests use one).
#include <functional>
#include <string>

void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces where debug text goes; an empty function restores standard error.
void SetDebugOutputSink(std::function<void(const std::string&)> sink);
