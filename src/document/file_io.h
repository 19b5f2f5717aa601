#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tarvin {

struct FileBytes {
    std::vector<std::uint8_t> bytes;
    bool cut = false;  // the file holds more than the limit
};

// Reads a file whole if it holds at most limit bytes. A longer one gives cut, with its first limit bytes
// when keepPrefix, else with none (a regular file's size tells without reading it). Pipes and devices are
// read like files, and a FIFO that nobody writes reads as empty rather than waiting. Throws FileError.
FileBytes readFileBytes(const std::string& fileName, std::size_t limit, bool keepPrefix = false);

// Writes bytes to fileName through a temporary file beside it that replaces it only once complete, so a
// failed write leaves an existing file whole. A file with no write bits is refused as read-only, a device
// takes the bytes itself, and through a link the file it names is replaced. Throws FileError.
void writeFileAtomically(const std::string& fileName, std::span<const std::uint8_t> bytes);

}  // namespace tarvin
