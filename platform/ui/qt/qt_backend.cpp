// The Qt run-time's event loop, popups, clipboard, cursor and watched
// descriptors.
#include "platform/ui/qt/qt_backend.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QSocketNotifier>
#include <cmath>
#include <memory>

#include "platform/ui/qt/qt_user_interface.h"
#include "platform/ui/runtime_core.h"

// The toolbar images are compiled into this library.
static void InitializeIcons()
{
    Q_INIT_RESOURCE(icons);
}

QtBackend::QtBackend()
{
    // A single-shot timer set for the next due run-time timer. Each timeout runs the due timers,
    // then sets it again for the one after.
    timers_.setSingleShot(true);
    timers_.setTimerType(Qt::PreciseTimer);
    connect(&timers_, &QTimer::timeout, this, [this] {
        uirt::RunDueTimers();
        armTimers();
    });
}

QtBackend::~QtBackend()
{
    // Drops the busy override cursor if one is set, so the override stack ends balanced.
    setCursor(MouseCursor::normal);
    for (auto& [handle, panel] : panels_)
        delete panel.window.data();
    // The application object goes with the run-time that made it, before the
    // process's exit handlers run, where Qt can no longer end cleanly.
    if (ownsApplication_)
        delete QCoreApplication::instance();
}

// Nested loops are stacked, and quitLoop ends the innermost one. runPosted runs first, so work
// posted before the loop started is not left waiting.
int QtBackend::runLoop()
{
    QEventLoop loop;
    loops_.push_back(&loop);
    runPosted();
    const int code = loop.exec();
    loops_.pop_back();
    return code;
}

void QtBackend::quitLoop(int code)
{
    if (!loops_.empty())
        loops_.back()->exit(code);
}

void QtBackend::processEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtBackend::waitForEvents(double maxSeconds)
{
    // The wait ends when its timer fires or when runPosted quits waitLoop_. The outer wait is
    // saved and restored, so these waits can nest.
    QEventLoop loop;
    QEventLoop* outer = waitLoop_;
    waitLoop_ = &loop;
    // ceil keeps the wait from being shorter than asked: 0.0104 s becomes 11 ms, and 0.0001 s
    // becomes 1 ms instead of 0.
    QTimer::singleShot(static_cast<int>(std::ceil(maxSeconds * 1000)), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    waitLoop_ = outer;
}

void QtBackend::wake()
{
    // A queued call by name, so runPosted runs later on this object's thread. Qt requires it to be
    // a slot or an invokable method.
    QMetaObject::invokeMethod(this, "runPosted", Qt::QueuedConnection);
}

void QtBackend::refreshNeeded()
{
    QMetaObject::invokeMethod(this, "refresh", Qt::QueuedConnection);
}

void QtBackend::runPosted()
{
    uirt::RunPostedWork();
    // Posted work can start or change timers, so the single-shot timer is set again here. Quitting
    // waitLoop_ lets a waitForEvents that is running return.
    armTimers();
    if (waitLoop_)
        waitLoop_->quit();
}

void QtBackend::armTimers()
{
    const std::optional<double> next = uirt::SecondsToNextTimer();
    if (!next) {
        timers_.stop();
        return;
    }
    // Milliseconds are rounded up: 0.2501 s starts a 251 ms timer.
    timers_.start(static_cast<int>(std::ceil(*next * 1000)));
}

QWidget* QtBackend::dialogParent() const
{
    // Uses the active window first, then the first visible top-level panel window. With neither,
    // the dialog has no parent.
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (const auto& [handle, panel] : panels_)
        if (panel.window && panel.window->isVisible() && panel.window->isWindow())
            return panel.window;
    return nullptr;
}

int QtBackend::showMessage(const std::string& title, const std::string& message)
{
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title), QString::fromStdString(message),
                    QMessageBox::Ok, dialogParent());
    // Only these exact titles choose the Critical and Warning icons.
    if (title == "Error")
        box.setIcon(QMessageBox::Critical);
    else if (title == "Warning")
        box.setIcon(QMessageBox::Warning);
    else
        box.setIcon(QMessageBox::Information);
    box.exec();
    return 0;
}

int QtBackend::showPrompt(const std::string& title, const std::string& message, std::string* answer, int maxLength)
{
    QInputDialog dialog(dialogParent());
    dialog.setWindowTitle(QString::fromStdString(title));
    dialog.setLabelText(QString::fromStdString(message));
    dialog.setTextValue(QString::fromStdString(*answer));
    if (QLineEdit* edit = dialog.findChild<QLineEdit*>())
        edit->setMaxLength(maxLength);
    if (dialog.exec() != QDialog::Accepted)
        return kUiCanceled;
    *answer = dialog.textValue().toStdString();
    return 0;
}

// The pattern is followed by an all-files filter, so "*.txt" becomes "*.txt;;*". When cancelling
// is not allowed, the loop shows the dialog again until a file is chosen. The result is 1 when the
// chosen file exists and 2 when it does not.
int QtBackend::showFileSelect(const std::string& directory, const std::string& pattern, const std::string& title,
                              FileSelectMode mode, bool allowCancel, bool allowNewDirectories, std::string* path)
{
    QFileDialog dialog(dialogParent(), QString::fromStdString(title), QString::fromStdString(directory),
                       QString::fromStdString(pattern.empty() ? "*" : pattern + ";;*"));
    dialog.setAcceptMode(mode == FileSelectMode::save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(mode == FileSelectMode::save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly, !allowNewDirectories);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    for (;;) {
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            break;
        if (allowCancel)
            return 0;
    }
    const QString chosen = dialog.selectedFiles().first();
    *path = chosen.toStdString();
    return QFileInfo::exists(chosen) ? 1 : 2;
}

void QtBackend::setClipboard(const std::string& text)
{
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

std::string QtBackend::clipboard()
{
    return QGuiApplication::clipboard()->text().toStdString();
}

void QtBackend::setCursor(MouseCursor cursor)
{
    const bool busy = cursor == MouseCursor::busy;
    // busyCursor_ tracks the single override cursor pushed, so repeated busy calls push once and
    // the restore matches it.
    if (busy == busyCursor_)
        return;
    busyCursor_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void QtBackend::watchDescriptor(int fd, std::function<void()> onReadable)
{
    // A descriptor has at most one notifier; watching it again replaces the old handler. The new
    // notifier is a child of this backend.
    unwatchDescriptor(fd);
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    notifiers_[fd] = notifier;
    connect(notifier, &QSocketNotifier::activated, this, [onReadable = std::move(onReadable)] { onReadable(); });
}

void QtBackend::unwatchDescriptor(int fd)
{
    auto found = notifiers_.find(fd);
    if (found == notifiers_.end())
        return;
    static_cast<QSocketNotifier*>(found->second)->setEnabled(false);
    found->second->deleteLater();  // its handler may be the caller
    notifiers_.erase(found);
}

// An existing QApplication is reused and not owned. The C numeric locale is set only when the
// application is created here.
void UseQtUserInterface(int& argc, char** argv, std::vector<PanelDesc> resources)
{
    UninstallUserInterface();
    bool created = false;
    if (!QApplication::instance()) {
        new QApplication(argc, argv);
        created = true;
        // Numbers are shown and read by the run-time itself, never by the C
        // library in the user's locale.
        setlocale(LC_NUMERIC, "C");
    }
    InitializeIcons();
    auto backend = std::make_unique<QtBackend>();
    backend->ownApplication(created);
    InstallUserInterface(std::move(backend), std::move(resources));
}

bool RenderPanelToPng(int panel, const char* path)
{
    auto* backend = dynamic_cast<QtBackend*>(uirt::Backend());
    QWidget* window = backend ? backend->window(panel) : nullptr;
    if (!window)
        return false;
    // A window is shown for the picture; a tab page is drawn where it is.
    const bool wasVisible = window->isVisible() || !window->isWindow();
    if (!wasVisible)
        window->show();
    QCoreApplication::processEvents();
    const bool saved = window->grab().save(QString::fromUtf8(path), "PNG");
    if (!wasVisible)
        window->hide();
    return saved;
}
