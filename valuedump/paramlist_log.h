#pragma once
// The log file "PARAMLIST.log" of ValueDump, one per process, guarded by a lock
// so that any thread may write to it. Level 1 writes errors only, level 2 adds
// information lines, level 3 adds the source file and line of each entry.
#include <string>

constexpr const char* kParamListLogName = "PARAMLIST.log";

void LogSetLevel(int level);

// Opens `path` for appending, closing any file already open; when the file
// cannot be opened the log goes on without one.
void LogOpen(const std::string& path);
void LogClose();

// "PARAMLIST.log" in the directory of the running executable.
std::string LogPathBesideExecutable();

// One line "time<TAB>kind<TAB>message\r\n"; line breaks inside the message
// become "|" so that every entry stays on one line.
void LogInfo(const char* source_file, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
void LogError(const char* source_file, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));

#define LOG_INFO(...) LogInfo(__FILE__, __LINE__, __VA_ARGS__)
#define LOG_ERROR(...) LogError(__FILE__, __LINE__, __VA_ARGS__)
