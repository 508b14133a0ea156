// mdf_batch_writer DIR BATCH: records the test stream into a new acquisition
// file in DIR, BATCH frames per batch, until it is killed. Prints the file's
// path once it is created, then "batch N" after batch N reached the file.
#include "daq/mdf_writer.h"
#include "tests/daq/mdf_test_frames.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const unsigned long batch = std::strtoul(argv[2], nullptr, 10);
    MdfWriter writer;
    std::string path = std::string(argv[1]) + "/trace.mdf";
    if (writer.MdfStartNewFile(path, {}, false, ExampleGroups()) != 0)
        return 1;
    std::printf("%s\n", path.c_str());
    std::fflush(stdout);
    uint64_t k = 0;
    for (unsigned long n = 1;; ++n) {
        for (unsigned long i = 0; i < batch; ++i, ++k)
            if (writer.MdfWriteMessageToFile(StreamFrame(k), static_cast<uint32_t>(k)) != 0)
                return 1;
        if (writer.MdfEndOfBatch() != 0)
            return 1;
        std::printf("batch %lu\n", n);
        std::fflush(stdout);
    }
}
