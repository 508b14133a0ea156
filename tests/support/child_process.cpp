/*
 * Starts a program with posix_spawn, with its standard input fed from one pipe and both its
 * standard output and standard error sent into a second pipe, and keeps the parent's ends of those
 * pipes. The read methods poll the output end in 100 ms steps until their deadline, so a silent
 * child cannot block a test forever. wait polls waitpid without blocking and kills the child once
 * its deadline passes. The destructor kills and reaps a child that has not been waited for, then
 * closes both pipe ends. runProgram chains these steps: close input, drain output, wait.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

extern char** environ;

ChildProcess::ChildProcess(const std::vector<std::string>& argv)
{
    int to_child[2], from_child[2];
    // Both pipes are close-on-exec, so after exec the child keeps only the copies placed on 0, 1
    // and 2; dup2 clears the flag on those copies.
    if (::pipe2(to_child, O_CLOEXEC) != 0)
        return;
    // If this fails, the first pair is closed and the object stays at pid_ -1 with no descriptors,
    // so wait returns -1.
    if (::pipe2(from_child, O_CLOEXEC) != 0) {
        ::close(to_child[0]);
        ::close(to_child[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
    // Standard output and standard error share one pipe, so their text arrives interleaved in the
    // order the child wrote it.
    posix_spawn_file_actions_adddup2(&actions, from_child[1], 2);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // args[0] is taken as a path with no PATH search. On failure pid_ becomes -1, but the pipe
    // ends are still kept; every write end is then closed, so reads see end of file at once.
    if (::posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0)
        pid_ = -1;
    // The parent closes the child's ends. Otherwise the output pipe would never reach end of file
    // when the child exits, and closeInput could not give the child end of file.
    posix_spawn_file_actions_destroy(&actions);
    ::close(to_child[0]);
    ::close(from_child[1]);
    in_ = to_child[1];
    out_ = from_child[0];
}

ChildProcess::~ChildProcess()
{
    // Kill then wait reaps a child that is still running, so none outlives the test.
    if (pid_ > 0 && !waited_) {
        kill();
        wait();
    }
    closeInput();
    if (out_ >= 0)
        ::close(out_);
}

// Reads one byte at a time so nothing after the line feed leaves the pipe; that text stays for the
// next readLine or readAll. If "ab" arrives with no line feed and the child stays silent, "ab" is
// returned after 10 s.
std::string ChildProcess::readLine()
{
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    char c = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd wait_for{out_, POLLIN, 0};
        // A poll that times out or fails is retried until the deadline.
        if (::poll(&wait_for, 1, 100) <= 0)
            continue;
        // End of file, a read error or the line feed ends the line. The line feed is not stored.
        if (::read(out_, &c, 1) != 1 || c == '\n')
            break;
        line += c;
    }
    return line;
}

std::string ChildProcess::readAll()
{
    std::string all;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    char buffer[4096];
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd wait_for{out_, POLLIN, 0};
        if (::poll(&wait_for, 1, 100) <= 0)
            continue;
        // When the child closes its output, poll reports it readable and read returns 0, which
        // ends the loop before the deadline.
        const ssize_t n = ::read(out_, buffer, sizeof(buffer));
        if (n <= 0)
            break;
        all.append(buffer, static_cast<size_t>(n));
    }
    return all;
}

void ChildProcess::closeInput()
{
    if (in_ >= 0)
        ::close(in_);
    // Setting -1 makes repeated calls, including the destructor's, do nothing.
    in_ = -1;
}

void ChildProcess::signal(int number)
{
    if (pid_ > 0 && !waited_)
        ::kill(pid_, number);
}

int ChildProcess::wait()
{
    if (pid_ <= 0)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    // Polls with WNOHANG every 5 ms and retries after EINTR. After 30 s it sends SIGKILL on each
    // round until the child is reaped.
    while (!waited_) {
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            waited_ = true;
            // For example, exit(3) gives 3 and death by SIGKILL (9) gives 137.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        } else if (done < 0 && errno != EINTR) {
            waited_ = true;  // no such child to wait for: nothing will ever change
        } else if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return status_;
}

int runProgram(const std::vector<std::string>& argv, std::string* output)
{
    ChildProcess child(argv);
    // Input is closed first so a child reading its standard input sees end of file. Output is
    // drained before wait so a child blocked on a full pipe can finish.
    child.closeInput();
    const std::string all = child.readAll();
    if (output)
        *output = all;
    return child.wait();
}
