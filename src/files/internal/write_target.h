#pragma once

// What a write replaces: the file a name stands for, how it is written, and the pieces of its bytes.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "files/internal/posix_io.h"
#include "files/write_file.h"

namespace tarvin::file_internals {

enum class Kind { New, Replace, InPlace, Stream };

struct Target {
    std::string path;  // the file to write: fileName, or the file its link names
    bool exists = false;
    struct stat info { };
    Kind kind = Kind::New;
};

// What stands at fileName, checked for a write. Throws FileError.
Target targetOf(const std::string& fileName);

// A device or FIFO given its bytes.
void writeStream(const std::string& fileName, const Target& target, const BytesWriter& write);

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

// A new file's mode under the umask. Reads the umask by setting it: no two threads may call it at once.
mode_t newFileMode();

std::vector<std::uint8_t> wholeFile(const std::string& path);

}  // namespace tarvin::file_internals
