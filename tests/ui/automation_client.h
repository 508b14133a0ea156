#pragma once
// A test's end of the automation socket: one command line out, one reply line back.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

class AutomationClient {
public:
    // Connects, retrying until the program listens (up to about thirty seconds).
    explicit AutomationClient(const std::string& path)
    {
        for (int attempt = 0; attempt < 3000 && fd_ < 0; ++attempt) {
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
            if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                fd_ = fd;
            } else {
                close(fd);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
    }
    ~AutomationClient() { disconnect(); }

    bool connected() const { return fd_ >= 0; }
    void disconnect()
    {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
    }
    void sendRaw(const std::string& text) { (void)!write(fd_, text.data(), text.size()); }

    // Sends the line and returns the reply line without its newline ("" when the connection ended).
    std::string ask(const std::string& line)
    {
        sendRaw(line + "\n");
        std::string reply;
        char c;
        while (read(fd_, &c, 1) == 1 && c != '\n')
            reply += c;
        return reply;
    }

private:
    int fd_ = -1;
};
