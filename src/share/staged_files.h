#pragma once

// Files written together or not at all. Each file goes in full, through the atomic writer, to a
// temporary file beside its target as soon as it is added; only commit() renames them onto their
// targets, so a failure before then leaves every target as it was.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tarvin {

class StagedFiles {
public:
    StagedFiles() = default;
    ~StagedFiles();  // removes the temporary files not committed
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    // Refuses (FileError) a name given twice, a folder, a read-only file, a file the user may not
    // replace, a missing folder, and every failure to write. Through a link the file it names is
    // replaced; a device or pipe takes the bytes itself at commit().
    void add(const std::string& fileName, std::span<const std::uint8_t> bytes);
    // Moves every file into place, in the order added. Throws FileError.
    void commit();

private:
    struct Staged {
        std::string name;  // as given
        std::string target;
        std::string temporary;                // empty for a device
        std::vector<std::uint8_t> forDevice;  // its bytes, written at commit()
    };
    std::vector<Staged> staged_;
    bool committed_ = false;
};

}  // namespace tarvin
