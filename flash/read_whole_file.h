#pragma once
#include <string>

// Reads a regular file into `contents` with one read; false when the file cannot
// be opened, is not a regular file (a pipe or device could block or never end),
// does not fit in memory or cannot be read completely.
bool ReadWholeFile(const std::string& path, std::string& contents);
