#pragma once
// printf-style formatting into a string of the length the text needs.
#include <cstdarg>
#include <string>

std::string FormatText(const char* format, va_list args);
