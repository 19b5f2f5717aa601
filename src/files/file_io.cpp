#include "files/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "document/file_error.h"

namespace tarvin {
namespace {

using Cause = FileError::Cause;

class FileHandle {
public:
    explicit FileHandle(int fd = -1) : fd_(fd) { }
    FileHandle(FileHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) { }
    FileHandle& operator=(FileHandle&& other) noexcept
    {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~FileHandle()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now, reporting the error a late write may only show here.
    int close()
    {
        if (fd_ < 0)
            return 0;
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

// --- interruptions -----------------------------------------------------------------------------

// The temporary files in progress, for the signal handler to remove: plain pointers it can read.
constexpr std::size_t temporarySlots = 1024;
std::array<std::atomic<char*>, temporarySlots> temporaries{};
std::atomic<std::size_t> nextSlot{0};
constexpr std::array<int, 3> interruptions{SIGINT, SIGTERM, SIGHUP};
std::array<struct sigaction, 3> previousActions{};
std::once_flag handlersInstalled;

extern "C" void removeTemporariesAndStop(int signal)
{
    for (std::atomic<char*>& slot : temporaries)
        if (char* name = slot.load())
            ::unlink(name);
    for (std::size_t k = 0; k < interruptions.size(); ++k)
        if (interruptions[k] == signal)
            ::sigaction(signal, &previousActions[k], nullptr);
    // Delivered once this handler returns: the program ends as the signal would have ended it.
    ::raise(signal);
}

void installHandlers()
{
    std::call_once(handlersInstalled, [] {
        for (std::size_t k = 0; k < interruptions.size(); ++k) {
            struct sigaction current { };
            if (::sigaction(interruptions[k], nullptr, &current) != 0)
                continue;
            previousActions[k] = current;
            // An ignored signal stays ignored (nohup), and a program's own handler is left alone.
            if (current.sa_handler != SIG_DFL || (current.sa_flags & SA_SIGINFO) != 0)
                continue;
            struct sigaction ours { };
            ours.sa_handler = removeTemporariesAndStop;
            sigemptyset(&ours.sa_mask);
            for (int signal : interruptions)
                sigaddset(&ours.sa_mask, signal);
            ::sigaction(interruptions[k], &ours, nullptr);
        }
    });
}

// A temporary file the signal handler removes while it is registered.
class Registration {
public:
    Registration() = default;
    explicit Registration(const std::string& name)
    {
        installHandlers();
        char* copy = ::strdup(name.c_str());
        if (copy == nullptr)
            return;
        // From where the last one went: a batch of many files takes the slots one after another.
        const std::size_t start = nextSlot.load(std::memory_order_relaxed);
        for (std::size_t n = 0; n < temporaries.size(); ++n) {
            const std::size_t k = (start + n) % temporaries.size();
            char* expected = nullptr;
            if (temporaries[k].compare_exchange_strong(expected, copy)) {
                slot_ = k;
                nextSlot.store((k + 1) % temporaries.size(), std::memory_order_relaxed);
                return;
            }
        }
        std::free(copy);  // all slots taken: removed on failures, though not on a signal
    }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    ~Registration() { release(); }
    void release()
    {
        if (slot_ < temporaries.size())
            std::free(temporaries[slot_].exchange(nullptr));
        slot_ = temporaries.size();
    }

private:
    std::size_t slot_ = temporaries.size();
};

// Holds SIGINT, SIGTERM and SIGHUP back while files are put in place, so that a batch is placed whole.
class InterruptionsHeld {
public:
    InterruptionsHeld()
    {
        sigset_t held;
        sigemptyset(&held);
        for (int signal : interruptions)
            sigaddset(&held, signal);
        ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
    }
    InterruptionsHeld(const InterruptionsHeld&) = delete;
    InterruptionsHeld& operator=(const InterruptionsHeld&) = delete;
    ~InterruptionsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

private:
    sigset_t previous_{};
};

// --- plain reading and writing -----------------------------------------------------------------

// Waits until fd is ready for events, at most wait.
void waitFor(int fd, short events, std::chrono::milliseconds wait, const std::string& fileName)
{
    pollfd entry{fd, events, 0};
    for (;;) {
        const int ready = ::poll(&entry, 1, static_cast<int>(wait.count()));
        if (ready > 0)
            return;
        if (ready == 0)
            throw FileError(Cause::TimedOut, fileName,
                            "nothing for " + std::to_string(wait.count() / 1000) + " seconds");
        if (errno != EINTR)
            throw FileError::fromErrno(errno, fileName);
    }
}

void writeAll(int fd, std::span<const std::uint8_t> bytes, const std::string& fileName,
              std::chrono::milliseconds wait = streamWait)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                waitFor(fd, POLLOUT, wait, fileName);
                continue;
            }
            throw FileError::fromErrno(errno, fileName);
        }
        done += static_cast<std::size_t>(put);
    }
}

void writeAllAt(int fd, std::span<const std::uint8_t> bytes, const std::string& fileName)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            throw FileError::fromErrno(errno, fileName);
        }
        done += static_cast<std::size_t>(put);
    }
}

std::string folderOf(const std::string& fileName)
{
    const auto slash = fileName.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : fileName.substr(0, slash);
}

std::string baseOf(const std::string& fileName)
{
    const auto slash = fileName.find_last_of('/');
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

void syncFolder(const std::string& folder)
{
    FileHandle handle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (handle.get() >= 0)
        ::fsync(handle.get());  // some file systems refuse it for folders; the rename stands either way
}

// When this run began: temporary files older than that are an earlier run's.
const timespec runStart = [] {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}();

bool olderThanThisRun(const struct stat& info)
{
    return info.st_mtim.tv_sec < runStart.tv_sec
           || (info.st_mtim.tv_sec == runStart.tv_sec && info.st_mtim.tv_nsec < runStart.tv_nsec);
}

constexpr std::string_view temporaryMark = ".tarvin-";
constexpr std::size_t randomLength = 6;

bool isTemporaryName(std::string_view name)
{
    if (name.size() < temporaryMark.size() + randomLength || name.front() != '.')
        return false;
    const std::string_view tail = name.substr(name.size() - randomLength - temporaryMark.size());
    if (!tail.starts_with(temporaryMark))
        return false;
    return std::all_of(tail.begin() + static_cast<std::ptrdiff_t>(temporaryMark.size()), tail.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// A new temporary file beside target: ".NAME.tarvin-XXXXXX" (".NAME.tarvin-copy-XXXXXX" for a copy),
// or ".tarvin-XXXXXX" when the name is too long for that. Locked, so a later run sees it is alive.
FileHandle makeTemporary(const std::string& target, const std::string& fileName, std::string& temporary,
                         bool copy = false)
{
    const std::string folder = folderOf(target);
    const std::string mark = copy ? ".tarvin-copy-XXXXXX" : ".tarvin-XXXXXX";
    temporary = folder + "/." + baseOf(target) + mark;
    FileHandle file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (file.get() < 0 && errno == ENAMETOOLONG) {
        temporary = folder + "/" + mark;
        file = FileHandle(::mkostemp(temporary.data(), O_CLOEXEC));
    }
    if (file.get() < 0 && errno == ENOENT)
        throw FileError(Cause::FileNotFound, fileName, "no such folder");
    if (file.get() < 0)
        throw FileError::fromErrno(errno, fileName);
    ::flock(file.get(), LOCK_EX | LOCK_NB);
    return file;
}

// --- what a write replaces ---------------------------------------------------------------------

enum class Kind { New, Replace, InPlace, Stream };

struct Target {
    std::string path;  // the file to write: fileName, or the file its link names
    bool exists = false;
    struct stat info { };
    Kind kind = Kind::New;
};

// A link that another user planted in a sticky, world-writable folder is not followed, as the kernel's
// protected_symlinks would not let it be followed either (unless the folder's owner owns it).
void refuseForeignLink(const std::string& fileName, const struct stat& link)
{
    struct stat folder { };
    if (::stat(folderOf(fileName).c_str(), &folder) != 0)
        return;
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    if (shared && link.st_uid != ::geteuid() && link.st_uid != folder.st_uid)
        throw FileError(Cause::AccessDenied, fileName, "a link another user owns, in a shared folder");
}

Target targetOf(const std::string& fileName)
{
    if (fileName.empty())
        throw FileError(Cause::InvalidFileName, fileName);
    Target target;
    target.path = fileName;
    struct stat link { };
    if (::lstat(fileName.c_str(), &link) != 0) {
        if (errno == ENOENT)
            return target;  // made anew (a missing folder shows when the temporary file is made)
        throw FileError::fromErrno(errno, fileName);
    }
    if (S_ISLNK(link.st_mode)) {
        refuseForeignLink(fileName, link);
        if (::stat(fileName.c_str(), &target.info) != 0) {
            if (errno == ENOENT)
                throw FileError(Cause::InvalidFileName, fileName, "a link to nothing");
            if (errno == ELOOP)
                throw FileError(Cause::InvalidFileName, fileName, "a loop of links");
            throw FileError::fromErrno(errno, fileName);
        }
        // Through a link the file it names is replaced, and the link stays a link.
        char* resolved = ::realpath(fileName.c_str(), nullptr);
        if (resolved == nullptr)
            throw FileError::fromErrno(errno, fileName);
        target.path = resolved;
        std::free(resolved);
    } else {
        target.info = link;
    }
    target.exists = true;
    const mode_t mode = target.info.st_mode;
    if (S_ISDIR(mode))
        throw FileError::fromErrno(EISDIR, fileName);
    if (S_ISCHR(mode) || S_ISFIFO(mode)) {
        target.kind = Kind::Stream;  // a terminal, /dev/null, a pipe someone reads: they take the bytes
        return target;
    }
    if (!S_ISREG(mode))
        throw FileError(Cause::NotRegularFile, fileName);
    // A file marked read-only stays as it is, also for a user who could replace it.
    if ((mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        throw FileError(Cause::AccessDenied, fileName);
    if (::access(target.path.c_str(), W_OK) != 0)
        throw FileError::fromErrno(errno, fileName);
    target.kind = target.info.st_nlink > 1 ? Kind::InPlace : Kind::Replace;
    return target;
}

void writeStream(const std::string& fileName, const Target& target, const BytesWriter& write)
{
    // Without blocking: a FIFO that nobody reads refuses at once instead of waiting for a reader.
    FileHandle file(::open(target.path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0 && errno == ENXIO)
        throw FileError(Cause::NotRegularFile, fileName, "nobody reads it");
    if (file.get() < 0)
        throw FileError::fromErrno(errno, fileName);
    write([&](std::span<const std::uint8_t> piece) { writeAll(file.get(), piece, fileName); });
    if (file.close() != 0)
        throw FileError::fromErrno(errno, fileName);
}

// Pieces gathered into writes of a useful size, in a buffer that a thread keeps from file to file.
class BufferedWriter {
public:
    BufferedWriter(int fd, const std::string& fileName, std::vector<std::uint8_t>& buffer)
        : fd_(fd), fileName_(fileName), buffer_(buffer)
    {
        buffer_.clear();
    }
    void put(std::span<const std::uint8_t> piece)
    {
        if (buffer_.size() + piece.size() > capacity)
            flush();
        if (piece.size() >= capacity) {
            writeAll(fd_, piece, fileName_);
        } else {
            if (buffer_.capacity() < capacity)
                buffer_.reserve(capacity);  // only when a piece is gathered: a whole picture goes straight out
            buffer_.insert(buffer_.end(), piece.begin(), piece.end());
        }
    }
    void flush()
    {
        writeAll(fd_, buffer_, fileName_);
        buffer_.clear();
    }

private:
    static constexpr std::size_t capacity = 1 << 16;
    int fd_;
    const std::string& fileName_;
    std::vector<std::uint8_t>& buffer_;
};

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

std::vector<std::uint8_t> wholeFile(const std::string& path)
{
    InputFile file(path);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.size()));
    file.readAt(0, bytes.data(), bytes.size());
    return bytes;
}

}  // namespace

// --- the batch ---------------------------------------------------------------------------------

struct FileBatch::Entry {
    std::string fileName;
    Target target;
    std::string temporary;  // the new bytes; for InPlace, the copy of the old ones
    FileHandle handle;
    FileHandle lockHolder;                     // the temporary's lock while it is put in place
    FileHandle oldHolder;                      // the old file's lock while it waits in the temporary name
    std::optional<Registration> registration;  // never for a copy: it must outlive a kill
    std::vector<std::uint8_t> newBytes;        // InPlace only
    std::vector<std::uint8_t> oldBytes;        // InPlace only
    mode_t mode = 0;                           // the temporary's: the old file's, or a new file's under the umask
    bool placed = false;
    bool exchanged = false;  // the temporary name holds the old file since it was put in place

    void removeTemporary()
    {
        if (!temporary.empty())
            ::unlink(temporary.c_str());
        temporary.clear();
        registration.reset();
        lockHolder.close();
        oldHolder.close();
    }
};

FileBatch::FileBatch(Durability durability) : durability_(durability) { }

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

namespace {

using Entry = FileBatch::Entry;

bool writtenInOrder(const Entry& entry)
{
    return entry.target.kind == Kind::Stream || entry.target.kind == Kind::InPlace;
}

// The part of an add that stays on the thread taking the signals: what stands at fileName is checked,
// the folder's leftovers are removed once, and a plain file's temporary is made and registered. A new
// file's mode is worked out once per call (the umask is read by setting it, which no two threads may do).
// A caller that makes many holds the signals back itself, once for all of them.
std::unique_ptr<Entry> startEntry(const std::string& fileName, std::vector<std::string>& cleanedFolders,
                                  std::optional<mode_t>& newMode, bool interruptionsHeld = false)
{
    auto entry = std::make_unique<Entry>();
    entry->fileName = fileName;
    entry->target = targetOf(fileName);
    const Target& target = entry->target;
    if (target.kind == Kind::Stream)
        return entry;
    const std::string folder = folderOf(target.path);
    if (std::find(cleanedFolders.begin(), cleanedFolders.end(), folder) == cleanedFolders.end()) {
        removeStaleTemporaries(folder);
        cleanedFolders.push_back(folder);
    }
    if (target.kind == Kind::InPlace)
        return entry;
    if (target.exists) {
        entry->mode = target.info.st_mode & 07777;
    } else {
        if (!newMode)
            newMode = newFileMode();
        entry->mode = *newMode;
    }
    // Registered before a signal can find it unregistered.
    std::optional<InterruptionsHeld> held;
    if (!interruptionsHeld)
        held.emplace();
    entry->handle = makeTemporary(target.path, fileName, entry->temporary);
    entry->registration.emplace(entry->temporary);
    return entry;
}

// A device or FIFO takes its bytes now; a hard-linked file gets its copy kept aside and its new bytes
// held for the commit. On a failure nothing of the entry is left.
void writeInOrder(Entry& entry, const BytesWriter& write)
{
    const std::string& fileName = entry.fileName;
    const Target& target = entry.target;
    if (target.kind == Kind::Stream) {
        writeStream(fileName, target, write);
        entry.placed = true;
        return;
    }
    // Every name of the file keeps seeing the same bytes: it is rewritten where it is, and its old
    // bytes wait in a synced copy beside it until that is done.
    entry.oldBytes = wholeFile(target.path);
    try {
        entry.handle = makeTemporary(target.path, fileName, entry.temporary, true);
        writeAll(entry.handle.get(), entry.oldBytes, fileName);
        if (::fsync(entry.handle.get()) != 0 || entry.handle.close() != 0)
            throw FileError::fromErrno(errno, fileName);
    } catch (const FileError& error) {
        entry.removeTemporary();
        throw FileError(error.cause(), fileName,
                        "no copy of this hard-linked file could be kept aside while it is rewritten",
                        error.systemError());
    }
    try {
        write([&](std::span<const std::uint8_t> piece) {
            entry.newBytes.insert(entry.newBytes.end(), piece.begin(), piece.end());
        });
    } catch (...) {
        entry.removeTemporary();  // the copy is not needed: the file was not touched
        throw;
    }
}

// A plain file's temporary filled with its bytes, owner, group and mode. Any thread may run it.
void fillTemporary(const Entry& entry, const BytesWriter& write, Durability durability,
                   std::vector<std::uint8_t>& buffer)
{
    const std::string& fileName = entry.fileName;
    const Target& target = entry.target;
    const int fd = entry.handle.get();
    BufferedWriter out(fd, fileName, buffer);
    write([&](std::span<const std::uint8_t> piece) { out.put(piece); });
    out.flush();
    if (target.exists) {
        // The same owner and group, or no replacement at all.
        struct stat made { };
        if (::fstat(fd, &made) != 0)
            throw FileError::fromErrno(errno, fileName);
        if ((made.st_uid != target.info.st_uid || made.st_gid != target.info.st_gid)
            && ::fchown(fd, target.info.st_uid, target.info.st_gid) != 0)
            throw FileError(Cause::AccessDenied, fileName, "its owner and group cannot be kept", errno);
    }
    if (::fchmod(fd, entry.mode) != 0 || (durability == Durability::Synced && ::fsync(fd) != 0))
        throw FileError::fromErrno(errno, fileName);
}

// Closed once complete, for the error a late write may only show now; the lock stays on with the
// duplicate until the file is in place, so that no cleanup takes it for a dead run's.
void closeKeepingLock(Entry& entry)
{
    entry.lockHolder = FileHandle(::dup(entry.handle.get()));
    if (entry.handle.close() != 0)
        throw FileError::fromErrno(errno, entry.fileName);
}

constexpr unsigned mostWriterThreads = 8;
constexpr std::size_t filesPerThread = 4;

// The files of one addAll whose temporaries wait for their bytes, handed from the thread that makes
// them to the threads that fill them. They are handed over in groups: waking the threads for every
// file costs the maker more than it saves.
class FillQueue {
public:
    FillQueue(const std::vector<std::unique_ptr<Entry>>& entries, Durability durability)
        : entries_(entries), durability_(durability), errors_(entries.size())
    { }

    // A temporary made, to be filled once released. Gives how many wait unreleased.
    std::size_t push(std::size_t index)
    {
        const std::lock_guard lock(mutex_);
        waiting_.push_back(index);
        return waiting_.size() - released_;
    }
    // Those pushed so far may be filled.
    void release()
    {
        {
            const std::lock_guard lock(mutex_);
            released_ = waiting_.size();
        }
        ready_.notify_all();
    }
    // No more come: the threads stop once the queue is empty.
    void close()
    {
        {
            const std::lock_guard lock(mutex_);
            released_ = waiting_.size();
            closed_ = true;
        }
        ready_.notify_all();
    }
    // A file done without the queue.
    void finishOne()
    {
        const std::lock_guard lock(mutex_);
        ++finished_;
    }

    // A filling thread's work: until the queue is closed and empty.
    void fill(const IndexedBytesWriter& write)
    {
        std::vector<std::uint8_t> buffer;
        while (const std::optional<std::size_t> index = take(true))
            fillOne(*index, write, buffer);
    }
    // Releases what waits and fills alongside the other threads until count files are done.
    void finish(std::size_t count, const IndexedBytesWriter& write)
    {
        release();
        std::vector<std::uint8_t> buffer;
        while (const std::optional<std::size_t> index = take(false))
            fillOne(*index, write, buffer);
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return finished_ >= count; });
    }

    void fail(std::size_t index, std::exception_ptr error)
    {
        errors_[index] = std::move(error);
        std::size_t first = firstFailure_.load();
        while (index < first && !firstFailure_.compare_exchange_weak(first, index)) {
        }
    }
    std::size_t firstFailure() const { return firstFailure_.load(); }
    // Once every thread is done.
    const std::exception_ptr& errorOf(std::size_t index) const { return errors_[index]; }

private:
    // The next file released; none once the queue is empty (and, when waiting, closed).
    std::optional<std::size_t> take(bool wait)
    {
        std::unique_lock lock(mutex_);
        if (wait)
            ready_.wait(lock, [&] { return taken_ < released_ || closed_; });
        if (taken_ == released_)
            return std::nullopt;
        return waiting_[taken_++];
    }
    // After a failure a file after the failed one is not written: its error would never be reported.
    void fillOne(std::size_t index, const IndexedBytesWriter& write, std::vector<std::uint8_t>& buffer)
    {
        if (index < firstFailure()) {
            try {
                Entry& entry = *entries_[index];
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

    const std::vector<std::unique_ptr<Entry>>& entries_;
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

}  // namespace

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
    std::unique_ptr<Entry> entry = startEntry(fileName, cleanedFolders_, newMode);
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
    std::vector<std::unique_ptr<Entry>> made(count);
    FillQueue queue(made, durability_);
    std::vector<std::thread> pool;
    reserveDescriptors(count);
    // The first thread starts the others, so that this one can go on making temporaries.
    const auto startOthers = [&](std::vector<std::thread>& others) {
        for (unsigned t = 2; t < threads; ++t) {
            try {
                others.emplace_back([&, t] { queue.fill(writers[t]); });
            } catch (const std::system_error&) {
                return;  // fewer threads
            }
        }
    };
    {
        // The threads start with the signals held and keep them so: the handlers run on this thread,
        // the one that registers the temporaries.
        const InterruptionsHeld held;
        try {
            pool.emplace_back([&] {
                std::vector<std::thread> others;
                startOthers(others);
                queue.fill(writers[1]);
                for (std::thread& other : others)
                    other.join();
            });
        } catch (const std::system_error&) {
            // None: this one fills them all.
        }
    }
    const std::size_t group = std::max<std::size_t>(count / (4 * threads), 1);
    std::optional<mode_t> newMode;
    // Held while the temporaries are made, not while waiting for a device or for the other threads.
    std::optional<InterruptionsHeld> held;
    for (std::size_t k = 0; k < count && k < queue.firstFailure(); ++k) {
        try {
            if (!held)
                held.emplace();
            made[k] = startEntry(fileNames[k], cleanedFolders_, newMode, true);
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
    for (std::thread& thread : pool)
        thread.join();

    if (const std::size_t failed = queue.firstFailure(); failed < count) {
        for (const auto& entry : made)
            if (entry)
                entry->removeTemporary();
        std::rethrow_exception(queue.errorOf(failed));
    }
    for (auto& entry : made)
        entries_.push_back(std::move(entry));
}

namespace {

// Rewrites a hard-linked file where it is; on a failure its old bytes go back.
void rewriteInPlace(const std::string& fileName, const std::string& path, std::span<const std::uint8_t> bytes,
                    std::span<const std::uint8_t> old, const std::string& copy)
{
    FileHandle file(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    if (file.get() < 0)
        throw FileError::fromErrno(errno, fileName);
    try {
        writeAllAt(file.get(), bytes, fileName);
        if (::ftruncate(file.get(), static_cast<off_t>(bytes.size())) != 0 || ::fsync(file.get()) != 0)
            throw FileError::fromErrno(errno, fileName);
    } catch (const FileError& error) {
        try {
            writeAllAt(file.get(), old, fileName);
            if (::ftruncate(file.get(), static_cast<off_t>(old.size())) != 0 || ::fsync(file.get()) != 0)
                throw FileError::fromErrno(errno, fileName);
        } catch (const FileError&) {
            throw FileError(error.cause(), fileName, "its old bytes are kept in " + shownName(copy),
                            error.systemError());
        }
        throw;
    }
}

}  // namespace

void FileBatch::commit()
{
    const InterruptionsHeld held;
    const bool several = entries_.size() > 1;
    std::size_t k = 0;
    try {
        for (; k < entries_.size(); ++k) {
            Entry& entry = *entries_[k];
            if (entry.placed)
                continue;
            if (entry.target.kind == Kind::InPlace) {
                rewriteInPlace(entry.fileName, entry.target.path, entry.newBytes, entry.oldBytes, entry.temporary);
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
            Entry& entry = *entries_[k];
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

// --- the rest ----------------------------------------------------------------------------------

InputFile::InputFile(const std::string& fileName, std::chrono::milliseconds wait) : fileName_(fileName), wait_(wait)
{
    if (fileName.empty())
        throw FileError(Cause::InvalidFileName, fileName);
    // Opening a FIFO that nobody writes would wait for ever; without a writer it then reads as empty.
    fd_ = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0 && errno == ENXIO)
        throw FileError(Cause::NotRegularFile, fileName);
    if (fd_ < 0)
        throw FileError::fromErrno(errno, fileName);
    struct stat info { };
    if (::fstat(fd_, &info) != 0) {
        const int error = errno;
        ::close(fd_);
        throw FileError::fromErrno(error, fileName);
    }
    if (S_ISDIR(info.st_mode)) {
        ::close(fd_);
        throw FileError::fromErrno(EISDIR, fileName);
    }
    regular_ = S_ISREG(info.st_mode);
    size_ = regular_ ? static_cast<std::uint64_t>(info.st_size) : 0;
}

InputFile::~InputFile()
{
    ::close(fd_);
}

void InputFile::readAt(std::uint64_t offset, std::uint8_t* out, std::size_t count) const
{
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(fd_, out + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw FileError::fromErrno(errno, fileName_);
        }
        if (got == 0)
            throw FileError(Cause::ReadBeyondEnd, fileName_);
        done += static_cast<std::size_t>(got);
    }
}

std::size_t InputFile::readSome(std::uint8_t* out, std::size_t count)
{
    for (;;) {
        const ssize_t got = ::read(fd_, out, count);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // A pipe or device with nothing yet: waited for, within a bound.
            waitFor(fd_, POLLIN, wait_, fileName_);
            continue;
        }
        if (errno != EINTR)
            throw FileError::fromErrno(errno, fileName_);
    }
}

FileBytes readFileBytes(const std::string& fileName, std::size_t limit, bool keepPrefix)
{
    InputFile file(fileName);
    return readFileBytes(file, limit, keepPrefix);
}

FileBytes readFileBytes(InputFile& file, std::size_t limit, bool keepPrefix)
{
    FileBytes result;
    if (file.isRegular()) {
        if (file.size() > limit && !keepPrefix)
            return FileBytes{{}, true};
        result.bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(file.size(), limit)));
    }
    // One byte past the limit tells a stream that is too long.
    const std::size_t readLimit = limit + 1;
    // Through a buffer left uninitialised, a regular file in one read of its size and one byte more:
    // zeroing a 64 KiB buffer first took longer than reading a small picture.
    constexpr std::size_t streamStep = 65536;
    std::size_t step = streamStep;
    if (file.isRegular())
        step = static_cast<std::size_t>(std::min<std::uint64_t>(file.size(), limit)) + 1;
    std::unique_ptr<std::uint8_t[]> chunk;
    std::size_t chunkSize = 0;
    while (result.bytes.size() < readLimit) {
        const std::size_t want = std::min(step, readLimit - result.bytes.size());
        if (want > chunkSize) {
            chunk = std::make_unique_for_overwrite<std::uint8_t[]>(want);
            chunkSize = want;
        }
        const std::size_t got = file.readSome(chunk.get(), want);
        if (got == 0)
            break;
        result.bytes.insert(result.bytes.end(), chunk.get(), chunk.get() + got);
        step = streamStep;
    }
    if (result.bytes.size() > limit) {
        result.cut = true;
        if (keepPrefix)
            result.bytes.resize(limit);
        else
            result.bytes.clear();
    }
    return result;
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

FileLock::FileLock(const std::string& fileName, std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        FileHandle file(::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        struct stat opened { };
        if (file.get() < 0 || ::fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode))
            return;  // nothing to lock: reading it tells what is wrong
        while (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR)
                throw FileError::fromErrno(errno, fileName);
            if (std::chrono::steady_clock::now() >= deadline)
                throw FileError(Cause::InUse, fileName);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // The holder may have replaced the file meanwhile: the lock must be on the one there now.
        struct stat now { };
        if (::stat(fileName.c_str(), &now) == 0 && now.st_dev == opened.st_dev && now.st_ino == opened.st_ino) {
            fd_ = ::dup(file.get());
            if (fd_ < 0)
                throw FileError::fromErrno(errno, fileName);
            return;
        }
    }
}

FileLock::~FileLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::optional<FileIdentity> identityOf(const std::string& fileName)
{
    struct stat info { };
    if (fileName.empty() || ::stat(fileName.c_str(), &info) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                        static_cast<std::uint64_t>(info.st_size), static_cast<std::int64_t>(info.st_mtim.tv_sec),
                        static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

void removeStaleTemporaries(const std::string& folder)
{
    FileHandle handle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (handle.get() < 0)
        return;
    DIR* listing = ::fdopendir(::dup(handle.get()));
    if (listing == nullptr)
        return;
    std::vector<std::string> candidates;
    while (const dirent* entry = ::readdir(listing))
        if (isTemporaryName(entry->d_name))
            candidates.emplace_back(entry->d_name);
    ::closedir(listing);
    for (const std::string& name : candidates) {
        struct stat info { };
        if (::fstatat(handle.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)
            || info.st_uid != ::geteuid() || !olderThanThisRun(info))
            continue;
        // Locked: a live run is still writing it.
        FileHandle file(::openat(handle.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat opened { };
        if (file.get() < 0 || ::flock(file.get(), LOCK_EX | LOCK_NB) != 0 || ::fstat(file.get(), &opened) != 0
            || opened.st_ino != info.st_ino || opened.st_dev != info.st_dev)
            continue;
        ::unlinkat(handle.get(), name.c_str(), 0);
    }
}

}  // namespace tarvin
