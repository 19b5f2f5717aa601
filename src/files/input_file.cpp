#include "files/input_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "document/file_error.h"
#include "files/internal/posix_io.h"

namespace tarvin {

using file_internals::waitFor;
using Cause = FileError::Cause;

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

void InputFile::waitForBytes()
{
    if (!onWait_) {
        waitFor(fd_, POLLIN, wait_, fileName_);
        return;
    }
    // In slices, so that the check can end the wait long before the bound.
    for (auto left = wait_;; left -= waitSlice) {
        onWait_();
        try {
            waitFor(fd_, POLLIN, std::min(left, waitSlice), fileName_);
            return;
        } catch (const FileError& e) {
            if (e.cause() != Cause::TimedOut)
                throw;
            if (left <= waitSlice)
                throw FileError(Cause::TimedOut, fileName_,
                                "nothing for " + std::to_string(wait_.count() / 1000) + " seconds");
        }
    }
}

void InputFile::readAt(std::uint64_t offset, std::uint8_t* out, std::size_t count) const
{
    if (readUpTo(offset, out, count) < count)
        throw FileError(Cause::ReadBeyondEnd, fileName_);
}

std::size_t InputFile::readUpTo(std::uint64_t offset, std::uint8_t* out, std::size_t count) const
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
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

WindowedReader::WindowedReader(const InputFile& file, std::size_t windowSize) : file_(file), windowSize_(windowSize) { }

void WindowedReader::readAt(std::uint64_t offset, std::uint8_t* out, std::size_t count)
{
    if (count == 0)
        return;
    const bool inWindow = offset >= start_ && offset - start_ <= held_ && held_ - (offset - start_) >= count;
    if (!inWindow) {
        if (count >= windowSize_ / 4) {
            file_.readAt(offset, out, count);
            return;
        }
        if (!window_)
            window_ = std::make_unique_for_overwrite<std::uint8_t[]>(windowSize_);
        // Up to the file's end; the window then holds less, and a read past the end still fails.
        const std::uint64_t left = file_.size() > offset ? file_.size() - offset : 0;
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(left, windowSize_));
        held_ = 0;  // nothing valid while it is refilled, should the read fail
        held_ = file_.readUpTo(offset, window_.get(), std::max(want, count));
        start_ = offset;
        if (held_ < count) {
            file_.readAt(offset, out, count);  // fails as a read beyond the end
            return;
        }
    }
    std::memcpy(out, window_.get() + (offset - start_), count);
}

std::size_t InputFile::readSome(std::uint8_t* out, std::size_t count)
{
    for (;;) {
        const ssize_t got = ::read(fd_, out, count);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // A pipe or device with nothing yet: waited for, within a bound.
            waitForBytes();
            continue;
        }
        if (errno != EINTR)
            throw FileError::fromErrno(errno, fileName_);
    }
}

namespace {

// The size of the pages that transparent huge pages give.
constexpr std::size_t hugePage = std::size_t{2} << 20;
constexpr std::size_t page = 4096;

// size bytes of memory that no other allocation shares, starting on a huge page, and told to take huge
// pages: every whole huge page within it then comes in one fault, the rest in pages of 4 KiB, so that it
// holds no more memory than its size rounded up to 4 KiB.
std::shared_ptr<std::uint8_t> hugeBlock(std::size_t size)
{
    const std::size_t length = (size + page - 1) / page * page;
    void* reserved = ::mmap(nullptr, length + hugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (reserved == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(reserved);
    const std::uintptr_t aligned = (start + hugePage - 1) / hugePage * hugePage;
    if (aligned > start)
        ::munmap(reserved, aligned - start);
    if (const std::uintptr_t end = start + length + hugePage; end > aligned + length)
        ::munmap(reinterpret_cast<void*>(aligned + length), end - aligned - length);
    auto* block = reinterpret_cast<std::uint8_t*>(aligned);
    // Only a hint: without huge pages the block is as any other memory.
    ::madvise(block, length, MADV_HUGEPAGE);
    return std::shared_ptr<std::uint8_t>(block, [length](std::uint8_t* b) { ::munmap(b, length); });
}

}  // namespace

std::shared_ptr<const std::uint8_t> readWholeFile(const InputFile& file)
{
    const auto size = static_cast<std::size_t>(file.size());
    std::shared_ptr<std::uint8_t> block;
    if (size >= hugePage)
        block = hugeBlock(size);
    else
        block = std::shared_ptr<std::uint8_t>(new std::uint8_t[std::max<std::size_t>(size, 1)],
                                              std::default_delete<std::uint8_t[]>());
    file.readAt(0, block.get(), size);
    return block;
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

}  // namespace tarvin
