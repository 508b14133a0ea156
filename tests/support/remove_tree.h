#pragma once
// Removes a directory tree that driver threads or child processes may still be
// changing (a socket file unlinked while the tree is walked): tries again
// instead of throwing, so a test's clean-up never fails the test.
#include <filesystem>
#include <system_error>

inline void RemoveTree(const std::filesystem::path& path)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        std::error_code error;
        std::filesystem::remove_all(path, error);
        if (!error)
            return;
    }
}
