#pragma once

// Work shared out over a few threads, the calling thread doing a part of its own, and its failures
// brought back to the caller once every thread has stopped.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

namespace tarvin {

// Parts 1 .. parts - 1 of some work, each on a thread of its own, started at construction; part 0 is
// the caller's, done while they run. The first thread starts the others, so that the caller gets on
// with its part at once; the threads start with the signal mask the constructing thread has. A part
// whose thread cannot be started (the system has no more) runs after the part of the thread that was
// to start it, on that thread.
class PartThreads {
public:
    PartThreads(std::size_t parts, std::function<void(std::size_t part)> work);
    // Waits for the threads; their failures are dropped.
    ~PartThreads();
    PartThreads(const PartThreads&) = delete;
    PartThreads& operator=(const PartThreads&) = delete;

    // Waits for every part, then rethrows the exception of the lowest part that threw.
    void join();

private:
    void run(std::size_t part) noexcept;
    void runFrom(std::size_t first) noexcept;

    std::function<void(std::size_t)> work_;
    std::vector<std::exception_ptr> failures_;
    std::thread first_;
    bool joined_ = false;
};

// The items one part of shareOut takes, one after the other: each the lowest no part has taken yet,
// until none is left or some part has failed.
class SharedItems {
public:
    class Iterator {
    public:
        using value_type = std::size_t;
        using difference_type = std::ptrdiff_t;
        std::size_t operator*() const { return items_->current_; }
        Iterator& operator++()
        {
            items_->take();
            return *this;
        }
        void operator++(int) { items_->take(); }
        bool operator==(std::default_sentinel_t) const { return items_->current_ >= items_->shared_.count; }

    private:
        friend class SharedItems;
        explicit Iterator(SharedItems* items) : items_(items) { }
        SharedItems* items_;
    };

    Iterator begin()
    {
        take();
        return Iterator(this);
    }
    std::default_sentinel_t end() const { return {}; }

private:
    friend void shareOut(std::size_t, std::size_t, const std::function<void(SharedItems&)>&);
    struct Shared {
        std::size_t count;
        std::atomic<std::size_t> next{0};
        std::atomic<bool> failed{false};
    };
    static constexpr std::size_t noneTaken = static_cast<std::size_t>(-1);

    explicit SharedItems(Shared& shared) : shared_(shared) { }
    void take() { current_ = shared_.failed ? shared_.count : std::min(shared_.next++, shared_.count); }

    Shared& shared_;
    std::size_t current_ = noneTaken;
};

// Runs part(items) on up to `threads` threads at once (at most one for each item; part 0 on the calling
// thread), the parts taking the items 0 .. count - 1 between them. Once every part has stopped it
// rethrows the exception of the first item that threw (one thrown before a part took an item counts
// before them all), so that the failure is the one a loop over the items in order meets; after a
// failure no part takes another item. No items: part is not called.
void shareOut(std::size_t count, std::size_t threads, const std::function<void(SharedItems& items)>& part);

// A few threads kept for many short rounds of work (each round's parts would wait longer for new threads
// than they take). Each round's blocks go to whoever comes first, the calling thread too, so that a
// thread slow to wake on a busy machine holds nothing up; a round ends when its blocks are done.
class RoundThreads {
public:
    // threads: the calling thread and threads - 1 kept ones (fewer when the system has no more).
    explicit RoundThreads(unsigned threads);
    ~RoundThreads();
    RoundThreads(const RoundThreads&) = delete;
    RoundThreads& operator=(const RoundThreads&) = delete;

    // block(b) for b in 0 .. count - 1, on the threads; block must not throw.
    void run(std::size_t count, const std::function<void(std::size_t)>& block);

private:
    void take(std::unique_lock<std::mutex>& lock);
    void work();

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    const std::function<void(std::size_t)>* block_ = nullptr;
    std::size_t count_ = 0, next_ = 0, done_ = 0;
    bool stop_ = false;
};

}  // namespace tarvin
