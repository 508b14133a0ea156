#pragma once
// The device scan: the client hears every identifier; each greeting is
// reported and its two identifiers become the current values of the
// configuration set, so that the next set-up talks to that device.

// The scan timer's tick callback on the system-information panel.
int ScanTarvoDevice(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
