#include "files/file_batch.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <thread>

#include "document/file_error.h"
#include "document/parallel.h"
#include "files/internal/batch_entry.h"
#include "files/internal/fill_queue.h"

namespace tarvin {

using namespace file_internals;

namespace {

constexpr unsigned mostWriterThreads = 8;
constexpr std::size_t filesPerThread = 4;

}  // namespace

FileBatch::FileBatch(Durability durability, NewFiles newFiles) : durability_(durability), newFiles_(newFiles) { }

FileBatch::~FileBatch()
{
    // New bytes never put in place, old files swapped out, copies no longer needed.
    for (const auto& entry : entries_)
        entry->removeTemporary();
}

void FileBatch::add(const std::string& fileName, std::span<const std::uint8_t> bytes)
{
    add(fileName, [bytes](const BytesPut& put) { put(bytes); });
}

unsigned writerThreads(std::size_t count)
{
    unsigned processors = std::thread::hardware_concurrency();
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        processors = static_cast<unsigned>(CPU_COUNT(&allowed));
    const std::size_t byFiles = count / filesPerThread;
    const std::size_t threads = std::min({std::size_t{processors}, std::size_t{mostWriterThreads}, byFiles});
    return static_cast<unsigned>(std::max<std::size_t>(threads, 1));
}

void FileBatch::add(const std::string& fileName, const BytesWriter& write)
{
    std::optional<mode_t> newMode;
    std::unique_ptr<BatchEntry> entry =
        startEntry(fileName, cleanedFolders_, newMode, false, newFiles_ == NewFiles::Direct);
    if (writtenInOrder(*entry)) {
        writeInOrder(*entry, write);
    } else {
        std::vector<std::uint8_t> buffer;
        try {
            fillTemporary(*entry, write, durability_, buffer);
        } catch (...) {
            entry->removeTemporary();
            throw;
        }
    }
    entries_.push_back(std::move(entry));
}

void FileBatch::addAll(const std::vector<std::string>& fileNames, const IndexedBytesWriterMaker& makeWriter,
                       unsigned threads)
{
    const std::size_t count = fileNames.size();
    if (count == 0)
        return;
    if (threads == 0)
        threads = writerThreads(count);
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, count));
    if (threads <= 1) {
        const IndexedBytesWriter write = makeWriter();
        const std::size_t before = entries_.size();
        try {
            for (std::size_t k = 0; k < count; ++k)
                add(fileNames[k], [&](const BytesPut& put) { write(k, put); });
        } catch (...) {
            for (std::size_t k = before; k < entries_.size(); ++k)
                entries_[k]->removeTemporary();
            entries_.resize(before);
            throw;
        }
        return;
    }

    std::vector<IndexedBytesWriter> writers;
    for (unsigned t = 0; t < threads; ++t)
        writers.push_back(makeWriter());
    std::vector<std::unique_ptr<BatchEntry>> made(count);
    FillQueue queue(made, durability_);
    reserveDescriptors(count);
    std::optional<PartThreads> others;
    {
        // The threads start with the signals held and keep them so: the handlers run on this thread,
        // the one that registers the temporaries.
        const InterruptionsHeld held;
        others.emplace(threads, [&](std::size_t t) { queue.fill(writers[t]); });
    }
    const std::size_t group = std::max<std::size_t>(count / (4 * threads), 1);
    std::optional<mode_t> newMode;
    // Held while the temporaries are made, not while waiting for a device or for the other threads.
    std::optional<InterruptionsHeld> held;
    for (std::size_t k = 0; k < count && k < queue.firstFailure(); ++k) {
        try {
            if (!held)
                held.emplace();
            made[k] = startEntry(fileNames[k], cleanedFolders_, newMode, true, newFiles_ == NewFiles::Direct);
            if (!writtenInOrder(*made[k])) {
                if (queue.push(k) >= group)
                    queue.release();
                continue;
            }
            held.reset();
            // A device takes its bytes as add would give them: after every file before it, none failed.
            queue.finish(k, writers[0]);
            if (queue.firstFailure() < k)
                break;
            const IndexedBytesWriter& write = writers[0];
            writeInOrder(*made[k], [&](const BytesPut& put) { write(k, put); });
            queue.finishOne();
        } catch (...) {
            queue.fail(k, std::current_exception());
            break;
        }
    }
    held.reset();
    queue.close();
    queue.fill(writers[0]);
    others->join();

    if (const std::size_t failed = queue.firstFailure(); failed < count) {
        for (const auto& entry : made)
            if (entry)
                entry->removeTemporary();
        std::rethrow_exception(queue.errorOf(failed));
    }
    for (auto& entry : made)
        entries_.push_back(std::move(entry));
}

void FileBatch::commit()
{
    const InterruptionsHeld held;
    const bool several = entries_.size() > 1;
    std::size_t k = 0;
    try {
        for (; k < entries_.size(); ++k) {
            BatchEntry& entry = *entries_[k];
            if (entry.placed)
                continue;
            if (entry.target.kind == Kind::InPlace) {
                rewriteInPlace(entry.fileName, entry.target.path, entry.newBytes, entry.oldBytes, entry.temporary);
            } else if (entry.direct) {
                // Already under its name: it stays there from now on.
                if (entry.handle.get() >= 0 && entry.handle.close() != 0)
                    throw FileError::fromErrno(errno, entry.fileName);
                entry.temporary.clear();
                entry.registration.reset();
            } else {
                // Unless the thread that filled it closed it already.
                if (entry.handle.get() >= 0)
                    closeKeepingLock(entry);
                if (several && entry.target.exists) {
                    // The old file, swapped out below, is locked too while it waits in the temporary name.
                    entry.oldHolder = FileHandle(::open(entry.target.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
                    if (entry.oldHolder.get() >= 0)
                        ::flock(entry.oldHolder.get(), LOCK_EX | LOCK_NB);
                }
                // In a batch the old file is swapped out rather than dropped, so that it can come back.
                if (several && entry.target.exists
                    && ::renameat2(AT_FDCWD, entry.temporary.c_str(), AT_FDCWD, entry.target.path.c_str(),
                                   RENAME_EXCHANGE)
                           == 0) {
                    entry.exchanged = true;
                } else if (::rename(entry.temporary.c_str(), entry.target.path.c_str()) != 0) {
                    throw FileError::fromErrno(errno, entry.fileName);
                } else {
                    entry.temporary.clear();
                    entry.registration.reset();
                }
            }
            entry.placed = true;
        }
    } catch (...) {
        // Back as it was: the files put in place are taken out again, in reverse.
        while (k-- > 0) {
            BatchEntry& entry = *entries_[k];
            if (entry.target.kind == Kind::Stream)
                continue;
            if (entry.target.kind == Kind::InPlace) {
                try {
                    rewriteInPlace(entry.fileName, entry.target.path, entry.oldBytes, entry.oldBytes, entry.temporary);
                } catch (const FileError&) {
                    entry.temporary.clear();  // the copy stays: it holds the old bytes
                }
            } else if (entry.exchanged) {
                ::renameat2(AT_FDCWD, entry.temporary.c_str(), AT_FDCWD, entry.target.path.c_str(), RENAME_EXCHANGE);
                entry.exchanged = false;
            } else if (!entry.target.exists) {
                ::unlink(entry.target.path.c_str());
            }
            entry.placed = false;
        }
        throw;
    }
    std::vector<std::string> folders;
    for (const auto& entry : entries_) {
        if (entry->target.kind == Kind::Stream)
            continue;
        entry->removeTemporary();  // the old file swapped out, or the copy kept aside
        const std::string folder = folderOf(entry->target.path);
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    }
    if (durability_ == Durability::Synced)
        for (const std::string& folder : folders)
            syncFolder(folder);
}

void checkReplaceable(const std::string& fileName)
{
    (void)targetOf(fileName);
}

void writeFileAtomically(const std::string& fileName, std::span<const std::uint8_t> bytes, Durability durability)
{
    FileBatch batch(durability);
    batch.add(fileName, bytes);
    batch.commit();
}

void writeFileAtomically(const std::string& fileName, const BytesWriter& write, Durability durability)
{
    FileBatch batch(durability);
    batch.add(fileName, write);
    batch.commit();
}

}  // namespace tarvin
