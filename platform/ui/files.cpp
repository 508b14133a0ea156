/*
 * Keeps C stdio streams behind small integer handles in a map guarded by one mutex: OpenFile adds
 * a handle, ReadLine, WriteFile and SetFilePtr use it, and CloseFile removes it. Errors come back
 * as negative UiError values. The path helpers work on POSIX paths with std::filesystem and
 * fnmatch, and they use no shared state.
 */
#include "platform/ui/files.h"

#include <fnmatch.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

#include "platform/ui/uirt.h"

namespace {

// Handles start at 1 and count up without reuse; nextFile and openFiles change only under
// filesMutex.
std::mutex filesMutex;
std::map<int, FILE*> openFiles;
int nextFile = 1;

// The caller must hold filesMutex.
FILE* Find(int file)
{
    auto found = openFiles.find(file);
    return found == openFiles.end() ? nullptr : found->second;
}

}  // namespace

int OpenFile(const std::string& path, FileMode mode)
{
    // The "e" flag is the glibc close-on-exec mode, so the descriptor is not passed on to child
    // processes.
    const char* how = mode == FileMode::read ? "rbe" : mode == FileMode::write ? "wbe" : "abe";
    // The file is opened before the lock is taken, so a slow open does not hold up other handles.
    FILE* stream = std::fopen(path.c_str(), how);
    if (!stream)
        return kUiFailed;
    std::lock_guard lock(filesMutex);
    openFiles[nextFile] = stream;
    return nextFile++;
}

int ReadLine(int file, std::string* line, int maxChars)
{
    std::lock_guard lock(filesMutex);
    FILE* stream = Find(file);
    if (!stream || maxChars < 0)
        return kUiBadValue;
    line->clear();
    int c = 0;
    // Reading stops at maxChars, at the end of the file, or at a newline, which is consumed but
    // not stored. With maxChars 3 and "abcdef\n", this read returns "abc" and the next returns
    // "def". An empty line returns 0, not -2, and maxChars 0 reads nothing and returns 0.
    while (static_cast<int>(line->size()) < maxChars && (c = std::fgetc(stream)) != EOF && c != '\n')
        line->push_back(static_cast<char>(c));
    if (c == EOF && line->empty())
        return -2;
    // CR is removed only when a newline ended the read, so a CR in the last line before the end of
    // the file is kept.
    if (!line->empty() && line->back() == '\r' && c == '\n')
        line->pop_back();
    return static_cast<int>(line->size());
}

int WriteFile(int file, const std::string& bytes)
{
    std::lock_guard lock(filesMutex);
    FILE* stream = Find(file);
    if (!stream)
        return kUiBadValue;
    const size_t written = std::fwrite(bytes.data(), 1, bytes.size(), stream);
    // On a short write the bytes already written stay in the file, and kUiFailed is returned.
    return written == bytes.size() ? static_cast<int>(written) : kUiFailed;
}

long SetFilePtr(int file, long offset, FileOrigin origin)
{
    std::lock_guard lock(filesMutex);
    FILE* stream = Find(file);
    if (!stream)
        return kUiBadValue;
    const int whence = origin == FileOrigin::start ? SEEK_SET : origin == FileOrigin::current ? SEEK_CUR : SEEK_END;
    if (std::fseek(stream, offset, whence) != 0)
        return kUiFailed;
    // Returns the new absolute position: offset -10 from the end of a 100-byte file gives 90.
    return std::ftell(stream);
}

int CloseFile(int file)
{
    std::lock_guard lock(filesMutex);
    FILE* stream = Find(file);
    if (!stream)
        return kUiBadValue;
    // The handle is removed even if fclose fails.
    openFiles.erase(file);
    return std::fclose(stream) == 0 ? 0 : kUiFailed;  // a failed flush is a failed write
}

int GetFileSize(const std::string& path, long* size)
{
    std::error_code error;
    const auto bytes = std::filesystem::file_size(path, error);
    if (error)
        return kUiFailed;
    *size = static_cast<long>(bytes);
    return 0;
}

int GetDir(std::string* directory)
{
    std::error_code error;
    const auto current = std::filesystem::current_path(error);
    if (error)
        return kUiFailed;
    *directory = current.string();
    return 0;
}

int GetProjectDir(std::string* directory)
{
    std::error_code error;
    // Reads the Linux /proc link to the running executable.
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return kUiFailed;
    *directory = program.parent_path().string();
    return 0;
}

int SplitPath(const std::string& path, std::string* drive, std::string* directory, std::string* file)
{
    // The directory keeps its trailing slash: "c.txt" gives directory "" and file "c.txt", and
    // "/a/b/" gives file "".
    const size_t slash = path.rfind('/');
    if (drive)
        drive->clear();
    if (directory)
        *directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    if (file)
        *file = slash == std::string::npos ? path : path.substr(slash + 1);
    return 0;
}

int MakePathname(const std::string& directory, const std::string& file, std::string* path)
{
    // "a" and "b" join as "a/b", "a/" and "b" also as "a/b", and an empty directory gives the file
    // name alone.
    if (directory.empty())
        *path = file;
    else if (directory.back() == '/')
        *path = directory + file;
    else
        *path = directory + "/" + file;
    return 0;
}

int GetFirstFile(const std::string& pattern, std::string* name)
{
    std::string directory, filePattern;
    SplitPath(pattern, nullptr, &directory, &filePattern);
    std::error_code error;
    std::set<std::string> matches;
    // The error_code form means an unreadable or missing directory gives no entries and so returns
    // -1. Names starting with '.' and entries that are not regular files are skipped. The std::set
    // keeps the matches in byte order, so the first match in name order is returned.
    for (const auto& entry : std::filesystem::directory_iterator(directory.empty() ? "." : directory, error)) {
        const std::string file = entry.path().filename().string();
        std::error_code typeError;
        if (file.empty() || file[0] == '.' || !entry.is_regular_file(typeError))
            continue;
        if (fnmatch(filePattern.c_str(), file.c_str(), 0) == 0)
            matches.insert(file);
    }
    if (matches.empty())
        return -1;
    *name = *matches.begin();
    return 0;
}
