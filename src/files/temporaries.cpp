#include "files/temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string_view>
#include <vector>

#include "document/file_error.h"
#include "files/internal/temporary.h"

namespace tarvin {
namespace file_internals {
namespace {

using Cause = FileError::Cause;

// The temporary files in progress, for the signal handler to remove: plain pointers it can read.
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

}  // namespace

Registration::Registration(const std::string& name)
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

void Registration::release()
{
    if (slot_ < temporaries.size())
        std::free(temporaries[slot_].exchange(nullptr));
    slot_ = temporaries.size();
}

InterruptionsHeld::InterruptionsHeld()
{
    sigset_t held;
    sigemptyset(&held);
    for (int signal : interruptions)
        sigaddset(&held, signal);
    ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

FileHandle makeTemporary(const std::string& target, const std::string& fileName, std::string& temporary, bool copy)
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

}  // namespace file_internals

using namespace file_internals;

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
