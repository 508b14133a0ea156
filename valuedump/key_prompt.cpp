#include "valuedump/key_prompt.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

constexpr int kKeyPollMs = 200;

// Waits until a key arrives or input ends.
void ReadOneKey()
{
    for (;;) {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready = poll(&input, 1, kKeyPollMs);
        if (ready < 0 && errno != EINTR) {
            return;
        }
        if (ready > 0) {
            char key;
            (void)!read(STDIN_FILENO, &key, 1);
            return;
        }
    }
}

}  // namespace

void WaitForKeyWhenInteractive()
{
    if (!isatty(STDIN_FILENO)) {
        return;
    }
    std::printf("\n\n\nPress any key to continue...\n");
    std::fflush(stdout);

    termios saved{};
    const bool have_mode = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (have_mode) {
        // Single keys without Enter and without echo. Ctrl-C is read as a key
        // too, instead of ending the program with the terminal left like this.
        termios raw = saved;
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    ReadOneKey();
    if (have_mode) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    }
}
