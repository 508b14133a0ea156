#pragma once
// Plain files and paths as the program's code uses them: handles to open
// files read line by line, and the path helpers. Paths are POSIX paths; the
// drive part of a split path is always empty.
#include <string>

enum class FileMode { read, write, append };  // write truncates

// A file handle (> 0), or a negative UiError when the file cannot be opened.
int OpenFile(const std::string& path, FileMode mode);
// Reads the next line without its line end (LF or CR LF), at most maxChars
// characters (the rest of a longer line follows in the next read). Returns
// the number of characters read, or -2 at the end of the file.
int ReadLine(int file, std::string* line, int maxChars);
// Writes the bytes; the number written, or a negative UiError.
int WriteFile(int file, const std::string& bytes);
enum class FileOrigin { start, current, end };
// Moves to offset from origin; the new position, or a negative UiError.
long SetFilePtr(int file, long offset, FileOrigin origin);
int CloseFile(int file);
// The size in bytes of the file at path; 0 or a negative UiError.
int GetFileSize(const std::string& path, long* size);

// The current working directory.
int GetDir(std::string* directory);
// The directory of the running program.
int GetProjectDir(std::string* directory);
// "/a/b/c.txt" -> drive "", directory "/a/b/", file "c.txt".
int SplitPath(const std::string& path, std::string* drive, std::string* directory, std::string* file);
// directory joined with file by exactly one separator.
int MakePathname(const std::string& directory, const std::string& file, std::string* path);
// The name of the first regular, not hidden file (in name order) that
// matches the pattern ("dir/*.xml"); 0 when found, -1 when none.
int GetFirstFile(const std::string& pattern, std::string* name);
