#pragma once
// The setup dialog (SETUP_PAN): where the user edits the configuration set in
// use, switches, creates and deletes sets and marks the start-up set.
#include <string>

// Binds the dialog's callbacks by their resource names.
void SetupBindCallbacks();
// Once at start-up, after the panel is loaded: the initial load of the sets.
void SetupInitializePanel();
// Shows the dialog as a modal popup (the caller reloads the set first when
// the dialog should open with the stored values).
void DisplaySetupPanel();
// Shows, hides and labels the adapter controls for the selected hardware kind.
void SetupSetHardwareControlls();

// The directory that the file dialog of the DAQ file name opens in: that of
// the present name, else the program's own.
std::string DaqFileDialogDirectory(const std::string& daqFilename, const std::string& programDirectory);

int SetupOkCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int SetupCancelCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ConfigSetCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int NewConfigCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int DeleteConfigCalllback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int SetDefaultConfig(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int CheckDongleIdCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int CanHardware_CB(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int TxMsgIdCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int RxMsgIdCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int TxIdCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int RxIdCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int SetupFilenameCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
