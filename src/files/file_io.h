#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tarvin {

// A file open for reading. Folders are refused, and a FIFO that nobody writes reads as empty rather
// than waiting. Throws FileError.
class InputFile {
public:
    explicit InputFile(const std::string& fileName);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool isRegular() const { return regular_; }
    // A regular file's size.
    std::uint64_t size() const { return size_; }
    // count bytes from offset of a regular file; fewer there is a read beyond the end.
    void readAt(std::uint64_t offset, std::uint8_t* out, std::size_t count) const;
    // The next bytes of the file, at most count; 0 at its end.
    std::size_t readSome(std::uint8_t* out, std::size_t count);

private:
    std::string fileName_;
    int fd_ = -1;
    bool regular_ = false;
    std::uint64_t size_ = 0;
};

struct FileBytes {
    std::vector<std::uint8_t> bytes;
    bool cut = false;  // the file holds more than the limit
};

// Reads a file whole if it holds at most limit bytes. A longer one gives cut, with its first limit bytes
// when keepPrefix, else with none (a regular file's size tells without reading it). Pipes and devices are
// read like files, and a FIFO that nobody writes reads as empty rather than waiting. Throws FileError.
FileBytes readFileBytes(const std::string& fileName, std::size_t limit, bool keepPrefix = false);
// The same for a file already open, from where its reading stands.
FileBytes readFileBytes(InputFile& file, std::size_t limit, bool keepPrefix = false);

// Synced: on the disk before it replaces the old file, so that a crash leaves the old or the new one.
// Unsynced: left to the system's own time, for files that can be made again (exported pictures).
enum class Durability { Synced, Unsynced };

// Writes bytes to fileName through a temporary file beside it that replaces it only once complete, so a
// failed write leaves an existing file whole. A file with no write bits is refused as read-only, a device
// takes the bytes itself, and through a link the file it names is replaced. Throws FileError.
// Throws the FileError that writeFileAtomically would throw for what stands at fileName now (a folder, a
// read-only file), so that a batch of writes can be refused before the first one.
void checkReplaceable(const std::string& fileName);

void writeFileAtomically(const std::string& fileName, std::span<const std::uint8_t> bytes,
                         Durability durability = Durability::Synced);

}  // namespace tarvin
