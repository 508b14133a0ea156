#pragma once
// Reading a file in one piece and replacing a file safely: the new contents go
// to a temporary file in the same folder, which then takes the old file's
// place, so a failure never leaves a partly written file behind.
#include <string>

struct WholeFileRead {
    enum class Status { ok, missing, failed };
    Status status = Status::ok;
    std::string contents;
    std::string error;  // for missing and failed: what went wrong, naming the file
};

WholeFileRead ReadWholeFile(const std::string& path);

// Returns an empty text on success, otherwise a message naming the file and
// the reason; the old file is then untouched.
std::string ReplaceWholeFile(const std::string& path, const std::string& contents);
