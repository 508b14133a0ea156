#pragma once
// Finding the one adapter that the configuration set asks for.
#include "platform/pcan/pcan.h"

// Sets hw_handle to the adapter of the configured kind and number, writing
// an info line for every adapter found; a message box and 0 when there is
// none or more than one. "none" selects no adapter (hw_handle 0) and returns
// 1; so does a found adapter. An unknown kind returns 0 without a word.
bool SelectAdapter();
