#pragma once
// Info lines: the running log of set-up, bus errors, filters and acquisition
// events in the system-information panel's text box. Any thread may write.
void InfoLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
