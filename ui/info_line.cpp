/*
 * Formats a printf-style message into a string and hands it to the text box of the
 * system-information panel, looking up the panel handle at each call.
 */
#include "ui/info_line.h"

#include <cstdarg>
#include <string>

#include "platform/format_text.h"
#include "platform/ui/uirt.h"
#include "ui/dedid_uir.h"
#include "ui/panel_handles.h"

void InfoLine(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = FormatText(format, args);
    va_end(args);
    SetCtrlVal(Getsys_infoPanel(), SYS_PANEL_TEXTBOX, text);
}
