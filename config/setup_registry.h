#pragma once
// The configuration sets of "DEDID.ini" (in the working directory) and the
// getters and setters through which the rest of the program reads the
// current values: the setup dialog's controls. Loads, saves and set changes
// run on the user-interface thread; the getters may be called from any
// thread.
#include <cstdint>
#include <string>

// The initial load at start-up: the set list, the start-up set, then a load.
void SetupReadConfigSets();
// Loads the current set from the file into the dialog.
void SetupLoadRegistryData();
// Saves the current set: 1 saved, 0 refused (duplicate identifiers,
// autologging without a file name, a file that cannot be read or written;
// each with its message box, and the file then stays as it was).
int SetupSaveRegistryData();
// Makes set n current and loads it; 0 when n is not a set (nothing changes).
int SetupSetConfigSet(int n);

int SetupGetNumberOfConfig();
const char* SetupGetConfigName();
// -1 when "Check CAN dongle ID" is off, else the adapter device number.
int SetupGetDeviceID();
std::string SetupGetCanHardware();  // "pcan_usb", "pcan_pci" or "none"
std::string SetupGetNetName();
int SetupGetTxAfterRx();
int16_t SetupGetBaudrate();
int SetupSetBaudrate(int16_t code);
// 0 when index is not a message; else stores its identifier and returns 1.
int SetupGetRxMessageId(unsigned index, unsigned* id);
int SetupGetTxMessageId(unsigned index, unsigned* id);
// Replace a message's identifier, show it, and save: the save's result.
int SetupSetRxMessageId(int index, int id);
int SetupSetTxMessageId(int index, int id);
int16_t SetupGetDaqDataformat();
// 0 when the DAQ file name is empty, else 1 with the name in *name.
int SetupGetDaqFilename(std::string* name);
// The size limit of acquisition files in bytes.
int64_t SetupGetMaxDaqFilesize();
int SetupGetAutoLogging();
