#pragma once

// Locking a file for a read-change-write, and telling whether it changed since it was read.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace tarvin {

// An exclusive advisory lock (flock) on the file at fileName, for a read-change-write of it: held on the
// file that is there once it is granted, also when another program replaced it while this one waited.
// Waits at most wait for another holder (then InUse). Nothing is locked for a file that is not there or
// not a regular file. Throws FileError.
class FileLock {
public:
    explicit FileLock(const std::string& fileName, std::chrono::milliseconds wait = std::chrono::seconds(30));
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_ = -1;
};

// What tells a file apart from the one it was: which file it is, its size and when it was last written.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};
// The identity of the file at fileName (through links); none when nothing is there.
std::optional<FileIdentity> identityOf(const std::string& fileName);

}  // namespace tarvin
