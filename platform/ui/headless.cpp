/*
 * Runs the user interface without any window system. It keeps the event loop, posted work, timers,
 * descriptor watches and a clipboard, but shows nothing. Its loop handles ready descriptors,
 * posted work and due timers, and drops dirty controls. It then sleeps in poll until the next
 * timer, a watched descriptor, or an eventfd written by wake, and popups get fixed answers.
 */
#include "platform/ui/headless.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cmath>
#include <mutex>
#include <optional>

#include "platform/ui/runtime_core.h"

namespace {

class HeadlessBackend : public UiBackend {
public:
    // The eventfd is a counter: wake adds 1 and makes it readable to poll, and pollDescriptors
    // reads it back to zero.
    HeadlessBackend() : wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~HeadlessBackend() override { close(wakeFd_); }

    // Nested runs each push a frame, and quitLoop sets only the innermost one. Each pass handles
    // events, then waits until the next timer, or for 1 s when no timer is running.
    int runLoop() override
    {
        frames_.push_back(std::nullopt);
        const size_t depth = frames_.size();
        while (!frames_[depth - 1]) {
            processEvents();
            if (frames_[depth - 1])
                break;
            const std::optional<double> next = uirt::SecondsToNextTimer();
            waitForEvents(next ? *next : 1.0);
        }
        const int code = *frames_.back();
        frames_.pop_back();
        return code;
    }

    void quitLoop(int code) override
    {
        if (!frames_.empty())
            frames_.back() = code;
    }

    // Order of one pass: ready descriptors, posted work, due timers, then the dirty list is
    // drained.
    void processEvents() override
    {
        pollDescriptors(0);
        uirt::RunPostedWork();
        uirt::RunDueTimers();
        uirt::TakeDirtyControls();  // no widgets to refresh
    }

    void waitForEvents(double maxSeconds) override
    {
        const std::optional<double> next = uirt::SecondsToNextTimer();
        if (next && *next < maxSeconds)
            maxSeconds = *next;
        // Rounding up makes a wait under a millisecond, such as 0.0004 s, a 1 ms poll instead of
        // 0, which would spin. A time of 0 gives a poll that does not block.
        pollDescriptors(static_cast<int>(std::ceil(maxSeconds * 1000)));
    }

    void wake() override
    {
        const uint64_t one = 1;
        (void)!write(wakeFd_, &one, sizeof one);
    }

    void refreshNeeded() override {}
    void panelLoaded(int) override {}
    void panelDiscarded(int) override {}
    void panelShown(int, bool, bool) override {}
    void tabPagesChanged(int, int) override {}
    void menuChanged(int) override {}
    void toolbarChanged(int) override {}

    int showMessage(const std::string&, const std::string&) override { return 0; }
    // With no one to answer, a prompt counts as canceled, while a message and a file selection
    // return 0.
    int showPrompt(const std::string&, const std::string&, std::string*, int) override { return kUiCanceled; }
    int showFileSelect(const std::string&, const std::string&, const std::string&, FileSelectMode, bool, bool,
                       std::string*) override
    {
        return 0;
    }

    void setClipboard(const std::string& text) override
    {
        std::lock_guard lock(mutex_);
        clipboard_ = text;
    }
    std::string clipboard() override
    {
        std::lock_guard lock(mutex_);
        return clipboard_;
    }
    void setCursor(MouseCursor) override {}
    void watchDescriptor(int fd, std::function<void()> onReadable) override
    {
        watched_.push_back({fd, std::move(onReadable)});
    }
    void unwatchDescriptor(int fd) override
    {
        std::erase_if(watched_, [fd](const auto& watch) { return watch.first == fd; });
    }

private:
    // Waits up to timeoutMs for the wake descriptor or a watched one, then
    // calls the watchers of those that are readable.
    void pollDescriptors(int timeoutMs)
    {
        std::vector<pollfd> fds{{wakeFd_, POLLIN, 0}};
        for (const auto& [fd, handler] : watched_)
            fds.push_back({fd, POLLIN, 0});
        // A timeout or a poll error returns without running any handler.
        if (poll(fds.data(), fds.size(), timeoutMs) <= 0)
            return;
        if (fds[0].revents & POLLIN) {
            uint64_t count = 0;
            (void)!read(wakeFd_, &count, sizeof count);
        }
        // A handler may add or remove watches: each readable descriptor is
        // looked up again before its handler runs.
        for (size_t i = 1; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            for (const auto& [fd, handler] : watched_)
                if (fd == fds[i].fd) {
                    // The handler is copied before it runs, so a handler that unwatches its own
                    // descriptor does not destroy the function while it is still running.
                    const auto run = handler;
                    run();
                    break;
                }
        }
    }

    int wakeFd_;
    std::vector<std::optional<int>> frames_;  // quit code of each nested run
    std::vector<std::pair<int, std::function<void()>>> watched_;
    std::mutex mutex_;
    std::string clipboard_;
};

}  // namespace

void UseHeadlessUserInterface(std::vector<PanelDesc> resources)
{
    // The calling thread becomes the user-interface thread.
    InstallUserInterface(std::make_unique<HeadlessBackend>(), std::move(resources));
}
