#include "files/internal/posix_io.h"

#include <fcntl.h>
#include <poll.h>

#include <cerrno>

#include "document/file_error.h"

namespace tarvin::file_internals {

using Cause = FileError::Cause;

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

void writeAll(int fd, std::span<const std::uint8_t> bytes, const std::string& fileName, std::chrono::milliseconds wait)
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

}  // namespace tarvin::file_internals
