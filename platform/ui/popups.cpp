// Popups with their scripted answers and record, the clipboard and the cursor.
#include <deque>
#include <filesystem>
#include <mutex>

#include "platform/ui/runtime_core.h"

using namespace uirt;

namespace {

// Answers are taken in queue order, front first. shown records every popup, whether it was
// answered from the script or by the backend. The script has its own mutex, apart from the store.
struct PopupScript {
    std::mutex mutex;
    std::deque<PopupAnswer> answers;
    std::vector<ShownPopup> shown;
};

PopupScript& Script()
{
    static PopupScript script;
    return script;
}

// Records the popup and takes the next scripted answer, if one is queued.
std::optional<PopupAnswer> Record(const char* kind, const std::string& title, const std::string& text)
{
    PopupScript& script = Script();
    std::lock_guard lock(script.mutex);
    script.shown.push_back({kind, title, text});
    if (script.answers.empty())
        return std::nullopt;
    PopupAnswer answer = script.answers.front();
    script.answers.pop_front();
    return answer;
}

}  // namespace

// Drops both the queued answers and the record.
void uirt::ForgetPopups()
{
    PopupScript& script = Script();
    std::lock_guard lock(script.mutex);
    script.answers.clear();
    script.shown.clear();
}

void QueuePopupAnswer(const PopupAnswer& answer)
{
    PopupScript& script = Script();
    std::lock_guard lock(script.mutex);
    script.answers.push_back(answer);
}

std::vector<ShownPopup> ShownPopups()
{
    PopupScript& script = Script();
    std::lock_guard lock(script.mutex);
    return script.shown;
}

// Any queued answer counts, accepted or not, and returns 0 without showing anything. Without an
// answer the backend shows the popup, or kUiNoRunTime is returned when there is none.
int MessagePopup(const std::string& title, const std::string& message)
{
    if (Record("message", title, message))
        return 0;
    UiBackend* backend = Backend();
    return backend ? backend->showMessage(title, message) : kUiNoRunTime;
}

// A scripted text is cut to maxLength characters, so "hello" with 3 gives "hel", and a negative
// length gives an empty answer.
int PromptPopup(const std::string& title, const std::string& message, std::string* answer, int maxLength)
{
    if (const auto scripted = Record("prompt", title, message)) {
        if (!scripted->accept)
            return kUiCanceled;
        *answer = scripted->text.substr(0, maxLength < 0 ? 0 : static_cast<size_t>(maxLength));
        return 0;
    }
    UiBackend* backend = Backend();
    return backend ? backend->showPrompt(title, message, answer, maxLength) : kUiNoRunTime;
}

// A declined answer returns 0 and leaves *path as it was, but only when cancelling is allowed;
// otherwise its text is used anyway. The result is 1 for a load or a file that exists, and 2 for a
// save to a new path.
int FileSelectPopup(const std::string& directory, const std::string& pattern, const std::string& title,
                    FileSelectMode mode, bool allowCancel, bool allowNewDirectories, std::string* path)
{
    if (const auto scripted = Record("file", title, directory + " " + pattern)) {
        if (!scripted->accept && allowCancel)
            return 0;
        *path = scripted->text;
        std::error_code error;
        return mode == FileSelectMode::load || std::filesystem::exists(*path, error) ? 1 : 2;
    }
    UiBackend* backend = Backend();
    return backend ? backend->showFileSelect(directory, pattern, title, mode, allowCancel, allowNewDirectories, path)
                   : kUiNoRunTime;
}

// Returns kUiNoRunTime when no backend is installed, and 0 after handing the text to the backend.
int ClipboardPutText(const std::string& text)
{
    UiBackend* backend = Backend();
    if (!backend)
        return kUiNoRunTime;
    backend->setClipboard(text);
    return 0;
}

std::string ClipboardGetText()
{
    UiBackend* backend = Backend();
    return backend ? backend->clipboard() : std::string();
}

void SetMouseCursor(MouseCursor cursor)
{
    if (UiBackend* backend = Backend())
        backend->setCursor(cursor);
}
