// The receive queue: order across wrap-around and growth, discarding the
// oldest items, bounded reads, the items callback and two threads at full pace.
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <set>
#include <thread>
#include <vector>

#include "platform/thread_safe_queue.h"

namespace {

using Items = std::vector<uint32_t>;

Items Sequence(uint32_t first, size_t count)
{
    Items items(count);
    std::iota(items.begin(), items.end(), first);
    return items;
}

size_t Write(ThreadSafeQueue& queue, const Items& items)
{
    return queue.Write(items.data(), items.size(), 0);
}

Items Read(ThreadSafeQueue& queue, size_t max_count, int timeout_ms = 0)
{
    Items items(max_count);
    items.resize(queue.Read(items.data(), max_count, timeout_ms));
    return items;
}

TEST(ThreadSafeQueue, KeepsOrderAcrossWrapAroundAndGrowth)
{
    ThreadSafeQueue queue(sizeof(uint32_t), 4, QueueWhenFull::write_what_fits);
    ASSERT_EQ(Write(queue, Sequence(0, 3)), 3u);
    ASSERT_EQ(Read(queue, 2), Sequence(0, 2));
    ASSERT_EQ(Write(queue, Sequence(3, 3)), 3u);  // wraps: items 1..5, start at slot 2
    EXPECT_EQ(queue.FreeSpace(), 0u);

    EXPECT_FALSE(queue.SetCapacity(3));  // fewer than the waiting items
    ASSERT_TRUE(queue.SetCapacity(8));
    EXPECT_EQ(queue.Capacity(), 8u);
    EXPECT_EQ(queue.FreeSpace(), 4u);
    ASSERT_EQ(Write(queue, Sequence(6, 4)), 4u);
    EXPECT_EQ(Read(queue, 100), Sequence(2, 8));
    EXPECT_EQ(queue.ItemsInQueue(), 0u);
}

TEST(ThreadSafeQueue, FullQueueWritesWhatFitsUnlessDiscarding)
{
    ThreadSafeQueue keeping(sizeof(uint32_t), 5, QueueWhenFull::write_what_fits);
    Write(keeping, Sequence(0, 3));
    EXPECT_EQ(Write(keeping, Sequence(3, 4)), 2u);
    EXPECT_EQ(Read(keeping, 10), Sequence(0, 5));
}

TEST(ThreadSafeQueue, DiscardOldestKeepsTheNewestItemsInOrder)
{
    const struct {
        const char* name;
        size_t waiting;  // items 0.. written first
        size_t written;  // then this many more
        Items expected;
    } cases[] = {
        {"room enough", 2, 3, Sequence(0, 5)},
        {"two too many", 3, 4, Sequence(2, 5)},
        {"exactly full capacity", 5, 5, Sequence(5, 5)},
        {"more than the capacity at once", 1, 8, Sequence(4, 5)},
    };
    for (const auto& c : cases) {
        ThreadSafeQueue queue(sizeof(uint32_t), 5, QueueWhenFull::discard_oldest);
        Read(queue, 0);
        Write(queue, Sequence(0, c.waiting));
        Read(queue, 0);
        const size_t stored = Write(queue, Sequence(static_cast<uint32_t>(c.waiting), c.written));
        EXPECT_EQ(stored, std::min<size_t>(c.written, 5)) << c.name;
        EXPECT_EQ(Read(queue, 10), c.expected) << c.name;
    }
}

TEST(ThreadSafeQueue, DiscardingWorksAcrossTheWrapPoint)
{
    ThreadSafeQueue queue(sizeof(uint32_t), 4, QueueWhenFull::discard_oldest);
    Write(queue, Sequence(0, 3));
    Read(queue, 2);                // slots 0 and 1 free, item 2 in slot 2
    Write(queue, Sequence(3, 5));  // needs 5 of 4: item 2..3 go
    EXPECT_EQ(Read(queue, 10), Sequence(4, 4));
}

TEST(ThreadSafeQueue, ReadTakesUpToTheAskedNumber)
{
    ThreadSafeQueue queue(sizeof(uint32_t), 16, QueueWhenFull::write_what_fits);
    EXPECT_TRUE(Read(queue, 4).empty());
    Write(queue, Sequence(0, 6));
    EXPECT_EQ(Read(queue, 4), Sequence(0, 4));
    EXPECT_EQ(Read(queue, 4, 10000), Sequence(4, 2));  // fewer wait: what is there, at once
    Write(queue, Sequence(6, 3));
    queue.Flush();
    EXPECT_EQ(queue.ItemsInQueue(), 0u);
    EXPECT_TRUE(Read(queue, 4).empty());
}

TEST(ThreadSafeQueue, WaitingReaderAndWriterAreWokenByTheOtherSide)
{
    ThreadSafeQueue queue(sizeof(uint32_t), 4, QueueWhenFull::write_what_fits);
    std::thread writer([&queue] {
        const Items items = Sequence(0, 8);
        EXPECT_EQ(queue.Write(items.data(), 4, 10000), 4u);
        EXPECT_EQ(queue.Write(items.data() + 4, 4, 10000), 4u);  // waits for the reader
    });
    EXPECT_EQ(Read(queue, 4, 10000), Sequence(0, 4));  // waits for the writer
    EXPECT_EQ(Read(queue, 4, 10000), Sequence(4, 4));
    writer.join();
}

// Collects the runs handed to the executor; the test decides on which thread
// they run.
class CallbackFixture : public testing::Test {
protected:
    ThreadSafeQueue::Executor executor()
    {
        return [this](std::function<void()> task) { handed_over.push_back(std::move(task)); };
    }

    void RunHandedOverOnOwnThread()
    {
        std::vector<std::function<void()>> tasks;
        tasks.swap(handed_over);
        std::thread runner([&tasks] {
            for (auto& task : tasks)
                task();
        });
        runner_id = runner.get_id();
        runner.join();
    }

    ThreadSafeQueue queue{sizeof(uint32_t), 64, QueueWhenFull::discard_oldest};
    std::vector<std::function<void()>> handed_over;
    std::thread::id runner_id;
    std::vector<std::thread::id> callback_threads;
    Items received;
};

TEST_F(CallbackFixture, RunsOnceEnoughItemsWaitOnTheExecutorsThread)
{
    queue.InstallItemsCallback(
        4,
        [this] {
            callback_threads.push_back(std::this_thread::get_id());
            const Items items = Read(queue, 4);
            received.insert(received.end(), items.begin(), items.end());
        },
        executor());

    Write(queue, Sequence(0, 3));
    EXPECT_TRUE(handed_over.empty());
    Write(queue, Sequence(3, 1));
    EXPECT_EQ(handed_over.size(), 1u);
    Write(queue, Sequence(4, 2));  // a run is already on its way
    EXPECT_EQ(handed_over.size(), 1u);

    RunHandedOverOnOwnThread();
    EXPECT_EQ(received, Sequence(0, 4));
    ASSERT_EQ(callback_threads.size(), 1u);
    EXPECT_EQ(callback_threads[0], runner_id);

    Write(queue, Sequence(6, 2));  // 4 wait again
    EXPECT_EQ(handed_over.size(), 1u);
    RunHandedOverOnOwnThread();
    EXPECT_EQ(received, Sequence(0, 8));
}

TEST_F(CallbackFixture, HandsOverAgainWhenItemsStillWaitAfterARun)
{
    queue.InstallItemsCallback(
        4, [this] { received.push_back(static_cast<uint32_t>(Read(queue, 4).size())); }, executor());
    Write(queue, Sequence(0, 9));
    RunHandedOverOnOwnThread();  // reads 4, 5 still wait: the next run is handed over at once
    EXPECT_EQ(handed_over.size(), 1u);
    RunHandedOverOnOwnThread();
    EXPECT_TRUE(handed_over.empty());  // 1 waits, below the threshold
    EXPECT_EQ(received, (Items{4, 4}));
}

// A console program may run the callback right where it is handed over.
// A callback that reads less than waits must then not nest one run inside
// the next (the stack would grow with the backlog): every run starts at the
// same stack depth.
TEST_F(CallbackFixture, ExecutorThatRunsAtOnceDrainsABacklogWithoutNesting)
{
    std::set<const void*> stack_depths;
    queue.InstallItemsCallback(
        1,
        [&] {
            const char marker = 0;
            stack_depths.insert(&marker);
            const Items items = Read(queue, 1);
            received.insert(received.end(), items.begin(), items.end());
        },
        [](std::function<void()> task) { task(); });
    Write(queue, Sequence(0, 64));
    EXPECT_EQ(received, Sequence(0, 64));
    EXPECT_EQ(stack_depths.size(), 1u);
    Write(queue, Sequence(64, 1));  // hands over again once the backlog is gone
    EXPECT_EQ(received, Sequence(0, 65));
}

TEST_F(CallbackFixture, RemovedCallbackOrDiscardedQueueRunsNothing)
{
    const int id = queue.InstallItemsCallback(
        1, [this] { received.push_back(1); }, executor());
    Write(queue, Sequence(0, 1));
    queue.RemoveItemsCallback(id);
    RunHandedOverOnOwnThread();
    EXPECT_TRUE(received.empty());

    {
        ThreadSafeQueue gone(sizeof(uint32_t), 4, QueueWhenFull::discard_oldest);
        gone.InstallItemsCallback(
            1, [this] { received.push_back(2); }, executor());
        const uint32_t item = 0;
        gone.Write(&item, 1, 0);
    }
    RunHandedOverOnOwnThread();
    EXPECT_TRUE(received.empty());
}

TEST_F(CallbackFixture, InstallingWhileEnoughItemsWaitHandsOverARun)
{
    Write(queue, Sequence(0, 5));
    EXPECT_EQ(queue.InstallItemsCallback(
                  5, [] {}, nullptr),
              0);
    EXPECT_EQ(queue.InstallItemsCallback(5, nullptr, executor()), 0);
    EXPECT_TRUE(handed_over.empty());
    EXPECT_NE(queue.InstallItemsCallback(
                  5, [] {}, executor()),
              0);
    EXPECT_EQ(handed_over.size(), 1u);
}

// One writer and one reader thread; blocks of changing sizes wrap around the
// ring and the queue grows while both run.
TEST(ThreadSafeQueue, PassesAMillionItemsBetweenTwoThreadsInOrder)
{
    constexpr uint32_t kTotal = 1'000'000;
    ThreadSafeQueue queue(sizeof(uint32_t), 1024, QueueWhenFull::write_what_fits);
    std::thread writer([&queue] {
        Items block;
        for (uint32_t next = 0, round = 0; next < kTotal; ++round) {
            block = Sequence(next, std::min<size_t>(1 + round % 700, kTotal - next));
            size_t done = 0;
            while (done < block.size())
                done += queue.Write(block.data() + done, block.size() - done, 1000);
            next += static_cast<uint32_t>(block.size());
            if (round == 500)
                queue.SetCapacity(4096);
        }
    });
    Items block(1000);
    uint32_t expected = 0;
    bool in_order = true;
    while (expected < kTotal && in_order) {
        const size_t got = queue.Read(block.data(), block.size(), 1000);
        for (size_t i = 0; i < got && in_order; ++i)
            in_order = block[i] == expected++;
    }
    writer.join();
    EXPECT_TRUE(in_order) << "item " << expected - 1 << " out of order";
    EXPECT_EQ(expected, kTotal);
    EXPECT_EQ(queue.ItemsInQueue(), 0u);
}

TEST(ThreadSafeQueue, RefusesZeroSizes)
{
    EXPECT_THROW(ThreadSafeQueue(0, 4, QueueWhenFull::discard_oldest), std::invalid_argument);
    EXPECT_THROW(ThreadSafeQueue(4, 0, QueueWhenFull::discard_oldest), std::invalid_argument);
    ThreadSafeQueue queue(4, 4, QueueWhenFull::discard_oldest);
    EXPECT_FALSE(queue.SetCapacity(0));
}

}  // namespace
