/*
 * Each ScratchDir makes a new, uniquely named directory under the system temporary directory and
 * removes it, with all its contents, when destroyed. File only builds a path inside it, Write
 * stores a file and returns its path, and Read loads a whole file. Copying is deleted so that only
 * one object removes the directory.
 */
#pragma once
// A fresh directory for the files of one test, removed afterwards.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/remove_tree.h"

class ScratchDir {
public:
    ScratchDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "valuedump-test-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place, which is why the pattern lives in a writable
        // string.
        m_path = mkdtemp(pattern.data());
    }
    ~ScratchDir() { RemoveTree(m_path); }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // Creates nothing. File("") gives the directory path ending in a separator.
    std::string File(const std::string& name) const { return (m_path / name).string(); }

    std::string Write(const std::string& name, const std::string& content) const
    {
        // Binary mode keeps the bytes unchanged. The temporary stream is closed at the end of the
        // statement, so the file is complete before its path is returned.
        std::ofstream(File(name), std::ios::binary) << content;
        return File(name);
    }

    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        // Reads the file byte for byte; a file that cannot be opened gives an empty string.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::filesystem::path m_path;
};
