/*
 * Queues frames from callers and sends them from one worker thread, grouping adjacent frames of
 * the same port into one send call. enqueue appends under mutex_ and starts the worker on first
 * use. run swaps the whole queue out, sends it outside the lock and repeats. The destructor sets
 * stopping_ and joins, and the worker returns only once the queue is empty.
 */
#include "platform/pcan/send_thread.h"

namespace pcan {

SendThread::~SendThread()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable())
        thread_.join();
}

bool SendThread::enqueue(const std::shared_ptr<BusPort>& port, const vbus::Frame& frame)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The limit counts only frames the worker has not yet taken; a full queue refuses without
        // starting anything.
        if (pending_.size() >= kMaxPendingFrames)
            return false;
        // The thread is created under mutex_, so two first callers cannot start it twice.
        if (!thread_.joinable())
            thread_ = std::thread([this] { run(); });
        pending_.push_back({port, frame});
    }
    wake_.notify_one();
    return true;
}

void SendThread::run()
{
    std::vector<Outgoing> sending;
    std::vector<vbus::Frame> run_of_frames;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
            // When stopping with frames still queued, the loop keeps sending; it returns only when
            // the queue is empty and stopping_ is set.
            if (pending_.empty())
                return;  // stopping, and everything is sent
            // swap hands the batch over and leaves pending_ with the emptied vector, so both keep
            // their capacity.
            sending.swap(pending_);
        }
        // Consecutive frames of one port go out together, in order.
        for (size_t first = 0; first < sending.size();) {
            size_t end = first;
            run_of_frames.clear();
            while (end < sending.size() && sending[end].port == sending[first].port)
                run_of_frames.push_back(sending[end++].frame);
            // Frames of one port that are not adjacent go out in separate calls, but queue order
            // is kept throughout.
            sending[first].port->send(run_of_frames.data(), run_of_frames.size());
            first = end;
        }
        sending.clear();
    }
}

}  // namespace pcan
