#pragma once

// Reading files on POSIX. Names are bytes, passed to the system as they are.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarvin {

// How long a pipe or device may keep the program waiting for its next bytes.
inline constexpr std::chrono::milliseconds streamWait{5000};
// How often InputFile::onWait's check runs while waiting.
inline constexpr std::chrono::milliseconds waitSlice{50};

// A file open for reading. Folders are refused, a FIFO that nobody writes reads as empty, and a pipe or
// device that gives nothing for wait fails as TimedOut. Throws FileError.
class InputFile {
public:
    explicit InputFile(const std::string& fileName, std::chrono::milliseconds wait = streamWait);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Called about every waitSlice while a pipe or device keeps the reader waiting; it may throw to stop
    // the wait (a user's Stop), which then leaves the file as it is.
    void onWait(std::function<void()> check) { onWait_ = std::move(check); }

    bool isRegular() const { return regular_; }
    // A regular file's size.
    std::uint64_t size() const { return size_; }
    // count bytes from offset of a regular file; fewer there is a read beyond the end.
    void readAt(std::uint64_t offset, std::uint8_t* out, std::size_t count) const;
    // Up to count bytes from offset of a regular file, fewer only where it ends; how many were read.
    std::size_t readUpTo(std::uint64_t offset, std::uint8_t* out, std::size_t count) const;
    // The next bytes of the file, at most count; 0 at its end.
    std::size_t readSome(std::uint8_t* out, std::size_t count);

private:
    void waitForBytes();

    std::string fileName_;
    std::chrono::milliseconds wait_;
    std::function<void()> onWait_;
    int fd_ = -1;
    bool regular_ = false;
    std::uint64_t size_ = 0;
};

// Reads of a regular file at offsets through a window of its bytes from where a small read missed it:
// small reads close together (the heads and codes of small records) take one system call for many.
// A read of a quarter of the window or more goes straight into its destination.
class WindowedReader {
public:
    WindowedReader(const InputFile& file, std::size_t windowSize);
    // As InputFile::readAt.
    void readAt(std::uint64_t offset, std::uint8_t* out, std::size_t count);

private:
    const InputFile& file_;
    std::size_t windowSize_;
    std::unique_ptr<std::uint8_t[]> window_;
    std::uint64_t start_ = 0;
    std::size_t held_ = 0;
};

// The whole of a regular file (its size when it was opened), read in one piece into memory of its own;
// a large file into the largest pages the system gives, so that reading it costs a few page faults, not
// one for every 4 KiB. Throws FileError, as readAt does.
std::shared_ptr<const std::uint8_t> readWholeFile(const InputFile& file);

struct FileBytes {
    std::vector<std::uint8_t> bytes;
    bool cut = false;  // the file holds more than the limit
};

// Reads a file whole if it holds at most limit bytes. A longer one gives cut, with its first limit bytes
// when keepPrefix, else with none (a regular file's size tells without reading it). Pipes and devices are
// read like files, within InputFile's bounds. Throws FileError.
FileBytes readFileBytes(const std::string& fileName, std::size_t limit, bool keepPrefix = false);
// The same for a file already open, from where its reading stands.
FileBytes readFileBytes(InputFile& file, std::size_t limit, bool keepPrefix = false);

}  // namespace tarvin
