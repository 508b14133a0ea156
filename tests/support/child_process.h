#pragma once
// Runs a program of the build as a child with pipes to its standard input and
// output, for tests that need a second process.
#include <csignal>
#include <string>
#include <vector>

class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next line of its output without the line feed; empty at its end or after 10 s.
    std::string readLine();
    // Everything it still writes, up to its end or 30 s.
    std::string readAll();
    // Closes its standard input.
    void closeInput();
    void kill() { signal(SIGKILL); }
    // Sends a signal, unless the child has already been waited for.
    void signal(int number);
    // Its exit status (128 + signal when killed); waits at most 30 s, then kills it.
    int wait();

private:
    int pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    bool waited_ = false;
    int status_ = -1;
};

// Runs a program to its end; its exit status, with its output and error output in output.
int runProgram(const std::vector<std::string>& argv, std::string* output = nullptr);
