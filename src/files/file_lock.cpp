#include "files/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "document/file_error.h"
#include "files/internal/posix_io.h"

namespace tarvin {

using file_internals::FileHandle;
using Cause = FileError::Cause;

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

}  // namespace tarvin
