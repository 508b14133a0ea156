#pragma once
// A fresh temporary folder that is the working directory while the object
// lives, for code that reads and writes files there ("DEDID.ini", window
// positions). Afterwards the old working directory is back and the folder gone.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "tests/support/remove_tree.h"

class TemporaryWorkDirectory {
public:
    TemporaryWorkDirectory() : old_(std::filesystem::current_path())
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "dedid-work-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::filesystem::filesystem_error("mkdtemp", std::make_error_code(std::errc::io_error));
        path_ = pattern;
        std::filesystem::current_path(path_);
    }
    ~TemporaryWorkDirectory()
    {
        std::error_code error;
        std::filesystem::current_path(old_, error);
        RemoveTree(path_);
    }
    TemporaryWorkDirectory(const TemporaryWorkDirectory&) = delete;
    TemporaryWorkDirectory& operator=(const TemporaryWorkDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path old_;
    std::filesystem::path path_;
};
