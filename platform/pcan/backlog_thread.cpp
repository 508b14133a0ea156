#include "platform/pcan/backlog_thread.h"

#include <algorithm>
#include <chrono>

namespace pcan {

void BacklogThread::add(const std::shared_ptr<Client>& client, const std::shared_ptr<Connection>& connection)
{
    if (connection->retrying.exchange(true))
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        added_.push_back({client, connection});
        if (!thread_.joinable())
            thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
    }
    wake_.notify_one();
}

bool BacklogThread::retry(const Waiting& waiting)
{
    Connection& connection = *waiting.connection;
    vbus::SendReport report = connection.port->flush();
    if (!report.waiting) {
        // A writer that finds frames waiting from now on hands them over anew;
        // what it left before that is caught by a last look.
        connection.retrying.store(false);
        const vbus::SendReport last = connection.port->flush();
        report.add(last);
        report.waiting = last.waiting && !connection.retrying.exchange(true);
    }
    if (report.gone)
        connection.adapterGone();
    waiting.client->reportTransmitLoss(connection, report, false);
    return report.waiting;
}

void BacklogThread::run(std::stop_token stop)
{
    std::vector<Waiting> waiting;
    auto pause = std::chrono::microseconds(20);
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (waiting.empty())
                wake_.wait(lock, stop, [this] { return !added_.empty(); });
            waiting.insert(waiting.end(), added_.begin(), added_.end());
            added_.clear();
        }
        if (waiting.empty())
            return;  // stopping, and nothing waits
        std::erase_if(waiting, [this](const Waiting& w) { return !retry(w); });
        if (waiting.empty()) {
            pause = std::chrono::microseconds(20);
            continue;
        }
        // The receivers are still full: look again soon, then less often.
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(1000));
    }
}

}  // namespace pcan
