#include "files/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "document/file_error.h"

namespace tarvin {
namespace {

using Cause = FileError::Cause;

class FileHandle {
public:
    explicit FileHandle(int fd) : fd_(fd) { }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now, reporting the error a late write may only show here.
    int close()
    {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

void writeAll(int fd, std::span<const std::uint8_t> bytes, const std::string& fileName)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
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

// Whether something stands at fileName, in info; throws for what cannot be replaced.
bool replaceable(const std::string& fileName, struct stat& info)
{
    if (fileName.empty())
        throw FileError(Cause::InvalidFileName, fileName);
    if (::stat(fileName.c_str(), &info) != 0)
        return false;
    if (S_ISDIR(info.st_mode))
        throw FileError::fromErrno(EISDIR, fileName);
    if (!S_ISREG(info.st_mode))
        return true;  // a device or pipe takes the bytes itself
    // A file marked read-only stays as it is, also for a user who could replace it.
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        throw FileError(Cause::AccessDenied, fileName);
    if (::access(fileName.c_str(), W_OK) != 0)
        throw FileError::fromErrno(errno, fileName);
    return true;
}

}  // namespace

InputFile::InputFile(const std::string& fileName) : fileName_(fileName)
{
    if (fileName.empty())
        throw FileError(Cause::InvalidFileName, fileName);
    // Opening a FIFO that nobody writes would wait for ever; without a writer it then reads as empty.
    fd_ = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0)
        throw FileError::fromErrno(errno, fileName);
    const int flags = ::fcntl(fd_, F_GETFL);
    struct stat info { };
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0 || ::fstat(fd_, &info) != 0) {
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
    std::vector<std::uint8_t> chunk(65536);
    while (result.bytes.size() < readLimit) {
        const std::size_t got = file.readSome(chunk.data(), std::min(chunk.size(), readLimit - result.bytes.size()));
        if (got == 0)
            break;
        result.bytes.insert(result.bytes.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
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
    struct stat info { };
    (void)replaceable(fileName, info);
}

void writeFileAtomically(const std::string& fileName, std::span<const std::uint8_t> bytes, Durability durability)
{
    struct stat info { };
    const bool exists = replaceable(fileName, info);
    if (exists && !S_ISREG(info.st_mode)) {
        // A device or pipe cannot be replaced; it takes the bytes itself.
        FileHandle file(::open(fileName.c_str(), O_WRONLY | O_CLOEXEC));
        if (file.get() < 0)
            throw FileError::fromErrno(errno, fileName);
        writeAll(file.get(), bytes, fileName);
        if (file.close() != 0)
            throw FileError::fromErrno(errno, fileName);
        return;
    }
    // Through a link the file it names is replaced, and the link stays a link.
    std::string target = fileName;
    struct stat linkInfo { };
    if (exists && ::lstat(fileName.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode)) {
        char* resolved = ::realpath(fileName.c_str(), nullptr);
        if (resolved == nullptr)
            throw FileError::fromErrno(errno, fileName);
        target = resolved;
        std::free(resolved);
    }

    std::string temporary = folderOf(target) + "/.tarvin-XXXXXX";
    FileHandle file(::mkstemp(temporary.data()));
    if (file.get() < 0 && errno == ENOENT)
        throw FileError(Cause::FileNotFound, fileName, "no such folder");
    if (file.get() < 0)
        throw FileError::fromErrno(errno, fileName);
    try {
        writeAll(file.get(), bytes, fileName);
        const mode_t mode = exists ? (info.st_mode & 07777) : [] {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            return static_cast<mode_t>(0666 & ~mask);
        }();
        if (::fchmod(file.get(), mode) != 0 || (durability == Durability::Synced && ::fsync(file.get()) != 0))
            throw FileError::fromErrno(errno, fileName);
        if (file.close() != 0)
            throw FileError::fromErrno(errno, fileName);
        if (::rename(temporary.c_str(), target.c_str()) != 0)
            throw FileError::fromErrno(errno, fileName);
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
}

}  // namespace tarvin
