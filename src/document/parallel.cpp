#include "document/parallel.h"

#include <algorithm>
#include <mutex>
#include <system_error>
#include <utility>

namespace tarvin {

PartThreads::PartThreads(std::size_t parts, std::function<void(std::size_t)> work)
    : work_(std::move(work)), failures_(parts)
{
    if (parts < 2)
        return;
    try {
        first_ = std::thread([this] { runFrom(1); });
    } catch (const std::system_error&) {
        // None: join runs them all.
    }
}

PartThreads::~PartThreads()
{
    if (first_.joinable())
        first_.join();
}

void PartThreads::run(std::size_t part) noexcept
{
    try {
        work_(part);
    } catch (...) {
        failures_[part] = std::current_exception();
    }
}

void PartThreads::runFrom(std::size_t first) noexcept
{
    std::vector<std::thread> others;
    std::size_t unstarted = first + 1;
    for (; unstarted < failures_.size(); ++unstarted) {
        try {
            others.emplace_back([this, part = unstarted] { run(part); });
        } catch (const std::system_error&) {
            break;
        }
    }
    run(first);
    for (std::size_t part = unstarted; part < failures_.size(); ++part)
        run(part);
    for (std::thread& other : others)
        other.join();
}

void PartThreads::join()
{
    if (joined_)
        return;
    joined_ = true;
    if (first_.joinable())
        first_.join();
    else
        for (std::size_t part = 1; part < failures_.size(); ++part)
            run(part);
    for (std::size_t part = 1; part < failures_.size(); ++part)
        if (failures_[part])
            std::rethrow_exception(failures_[part]);
}

void shareOut(std::size_t count, std::size_t threads, const std::function<void(SharedItems&)>& part)
{
    SharedItems::Shared shared{count};
    std::mutex failureLock;
    // Where the failure reported so far happened: before which item, on which part.
    std::pair<std::size_t, std::size_t> failedAt{static_cast<std::size_t>(-1), 0};
    std::exception_ptr failure;
    const auto runPart = [&](std::size_t partIndex) {
        SharedItems items(shared);
        try {
            part(items);
        } catch (...) {
            shared.failed = true;
            const std::pair<std::size_t, std::size_t> at{
                items.current_ == SharedItems::noneTaken ? 0 : items.current_ + 1, partIndex};
            const std::lock_guard<std::mutex> hold(failureLock);
            if (at < failedAt) {
                failedAt = at;
                failure = std::current_exception();
            }
        }
    };
    const std::size_t parts = std::min(std::max<std::size_t>(threads, 1), count);
    if (parts == 0)
        return;
    PartThreads others(parts, runPart);
    runPart(0);
    others.join();
    if (failure)
        std::rethrow_exception(failure);
}

RoundThreads::RoundThreads(unsigned threads)
{
    try {
        for (unsigned t = 1; t < threads; ++t)
            workers_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
        // Fewer threads, or none: the calling thread does the rest.
    }
}

RoundThreads::~RoundThreads()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& w : workers_)
        w.join();
}

void RoundThreads::run(std::size_t count, const std::function<void(std::size_t)>& block)
{
    std::unique_lock<std::mutex> lock(mutex_);
    block_ = &block;
    count_ = count;
    next_ = 0;
    done_ = 0;
    wake_.notify_all();
    take(lock);
    finished_.wait(lock, [&] { return done_ == count_; });
    block_ = nullptr;
}

void RoundThreads::take(std::unique_lock<std::mutex>& lock)
{
    while (next_ < count_) {
        const std::size_t b = next_++;
        const std::function<void(std::size_t)>& block = *block_;
        lock.unlock();
        block(b);
        lock.lock();
        if (++done_ == count_)
            finished_.notify_all();
    }
}

void RoundThreads::work()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || next_ < count_; });
        if (stop_)
            return;
        take(lock);
    }
}

}  // namespace tarvin
