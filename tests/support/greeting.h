#pragma once
// Waits until a device on the bus greets (0x89 A5 A5 A5), so that a test or
// benchmark never sends requests before the simulator listens.
#include "platform/pcan/virtual_bus.h"

bool WaitForGreeting(vbus::Endpoint& listener, int timeout_ms = 5000);
