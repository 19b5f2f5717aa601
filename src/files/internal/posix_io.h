#pragma once

// The system calls under every part of files/: a descriptor that closes itself, whole reads and writes.

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "files/input_file.h"

namespace tarvin::file_internals {

// A descriptor closed when it goes.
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

// Waits until fd is ready for events, at most wait.
void waitFor(int fd, short events, std::chrono::milliseconds wait, const std::string& fileName);
void writeAll(int fd, std::span<const std::uint8_t> bytes, const std::string& fileName,
              std::chrono::milliseconds wait = streamWait);
void writeAllAt(int fd, std::span<const std::uint8_t> bytes, const std::string& fileName);

std::string folderOf(const std::string& fileName);
std::string baseOf(const std::string& fileName);
void syncFolder(const std::string& folder);

}  // namespace tarvin::file_internals
