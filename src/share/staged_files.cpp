/*
 * Writes a group of files in two stages. Adding a file checks its target, resolves it to one
 * absolute path and writes the bytes to a temporary file in the target's folder; committing
 * renames the temporary files in turn. Devices and pipes are kept in memory until then.
 */
#include "share/staged_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "document/file_error.h"
#include "files/file_io.h"

namespace tarvin {
namespace {

std::string folderOf(const std::string& path)
{
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

mode_t newFileMode()
{
    // The mask can be read only by setting it, so it is set to 0 and put back at once. A mask of
    // 022 gives mode 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

StagedFiles::~StagedFiles()
{
    if (committed_)
        return;
    for (const Staged& s : staged_)
        if (!s.temporary.empty())
            ::unlink(s.temporary.c_str());
}

void StagedFiles::add(const std::string& fileName, std::span<const std::uint8_t> bytes)
{
    if (fileName.empty())
        throw FileError(FileError::Cause::InvalidFileName, fileName);
    // A folder, a read-only file or one the user may not replace is refused before anything is written.
    checkReplaceable(fileName);
    struct stat info { };
    const bool exists = ::stat(fileName.c_str(), &info) == 0;
    std::string target = fileName;
    if (exists) {
        // With the links resolved, the rename replaces the file a link leads to and not the link,
        // and two names for one file compare equal below.
        char* resolved = ::realpath(fileName.c_str(), nullptr);
        if (resolved == nullptr)
            throw FileError::fromErrno(errno, fileName);
        target = resolved;
        std::free(resolved);
    } else {
        target = std::filesystem::absolute(fileName).lexically_normal().string();
    }
    const bool twice = std::any_of(staged_.begin(), staged_.end(), [&](const Staged& s) { return s.target == target; });
    if (twice)
        throw FileError(FileError::Cause::CannotStore, fileName, "the export would write this file twice");
    // A rename would put an ordinary file in the place of the device or pipe, so its bytes are
    // kept for commit().
    if (exists && !S_ISREG(info.st_mode)) {
        staged_.push_back(Staged{fileName, target, {}, std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
        return;
    }
    // In the target's own folder, since rename() cannot move a file to another file system.
    std::string temporary = folderOf(target) + "/.tarvin-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0 && errno == ENOENT)
        throw FileError(FileError::Cause::FileNotFound, fileName, "no such folder");
    if (fd < 0)
        throw FileError::fromErrno(errno, fileName);
    ::close(fd);
    // Recorded before the bytes are written, as mkstemp has already created the file: if the write
    // throws, the destructor still finds it and removes it.
    staged_.push_back(Staged{fileName, target, temporary, {}});
    try {
        writeFileAtomically(temporary, bytes, Durability::Unsynced);
    } catch (const FileError& e) {
        // The message names the file asked for, not the temporary one.
        throw FileError(e.cause(), fileName, {}, e.systemError());
    }
    // mkstemp makes a file only its owner can use, and a rename keeps the mode. So the mode is set
    // here, to that of the file being replaced or to the usual one for a new file.
    if (::chmod(temporary.c_str(), exists ? (info.st_mode & 07777) : newFileMode()) != 0)
        throw FileError::fromErrno(errno, fileName);
}

void StagedFiles::commit()
{
    for (Staged& s : staged_) {
        if (s.temporary.empty()) {
            writeFileAtomically(s.name, s.forDevice, Durability::Unsynced);
            continue;
        }
        if (::rename(s.temporary.c_str(), s.target.c_str()) != 0)
            throw FileError::fromErrno(errno, s.name);
        s.temporary.clear();
    }
    committed_ = true;
}

}  // namespace tarvin
