/*
 * Reads a whole regular file into a string, and replaces a file by writing a uniquely named
 * temporary file beside it, syncing it and renaming it over the target. Failures come back as text
 * of the form Cannot read "path": reason, built by Failure.
 */
#include "platform/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>

#include "platform/file_descriptor.h"

namespace {

std::string Failure(const char* action, const std::string& path, const char* reason)
{
    return std::string("Cannot ") + action + " \"" + path + "\": " + reason;
}

std::string Failure(const char* action, const std::string& path, int error)
{
    return Failure(action, path, std::strerror(error));
}

bool WriteAll(int fd, const std::string& contents)
{
    size_t done = 0;
    while (done < contents.size()) {
        const ssize_t written = ::write(fd, contents.data() + done, contents.size() - done);
        // A write interrupted by a signal is retried; a write that makes no progress counts as a
        // failure, so the loop cannot spin.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

std::string TemporaryPathFor(const std::string& path)
{
    static std::atomic<unsigned> counter{0};
    // The name is hidden and in the same folder, so the rename stays on one file system:
    // "/data/a.xml" gives "/data/.a.xml.<pid>.0.tmp". The process id separates processes; the
    // atomic counter separates calls within one.
    const size_t slash = path.rfind('/');
    const size_t name_start = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, name_start) + "." + path.substr(name_start) + "." + std::to_string(::getpid()) + "." +
           std::to_string(counter++) + ".tmp";
}

}  // namespace

WholeFileRead ReadWholeFile(const std::string& path)
{
    WholeFileRead result;
    // Non-blocking, so that a named pipe in place of the file cannot hang the open.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0) {
        // Only ENOENT is reported as missing; any other open error, a permission one for instance,
        // is failed.
        result.status = errno == ENOENT ? WholeFileRead::Status::missing : WholeFileRead::Status::failed;
        result.error = Failure("read", path, errno);
        return result;
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        result.status = WholeFileRead::Status::failed;
        result.error = Failure("read", path, "not a regular file");
        return result;
    }
    // One read into a buffer of the file's size; the loop covers short reads
    // and a file that changes size while it is read.
    try {
        result.contents.resize(static_cast<size_t>(info.st_size));
    } catch (const std::bad_alloc&) {
        result.status = WholeFileRead::Status::failed;
        result.error = Failure("read", path, "too large for memory");
        return result;
    }
    size_t filled = 0;
    for (;;) {
        // A full buffer may have more data behind it, so it grows by 64 KiB first: a 10-byte file
        // reads 10, grows to 65546, reads 0 and shrinks back to 10.
        if (filled == result.contents.size())
            result.contents.resize(filled + 65536);
        const ssize_t got = ::read(file.get(), result.contents.data() + filled, result.contents.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            result.status = WholeFileRead::Status::failed;
            result.error = Failure("read", path, errno);
            result.contents.clear();
            return result;
        }
        if (got == 0) {
            result.contents.resize(filled);
            return result;
        }
        filled += static_cast<size_t>(got);
    }
}

std::string ReplaceWholeFile(const std::string& path, const std::string& contents)
{
    std::string temporary;
    int fd = -1;
    // A name left over by another writer is skipped, never overwritten.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = TemporaryPathFor(path);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name clash moves on to the next name; any other open error ends the attempt at
        // once.
        if (fd < 0 && errno != EEXIST)
            return Failure("write", path, errno);
    }
    if (fd < 0)
        return Failure("write", path, EEXIST);
    FileDescriptor file(fd);

    // The replacement keeps the access rights of the file it replaces.
    struct stat old_info {};
    // When the target does not exist yet, the file keeps the 0666 mode given to open, less the
    // umask.
    if (::stat(path.c_str(), &old_info) == 0)
        ::fchmod(file.get(), old_info.st_mode & 07777);

    int error = 0;
    // Syncing before the rename puts the new data on disk before the name points at it.
    if (!WriteAll(file.get(), contents) || ::fsync(file.get()) != 0)
        error = errno != 0 ? errno : EIO;
    if (file.close() != 0 && error == 0)
        error = errno;
    // The rename runs only after every earlier step succeeded and swaps the name in one step, so
    // readers see the old file or the new one.
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return Failure("write", path, error);
    }
    return {};
}
