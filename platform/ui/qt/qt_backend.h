#pragma once
// Inside the Qt run-time: the backend object, which owns the windows of the
// loaded panels and mirrors the control store into their widgets.
#include <QEventLoop>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <map>
#include <vector>

#include "platform/ui/backend.h"
#include "platform/ui/control_state.h"

class QToolBar;

struct QtPanel {
    QPointer<QWidget> window;
    std::vector<QPointer<QWidget>> controls;  // index = control id - 1
    std::vector<QPointer<QWidget>> buddies;   // label beside each control, if any
    const PanelDesc* desc = nullptr;
};

class QtBackend : public QObject, public UiBackend {
    Q_OBJECT
public:
    QtBackend();
    ~QtBackend() override;

    int runLoop() override;
    void quitLoop(int code) override;
    void processEvents() override;
    void waitForEvents(double maxSeconds) override;
    void wake() override;
    void refreshNeeded() override;

    void panelLoaded(int panel) override;
    void panelDiscarded(int panel) override;
    void panelShown(int panel, bool visible, bool modal) override;
    void tabPagesChanged(int panel, int tabControl) override;
    void menuChanged(int panel) override;
    void toolbarChanged(int toolbar) override;

    int showMessage(const std::string& title, const std::string& message) override;
    int showPrompt(const std::string& title, const std::string& message, std::string* answer, int maxLength) override;
    int showFileSelect(const std::string& directory, const std::string& pattern, const std::string& title,
                       FileSelectMode mode, bool allowCancel, bool allowNewDirectories, std::string* path) override;
    void setClipboard(const std::string& text) override;
    std::string clipboard() override;
    void setCursor(MouseCursor cursor) override;
    void watchDescriptor(int fd, std::function<void()> onReadable) override;
    void unwatchDescriptor(int fd) override;

    QWidget* window(int panel) const;
    // The backend deletes the application object when it goes.
    void ownApplication(bool owns) { ownsApplication_ = owns; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Q_INVOKABLE void runPosted();
    Q_INVOKABLE void refresh();
    void armTimers();
    void connectControl(int panel, const ControlDesc& desc, QWidget* widget);
    void applyControl(int panel, int control);
    void applyPanel(int panel);
    void fitGroupBoxes(QWidget* window);
    QWidget* dialogParent() const;
    void closeRequested(int panel);

    std::map<int, QtPanel> panels_;
    std::map<int, QPointer<QToolBar>> toolbars_;
    std::map<int, QObject*> notifiers_;  // watched descriptor -> its notifier
    std::vector<QEventLoop*> loops_;
    QEventLoop* waitLoop_ = nullptr;
    QTimer timers_;
    bool updating_ = false;  // widgets are being set from the store, not by the user
    bool busyCursor_ = false;
    bool ownsApplication_ = false;
};
