#pragma once

// The threads of FileBatch::addAll: the temporaries one thread makes, filled by several.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "files/file_batch.h"
#include "files/internal/batch_entry.h"

namespace tarvin::file_internals {

// The files of one addAll whose temporaries wait for their bytes, handed from the thread that makes
// them to the threads that fill them. They are handed over in groups: waking the threads for every
// file costs the maker more than it saves.
class FillQueue {
public:
    FillQueue(const std::vector<std::unique_ptr<BatchEntry>>& entries, Durability durability);

    // A temporary made, to be filled once released. Gives how many wait unreleased.
    std::size_t push(std::size_t index);
    // Those pushed so far may be filled.
    void release();
    // No more come: the threads stop once the queue is empty.
    void close();
    // A file done without the queue.
    void finishOne();

    // A filling thread's work: until the queue is closed and empty.
    void fill(const IndexedBytesWriter& write);
    // Releases what waits and fills alongside the other threads until count files are done.
    void finish(std::size_t count, const IndexedBytesWriter& write);

    void fail(std::size_t index, std::exception_ptr error);
    std::size_t firstFailure() const { return firstFailure_.load(); }
    // Once every thread is done.
    const std::exception_ptr& errorOf(std::size_t index) const { return errors_[index]; }

private:
    // The next file released; none once the queue is empty (and, when waiting, closed).
    std::optional<std::size_t> take(bool wait);
    // After a failure a file after the failed one is not written: its error would never be reported.
    void fillOne(std::size_t index, const IndexedBytesWriter& write, std::vector<std::uint8_t>& buffer);

    const std::vector<std::unique_ptr<BatchEntry>>& entries_;
    const Durability durability_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable done_;
    std::vector<std::size_t> waiting_;
    std::size_t released_ = 0;
    std::size_t taken_ = 0;
    std::size_t finished_ = 0;
    bool closed_ = false;
    std::vector<std::exception_ptr> errors_;
    std::atomic<std::size_t> firstFailure_{static_cast<std::size_t>(-1)};
};

// Room in the descriptor table for a batch's temporaries and the commit's locks, made while this
// thread alone uses the table: a table that threads share grows only after an RCU grace period, a
// wait of tens of milliseconds.
void reserveDescriptors(std::size_t count);

}  // namespace tarvin::file_internals
