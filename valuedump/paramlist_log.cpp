/*
 * Keeps one process-wide log made of a mutex, an optional FILE and a level, created on first use
 * by TheLog. Every public function takes the mutex, so opening, closing, level changes and writes
 * never interleave. LogInfo and LogError both go through WriteLine. WriteLine drops entries the
 * level excludes, flattens line breaks, stamps the local time and flushes each entry. With no file
 * open, entries are formatted and then discarded.
 */
#include "valuedump/paramlist_log.h"

#include "valuedump/dump_clock.h"

#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace {

constexpr std::size_t kMessageSize = 1024;

struct ParamListLog {
    std::mutex lock;
    std::FILE* file = nullptr;
    int level = 1;
};

ParamListLog& TheLog()
{
    // A function-local static is built once, on first use, even with several threads, so logging
    // works before LogOpen.
    static ParamListLog log;
    return log;
}

const char* BaseFileName(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\') {
            name = p + 1;
        }
    }
    return name;
}

constexpr int kHighestLevel = 3;

// Writes one entry when the log level is at least `min_level` and a known one.
void WriteLine(int min_level, const char* kind, const char* source_file, int line, const char* format, va_list args)
{
    ParamListLog& log = TheLog();
    const std::lock_guard guard(log.lock);
    // Errors (minimum 1) are written at levels 1 to 3 and information lines at 2 and 3. A level of
    // 0, or any level above 3, writes nothing.
    if (log.level < min_level || log.level > kHighestLevel) {
        return;
    }
    // vsnprintf, fprintf or fflush may change errno. Restoring it lets a caller log a failure and
    // still read the errno behind it.
    const int saved_errno = errno;

    char message[kMessageSize];
    // Messages longer than 1023 characters are cut, and vsnprintf still terminates the buffer.
    std::vsnprintf(message, sizeof message, format, args);
    for (char* p = message; *p != '\0'; ++p) {
        if (*p == '\n' || *p == '\r') {
            *p = '|';
        }
    }

    if (log.file != nullptr) {
        const std::tm local = LocalTimeNow();
        char time_text[32];
        std::strftime(time_text, sizeof time_text, "%Y-%m-%d %H:%M:%S", &local);
        if (log.level == kHighestLevel) {
            std::fprintf(log.file, "%s\t%s\t%s, %d\t%s\r\n", time_text, kind, BaseFileName(source_file), line, message);
        } else {
            std::fprintf(log.file, "%s\t%s\t%s\r\n", time_text, kind, message);
        }
        std::fflush(log.file);
    }
    errno = saved_errno;
}

void CloseFileLocked(ParamListLog& log)
{
    if (log.file != nullptr) {
        std::fclose(log.file);
        log.file = nullptr;
    }
}

}  // namespace

void LogSetLevel(int level)
{
    ParamListLog& log = TheLog();
    const std::lock_guard guard(log.lock);
    log.level = level;
}

void LogOpen(const std::string& path)
{
    ParamListLog& log = TheLog();
    const std::lock_guard guard(log.lock);
    CloseFileLocked(log);
    log.file = std::fopen(path.c_str(), "ab");
}

void LogClose()
{
    ParamListLog& log = TheLog();
    const std::lock_guard guard(log.lock);
    CloseFileLocked(log);
}

std::string LogPathBesideExecutable()
{
    char exe[4096];
    // readlink writes no terminating zero, so the string is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length <= 0) {
        return kParamListLogName;  // falls back to the working directory
    }
    const std::string path(exe, static_cast<std::size_t>(length));
    // Everything up to and including the last slash is kept, and the log name follows it.
    return path.substr(0, path.rfind('/') + 1) + kParamListLogName;
}

void LogInfo(const char* source_file, int line, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    WriteLine(2, "Info", source_file, line, format, args);
    va_end(args);
}

void LogError(const char* source_file, int line, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    WriteLine(1, "Error", source_file, line, format, args);
    va_end(args);
}
