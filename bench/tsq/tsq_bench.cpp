// Throughput of the receive queue between a writer and a reader thread:
// CanRxRecord items in blocks of 1024 (as the receive dispatcher hands them
// over), side by side with one item per call.
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/canframe/can_records.h"
#include "platform/thread_safe_queue.h"

namespace {

// The results of one PassRecords call.
struct Run {
    double items_per_second = 0;
    size_t out_of_order = 0;
};

// Passes `total` numbered records in blocks of `block` items.
Run PassRecords(size_t total, size_t block)
{
    // With write_what_fits a Write can accept fewer items than offered, so the writer adds the
    // count it returns and offers the rest again.
    ThreadSafeQueue queue(sizeof(CanRxRecord), 4096, QueueWhenFull::write_what_fits);
    const auto start = std::chrono::steady_clock::now();
    std::thread writer([&queue, total, block] {
        std::vector<CanRxRecord> records(block);
        for (size_t sent = 0; sent < total;) {
            // The last block can be short: 20,000,000 items in blocks of 1024 give 19531 full
            // blocks and a last one of 256.
            const size_t count = std::min(block, total - sent);
            for (size_t i = 0; i < count; ++i)
                records[i].msg.id = static_cast<uint32_t>(sent + i);
            size_t done = 0;
            while (done < count)
                done += queue.Write(records.data() + done, count - done, 1000);
            sent += count;
        }
    });
    std::vector<CanRxRecord> records(block);
    size_t received = 0;
    Run run;
    while (received < total) {
        // A read can return fewer items than a block; the loop runs until all `total` have
        // arrived.
        const size_t got = queue.Read(records.data(), block, 1000);
        for (size_t i = 0; i < got; ++i)
            run.out_of_order += records[i].msg.id != static_cast<uint32_t>(received + i);
        received += got;
    }
    // Timing stops after the join, so it also covers the thread's start and end.
    writer.join();
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    run.items_per_second = static_cast<double>(total) / seconds.count();
    return run;
}

}  // namespace

int main()
{
    const Run blocks = PassRecords(20'000'000, 1024);
    const Run single = PassRecords(1'000'000, 1);
    std::printf("thread-safe queue, %zu-byte items, writer and reader thread\n", sizeof(CanRxRecord));
    std::printf("  blocks of 1024: %12.0f items/s\n", blocks.items_per_second);
    std::printf("  single items:   %12.0f items/s\n", single.items_per_second);
    std::printf("  ratio:          %12.1f\n", blocks.items_per_second / single.items_per_second);
    // Any item out of order in either run makes the exit status 1.
    if (blocks.out_of_order + single.out_of_order != 0) {
        std::printf("  ERROR: %zu items out of order\n", blocks.out_of_order + single.out_of_order);
        return 1;
    }
    return 0;
}
