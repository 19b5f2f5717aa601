#include "document/parallel.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tarvin {
namespace {

using namespace std::chrono_literals;

// Thrown by the item it names.
struct ItemFailed : std::runtime_error {
    explicit ItemFailed(std::size_t at) : std::runtime_error("item " + std::to_string(at)), item(at) { }
    std::size_t item;
};

// Counts the parts that have ended, whichever way they leave.
struct EndCounter {
    explicit EndCounter(std::atomic<int>& ended) : ended_(ended) { }
    ~EndCounter() { ++ended_; }
    std::atomic<int>& ended_;
};

TEST(ShareOutTest, EveryItemOnceOnAsManyPartsAsThreadsAndItemsAllow)
{
    struct Case {
        std::size_t count;
        std::size_t threads;
    };
    for (const Case c : {Case{0, 4}, Case{1, 1}, Case{1, 4}, Case{3, 0}, Case{5, 1}, Case{7, 16}, Case{200, 3}}) {
        SCOPED_TRACE(testing::Message() << c.count << " items on " << c.threads << " threads");
        std::vector<std::atomic<int>> runs(c.count);
        std::atomic<int> parts{0};
        std::atomic<int> onCaller{0};
        const std::thread::id caller = std::this_thread::get_id();
        shareOut(c.count, c.threads, [&](SharedItems& items) {
            ++parts;
            if (std::this_thread::get_id() == caller)
                ++onCaller;
            for (std::size_t k : items)
                ++runs[k];
        });
        for (std::size_t k = 0; k < c.count; ++k)
            EXPECT_EQ(runs[k], 1) << "item " << k;
        const std::size_t wanted = std::min(std::max<std::size_t>(c.threads, 1), c.count);
        EXPECT_EQ(parts, static_cast<int>(wanted));
        EXPECT_EQ(onCaller, c.count == 0 ? 0 : 1);
    }
}

// Whichever part throws, the others are waited for before the exception comes back.
TEST(ShareOutTest, RethrowsAfterEveryPartHasStopped)
{
    for (const bool callerFails : {true, false}) {
        SCOPED_TRACE(callerFails ? "the caller's part throws" : "a worker throws");
        const std::thread::id caller = std::this_thread::get_id();
        std::atomic<int> ended{0};
        const auto part = [&](SharedItems& items) {
            const EndCounter counter(ended);
            const bool onCaller = std::this_thread::get_id() == caller;
            for (std::size_t k : items) {
                if (onCaller == callerFails)
                    throw ItemFailed(k);
                std::this_thread::sleep_for(2ms);
            }
        };
        try {
            shareOut(64, 4, part);
            ADD_FAILURE() << "nothing thrown";
        } catch (const ItemFailed&) {
            EXPECT_EQ(ended, 4);
        }
    }
}

// The failure is the one a loop in order meets, on any number of threads, even when a later item fails
// sooner; once one has failed, no part starts on another item.
TEST(ShareOutTest, ThrowsTheFirstFailureInItemOrder)
{
    using Clock = std::chrono::steady_clock;
    for (const std::size_t threads : {std::size_t{1}, std::size_t{2}, std::size_t{4}, std::size_t{8}}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        std::atomic<bool> thrown{false};
        std::atomic<Clock::time_point> thrownAt{};
        std::atomic<int> late{0};
        try {
            shareOut(400, threads, [&](SharedItems& items) {
                for (std::size_t k : items) {
                    if (k == 3) {
                        std::this_thread::sleep_for(20ms);
                        throw ItemFailed(k);
                    }
                    if (k == 6) {
                        thrownAt = Clock::now();
                        thrown = true;
                        throw ItemFailed(k);
                    }
                    // Long after the failure: no item should start then.
                    if (thrown && Clock::now() - thrownAt.load() > 50ms)
                        ++late;
                    std::this_thread::sleep_for(1ms);
                }
            });
            ADD_FAILURE() << "nothing thrown";
        } catch (const ItemFailed& failed) {
            EXPECT_EQ(failed.item, 3u);
        }
        EXPECT_EQ(late, 0);
    }
}

TEST(ShareOutTest, AFailureBeforeAnyItemComesFirst)
{
    const std::thread::id caller = std::this_thread::get_id();
    try {
        shareOut(16, 4, [&](SharedItems& items) {
            if (std::this_thread::get_id() == caller)
                throw std::logic_error("setting up");
            for (std::size_t k : items)
                throw ItemFailed(k);
        });
        ADD_FAILURE() << "nothing thrown";
    } catch (const std::logic_error& failed) {
        EXPECT_STREQ(failed.what(), "setting up");
    }
}

TEST(PartThreadsTest, PartsRunAtOnceAndJoinThrowsTheLowestPartsFailure)
{
    constexpr std::size_t parts = 4;
    std::mutex mutex;
    std::condition_variable arrived;
    std::size_t waiting = 0;
    // Each part waits until every part, the caller's too, has come this far: they run at once.
    const auto meet = [&] {
        std::unique_lock lock(mutex);
        ++waiting;
        arrived.notify_all();
        return arrived.wait_for(lock, 10s, [&] { return waiting == parts; });
    };
    std::vector<int> met(parts, 0);
    PartThreads threads(parts, [&](std::size_t part) {
        met[part] = meet();
        if (part >= 2)
            throw ItemFailed(part);
    });
    met[0] = meet();
    try {
        threads.join();
        ADD_FAILURE() << "nothing thrown";
    } catch (const ItemFailed& failed) {
        EXPECT_EQ(failed.item, 2u);
    }
    EXPECT_EQ(met, std::vector<int>(parts, 1));
}

// The file batch's threads must not take the signals that the thread which starts them holds.
TEST(PartThreadsTest, ThreadsStartWithTheStartersSignalMask)
{
    sigset_t usr2;
    sigemptyset(&usr2);
    sigaddset(&usr2, SIGUSR2);
    sigset_t before;
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &usr2, &before), 0);
    std::vector<int> held(5, -1);
    {
        PartThreads threads(held.size(), [&](std::size_t part) {
            sigset_t now;
            pthread_sigmask(SIG_BLOCK, nullptr, &now);
            held[part] = sigismember(&now, SIGUSR2);
        });
        ASSERT_EQ(pthread_sigmask(SIG_SETMASK, &before, nullptr), 0);
        threads.join();
    }
    EXPECT_EQ(held, (std::vector<int>{-1, 1, 1, 1, 1}));
}

TEST(RoundThreadsTest, EveryBlockOfEveryRoundOnceAndTheRoundDoneOnReturn)
{
    for (const unsigned threads : {1u, 2u, 5u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        RoundThreads pool(threads);
        // Many short rounds one after the other, each of another size (none, one block, many).
        for (std::size_t round = 0; round < 200; ++round) {
            const std::size_t count = round % 7 == 0 ? 0 : round % 37;
            std::vector<std::atomic<int>> runs(count);
            pool.run(count, [&](std::size_t b) { ++runs[b]; });
            for (std::size_t b = 0; b < count; ++b)
                ASSERT_EQ(runs[b].load(), 1) << "round " << round << " block " << b;
        }
    }
}

}  // namespace
}  // namespace tarvin
