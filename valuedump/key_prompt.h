#pragma once
// The prompt that keeps a failed run's console window open.

// When standard input is a terminal: prints "Press any key to continue..."
// and waits for one key. Otherwise returns at once, so that a run from a
// script or another program never hangs.
void WaitForKeyWhenInteractive();
