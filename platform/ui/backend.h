#pragma once
// What a window system gives the run-time: the event loop, the widgets that
// mirror the control store, dialogs, the clipboard and the cursor. The
// run-time (runtime_core) keeps every value; a backend only shows them.
// Every method except wake() and refreshNeeded() is called on the
// user-interface thread.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/panel_model.h"
#include "platform/ui/uirt.h"

class UiBackend {
public:
    virtual ~UiBackend() = default;

    // Event loop. runLoop returns the code given to quitLoop.
    virtual int runLoop() = 0;
    virtual void quitLoop(int code) = 0;
    // Handles pending events without waiting.
    virtual void processEvents() = 0;
    // Waits until something may have become pending, at most the given time.
    virtual void waitForEvents(double maxSeconds) = 0;
    // From any thread: work was posted or a timer changed; the loop must look.
    virtual void wake() = 0;
    // From any thread: control values changed; the widgets need a refresh pass.
    virtual void refreshNeeded() = 0;

    // Panels: widgets are built, shown, hidden and destroyed here.
    virtual void panelLoaded(int panel) = 0;
    virtual void panelDiscarded(int panel) = 0;
    virtual void panelShown(int panel, bool visible, bool modal) = 0;
    virtual void tabPagesChanged(int panel, int tabControl) = 0;
    virtual void menuChanged(int panel) = 0;
    virtual void toolbarChanged(int toolbar) = 0;

    // Popups that no scripted answer took.
    virtual int showMessage(const std::string& title, const std::string& message) = 0;
    virtual int showPrompt(const std::string& title, const std::string& message, std::string* answer,
                           int maxLength) = 0;
    virtual int showFileSelect(const std::string& directory, const std::string& pattern, const std::string& title,
                               FileSelectMode mode, bool allowCancel, bool allowNewDirectories, std::string* path) = 0;

    virtual void setClipboard(const std::string& text) = 0;
    virtual std::string clipboard() = 0;
    virtual void setCursor(MouseCursor cursor) = 0;
    // Calls onReadable on the user-interface thread whenever fd is readable.
    virtual void watchDescriptor(int fd, std::function<void()> onReadable) = 0;
    virtual void unwatchDescriptor(int fd) = 0;
};

// Makes the run-time use this backend and these panel resources; replaces a
// previous one (discarding its panels). Call on the user-interface thread.
void InstallUserInterface(std::unique_ptr<UiBackend> backend, std::vector<PanelDesc> resources);
