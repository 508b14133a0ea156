#pragma once
// The setup dialog's controls hold the current values of the set in use:
// these move a whole SetupValues record into them and read it back.
#include "config/setup_values.h"

// Fills the rings (identifiers, bit rates, file formats) and every value control.
void ShowSetupValues(const SetupValues& values);
// The values as the controls hold them now, edits included.
SetupValues ReadSetupControls();
