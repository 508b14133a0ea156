#pragma once
// Loads Motorola S-record firmware files (".mot") into a flash image.
#include <functional>
#include <string>
#include <string_view>

#include "flash/flash_image.h"

struct SRecordLoadHooks {
    // Receives each message of the loader (header text, result, CRC, errors).
    std::function<void(const std::string&)> output;
    // Receives the percentage of the file read: 0 at the start, then every 200
    // lines, 100 when the file has loaded; the caller services its window here.
    std::function<void(float)> progress;
};

// Erases `image` and stores the records of `text` in it. A line shorter than 4
// or longer than 250 characters ends the file when only white space follows
// it, and is a faulty line otherwise. Returns 0 on success and -1 on a faulty
// record or line, reported with its line number; the records before it stay
// in the image.
int LoadSRecordText(std::string_view text, FlashImage& image, const SRecordLoadHooks& hooks);

// Reads the file at `path` and loads it with LoadSRecordText. A file that cannot
// be read is reported and leaves the image erased. Returns 0 or -1.
int LoadHexFile(const std::string& path, FlashImage& image, const SRecordLoadHooks& hooks);
