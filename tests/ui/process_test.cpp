// Running programs without a shell and the per-user instance lock.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/ui/backend.h"
#include "platform/ui/headless.h"
#include "platform/ui/process.h"
#include "platform/ui/uirt.h"

namespace {

TEST(RunProgram, ArgumentsArriveWholeAndTheExitStatusComesBack)
{
    // The run-time is installed headless, with no panels.
    UseHeadlessUserInterface({});
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("uirt run " + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // The file name holds a single quote, double quotes, $HOME and a semicolon, each of which a
    // shell would treat specially.
    const std::string file = (folder / "it's \"quoted\" $HOME;.txt").string();
    // The script writes its first argument into the file that argument names and exits with 3; the
    // second "sh" becomes $0, so file is $1.
    EXPECT_EQ(RunProgramAndWait({"sh", "-c", "printf '%s' \"$1\" > \"$1\"; exit 3", "sh", file}), 3);
    std::ifstream written(file);
    std::string content;
    std::getline(written, content);
    // Content equal to the name shows that the argument arrived whole.
    EXPECT_EQ(content, file);
    // Death by signal 9 is reported as 128 + 9 = 137.
    EXPECT_EQ(RunProgramAndWait({"sh", "-c", "kill -9 $$"}), 128 + 9);
    EXPECT_EQ(RunProgramAndWait({"/no/such/program"}), kUiFailed);
    std::filesystem::remove_all(folder);
    UninstallUserInterface();
}

// Runs the instance check in a fresh child (the lock is per process) and
// returns what it saw; with hold the child keeps running until killed.
pid_t CheckInChild(const std::string& runtimeDir, int pipeFd, bool crash)
{
    const pid_t child = fork();
    if (child == 0) {
        // The variable is set only in the child and points its instance check at the test's
        // folder.
        setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
        int another = -1;
        CheckForDuplicateAppInstance(&another);
        // another, 0 or 1, is sent as the digit '0' or '1'.
        const char answer = static_cast<char>('0' + another);
        (void)!write(pipeFd, &answer, 1);
        if (crash)
            abort();
        // A child that is not crashing waits here, keeping its instance, until it is killed.
        pause();
        _exit(0);
    }
    return child;
}

TEST(DuplicateInstance, ASecondInstanceSeesTheFirstButNotACrashedOne)
{
    const std::string runtimeDir =
        (std::filesystem::temp_directory_path() / ("uirt lock " + std::to_string(getpid()))).string();
    std::filesystem::create_directories(runtimeDir);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    char answer = 0;
    const pid_t crashed = CheckInChild(runtimeDir, fds[1], true);
    ASSERT_EQ(read(fds[0], &answer, 1), 1);
    EXPECT_EQ(answer, '0');
    // The crashed child is reaped first, so it is gone before the next check.
    waitpid(crashed, nullptr, 0);

    const pid_t first = CheckInChild(runtimeDir, fds[1], false);
    ASSERT_EQ(read(fds[0], &answer, 1), 1);
    EXPECT_EQ(answer, '0');  // the crashed one left no lock behind
    const pid_t second = CheckInChild(runtimeDir, fds[1], false);
    ASSERT_EQ(read(fds[0], &answer, 1), 1);
    // While the first child lives, the second one sees it.
    EXPECT_EQ(answer, '1');
    kill(first, SIGKILL);
    kill(second, SIGKILL);
    waitpid(first, nullptr, 0);
    waitpid(second, nullptr, 0);
    close(fds[0]);
    close(fds[1]);
    std::filesystem::remove_all(runtimeDir);
}

}  // namespace
