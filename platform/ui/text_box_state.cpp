/*
 * Keeps a text box's text as whole lines plus one unfinished partial line, capped at maxLines
 * whole lines. It also records what the widget still has to be told: either text to append or a
 * full reset.
 */
#include "platform/ui/control_state.h"

std::string TextBoxState::text() const
{
    std::string whole;
    for (const std::string& line : lines) {
        whole += line;
        whole += '\n';
    }
    return whole + partial;
}

void TextBoxState::append(const std::string& added, int maxLines)
{
    size_t start = 0;
    int newLines = 0;
    for (size_t end; (end = added.find('\n', start)) != std::string::npos; start = end + 1) {
        partial.append(added, start, end - start);
        lines.push_back(std::move(partial));
        partial.clear();
        ++newLines;
    }
    partial.append(added, start, std::string::npos);
    while (static_cast<int>(lines.size()) > maxLines) {
        lines.pop_front();
        ++linesDropped;
    }
    if (pendingReset)
        return;
    pendingLines += newLines;
    // When more new lines are waiting than the box keeps, the pending append is dropped for a full
    // reset. Later appends then return early until that reset is taken.
    if (pendingLines > maxLines) {
        pendingReset = true;
        pendingAppend.clear();
        pendingLines = 0;
    } else {
        pendingAppend += added;
    }
}

void TextBoxState::reset(const std::string& text, int maxLines)
{
    lines.clear();
    partial.clear();
    pendingAppend.clear();
    pendingLines = 0;
    // append refills lines and partial. The pending fields are then forced to a whole reset, so
    // the widget replaces its text.
    append(text, maxLines);
    pendingReset = true;
    pendingAppend.clear();
    pendingLines = 0;
}
