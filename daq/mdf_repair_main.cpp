// mdf-repair FILE: makes an acquisition file valid again after its writer
// ended without closing it (killed, or the machine stopped): counts the
// complete records of each channel group, cuts off an incomplete last record
// and writes the counts into the channel groups.
#include "daq/mdf_record_counts.h"

#include <cinttypes>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mdf-repair FILE\n");
        return 2;
    }
    const auto repaired = MdfRepairFile(argv[1]);
    if (!repaired) {
        std::fprintf(stderr, "mdf-repair: %s: %s\n", argv[1], repaired.error().c_str());
        return 1;
    }
    uint64_t total = 0;
    for (size_t i = 0; i < repaired->counts.size(); ++i) {
        std::printf("channel group %zu: %" PRIu32 " records\n", i + 1, repaired->counts[i]);
        total += repaired->counts[i];
    }
    std::printf("%s: %" PRIu64 " records", argv[1], total);
    if (repaired->bytesCut > 0)
        std::printf(", %" PRIu64 " bytes of an incomplete record cut off", repaired->bytesCut);
    std::printf("\n");
    return 0;
}
