#include "files/internal/fill_queue.h"

#include <fcntl.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "files/internal/posix_io.h"

namespace tarvin::file_internals {

FillQueue::FillQueue(const std::vector<std::unique_ptr<BatchEntry>>& entries, Durability durability)
    : entries_(entries), durability_(durability), errors_(entries.size())
{ }

std::size_t FillQueue::push(std::size_t index)
{
    const std::lock_guard lock(mutex_);
    waiting_.push_back(index);
    return waiting_.size() - released_;
}

void FillQueue::release()
{
    {
        const std::lock_guard lock(mutex_);
        released_ = waiting_.size();
    }
    ready_.notify_all();
}

void FillQueue::close()
{
    {
        const std::lock_guard lock(mutex_);
        released_ = waiting_.size();
        closed_ = true;
    }
    ready_.notify_all();
}

void FillQueue::finishOne()
{
    const std::lock_guard lock(mutex_);
    ++finished_;
}

void FillQueue::fill(const IndexedBytesWriter& write)
{
    std::vector<std::uint8_t> buffer;
    while (const std::optional<std::size_t> index = take(true))
        fillOne(*index, write, buffer);
}

void FillQueue::finish(std::size_t count, const IndexedBytesWriter& write)
{
    release();
    std::vector<std::uint8_t> buffer;
    while (const std::optional<std::size_t> index = take(false))
        fillOne(*index, write, buffer);
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return finished_ >= count; });
}

void FillQueue::fail(std::size_t index, std::exception_ptr error)
{
    errors_[index] = std::move(error);
    std::size_t first = firstFailure_.load();
    while (index < first && !firstFailure_.compare_exchange_weak(first, index)) {
    }
}

std::optional<std::size_t> FillQueue::take(bool wait)
{
    std::unique_lock lock(mutex_);
    if (wait)
        ready_.wait(lock, [&] { return taken_ < released_ || closed_; });
    if (taken_ == released_)
        return std::nullopt;
    return waiting_[taken_++];
}

void FillQueue::fillOne(std::size_t index, const IndexedBytesWriter& write, std::vector<std::uint8_t>& buffer)
{
    if (index < firstFailure()) {
        try {
            BatchEntry& entry = *entries_[index];
            fillTemporary(
                entry, [&](const BytesPut& put) { write(index, put); }, durability_, buffer);
            closeKeepingLock(entry);  // here, beside the others, rather than one by one in the commit
        } catch (...) {
            fail(index, std::current_exception());
        }
    }
    bool all = false;
    {
        const std::lock_guard lock(mutex_);
        ++finished_;
        all = taken_ == released_;
    }
    if (all)
        done_.notify_all();
}

void reserveDescriptors(std::size_t count)
{
    FileHandle probe(::open("/", O_PATH | O_CLOEXEC));
    rlimit limit{};
    if (probe.get() < 0 || ::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return;
    const std::uint64_t wanted = static_cast<std::uint64_t>(probe.get()) + 3 * std::uint64_t{count} + 16;
    const std::uint64_t highest = std::min<std::uint64_t>({wanted, limit.rlim_cur - 1, 1 << 20});
    const FileHandle high(::fcntl(probe.get(), F_DUPFD_CLOEXEC, static_cast<int>(highest)));
}

}  // namespace tarvin::file_internals
