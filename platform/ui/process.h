#pragma once
// Running other programs, the per-user instance lock and termination
// signals, with the window kept alive meanwhile.
#include <functional>
#include <string>
#include <vector>

// Runs a program from an argument vector (argv[0] searched in PATH, no
// shell: blanks and quotes in arguments arrive as they are) and returns its
// exit status when it ends, 128 + the signal when a signal ended it, or a
// negative UiError when it could not be started. Events keep being handled
// while it runs.
int RunProgramAndWait(const std::vector<std::string>& argv);

// Whether another instance of this program runs for the same user: a lock
// on a file in $XDG_RUNTIME_DIR (or the temporary folder) that this process
// holds from the first call until it ends. A crashed instance holds nothing.
// Returns 0 with *anotherInstance set, or a negative UiError.
int CheckForDuplicateAppInstance(int* anotherInstance);

// SIGINT and SIGTERM call onSignal on the user-interface thread (the program
// routes them to its Exit path); without this the process ends as usual.
int HandleTerminationSignals(std::function<void()> onSignal);
