#include "files/internal/write_target.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdlib>

#include "document/file_error.h"
#include "files/input_file.h"

namespace tarvin::file_internals {
namespace {

using Cause = FileError::Cause;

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

}  // namespace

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
        // A pipe or device through a link (/dev/stdout) takes the bytes where it is: the kernel's name for
        // a pipe ("pipe:[123]") is no path to resolve.
        if (S_ISCHR(target.info.st_mode) || S_ISFIFO(target.info.st_mode)) {
            target.exists = true;
            target.kind = Kind::Stream;
            return target;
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

}  // namespace tarvin::file_internals
