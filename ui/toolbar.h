#pragma once
// The acquisition toolbar of the main panel: "Start data acquisition" and
// "Stop data acquisition", both calling StartStopAcquisitionCallback (bound
// by acquisition control) with callback data 1 and 2.

// The toolbar made by InstallToolBar (0: none). User-interface thread only.
extern int gToolbar;

// Creates the toolbar on the panel at its top, adds the two buttons, dims
// both and shows it. Returns the toolbar, or 0 after appending " Toolbar
// Error\n" to the system-information panel's text.
int InstallToolBar(int panel);

// 0 or less: idle (Start enabled, Stop dimmed); 1: running (Start dimmed,
// Stop enabled); 2 or more: both dimmed.
void ToolbarDimmStartDaq(int state);
