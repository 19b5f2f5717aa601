#include "files/internal/batch_entry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "document/file_error.h"
#include "files/temporaries.h"

namespace tarvin::file_internals {

using Cause = FileError::Cause;

std::unique_ptr<BatchEntry> startEntry(const std::string& fileName, std::vector<std::string>& cleanedFolders,
                                       std::optional<mode_t>& newMode, bool interruptionsHeld, bool direct)
{
    auto entry = std::make_unique<BatchEntry>();
    entry->fileName = fileName;
    entry->target = targetOf(fileName);
    const Target& target = entry->target;
    if (target.kind == Kind::Stream)
        return entry;
    const std::string folder = folderOf(target.path);
    if (std::find(cleanedFolders.begin(), cleanedFolders.end(), folder) == cleanedFolders.end()) {
        removeStaleTemporaries(folder);
        cleanedFolders.push_back(folder);
    }
    if (target.kind == Kind::InPlace)
        return entry;
    if (target.exists) {
        entry->mode = target.info.st_mode & 07777;
    } else {
        if (!newMode)
            newMode = newFileMode();
        entry->mode = *newMode;
    }
    // Registered before a signal can find it unregistered.
    std::optional<InterruptionsHeld> held;
    if (!interruptionsHeld)
        held.emplace();
    if (direct && !target.exists) {
        // Any failure here (a name taken since it was looked at, a missing folder) goes the usual way,
        // which reports it as before.
        entry->handle =
            FileHandle(::open(target.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (entry->handle.get() >= 0) {
            entry->direct = true;
            entry->temporary = target.path;
            entry->registration.emplace(entry->temporary);
            return entry;
        }
    }
    entry->handle = makeTemporary(target.path, fileName, entry->temporary);
    entry->registration.emplace(entry->temporary);
    return entry;
}

void writeInOrder(BatchEntry& entry, const BytesWriter& write)
{
    const std::string& fileName = entry.fileName;
    const Target& target = entry.target;
    if (target.kind == Kind::Stream) {
        writeStream(fileName, target, write);
        entry.placed = true;
        return;
    }
    // Every name of the file keeps seeing the same bytes: it is rewritten where it is, and its old
    // bytes wait in a synced copy beside it until that is done.
    entry.oldBytes = wholeFile(target.path);
    try {
        entry.handle = makeTemporary(target.path, fileName, entry.temporary, true);
        writeAll(entry.handle.get(), entry.oldBytes, fileName);
        if (::fsync(entry.handle.get()) != 0 || entry.handle.close() != 0)
            throw FileError::fromErrno(errno, fileName);
    } catch (const FileError& error) {
        entry.removeTemporary();
        throw FileError(error.cause(), fileName,
                        "no copy of this hard-linked file could be kept aside while it is rewritten",
                        error.systemError());
    }
    try {
        write([&](std::span<const std::uint8_t> piece) {
            entry.newBytes.insert(entry.newBytes.end(), piece.begin(), piece.end());
        });
    } catch (...) {
        entry.removeTemporary();  // the copy is not needed: the file was not touched
        throw;
    }
}

void fillTemporary(const BatchEntry& entry, const BytesWriter& write, Durability durability,
                   std::vector<std::uint8_t>& buffer)
{
    const std::string& fileName = entry.fileName;
    const Target& target = entry.target;
    const int fd = entry.handle.get();
    BufferedWriter out(fd, fileName, buffer);
    write([&](std::span<const std::uint8_t> piece) { out.put(piece); });
    out.flush();
    if (target.exists) {
        // The same owner and group, or no replacement at all.
        struct stat made { };
        if (::fstat(fd, &made) != 0)
            throw FileError::fromErrno(errno, fileName);
        if ((made.st_uid != target.info.st_uid || made.st_gid != target.info.st_gid)
            && ::fchown(fd, target.info.st_uid, target.info.st_gid) != 0)
            throw FileError(Cause::AccessDenied, fileName, "its owner and group cannot be kept", errno);
    }
    if (::fchmod(fd, entry.mode) != 0 || (durability == Durability::Synced && ::fsync(fd) != 0))
        throw FileError::fromErrno(errno, fileName);
}

void closeKeepingLock(BatchEntry& entry)
{
    // A file under its own name is no temporary that a cleanup could take for a dead run's.
    if (!entry.direct)
        entry.lockHolder = FileHandle(::dup(entry.handle.get()));
    if (entry.handle.close() != 0)
        throw FileError::fromErrno(errno, entry.fileName);
}

void rewriteInPlace(const std::string& fileName, const std::string& path, std::span<const std::uint8_t> bytes,
                    std::span<const std::uint8_t> old, const std::string& copy)
{
    FileHandle file(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    if (file.get() < 0)
        throw FileError::fromErrno(errno, fileName);
    try {
        writeAllAt(file.get(), bytes, fileName);
        if (::ftruncate(file.get(), static_cast<off_t>(bytes.size())) != 0 || ::fsync(file.get()) != 0)
            throw FileError::fromErrno(errno, fileName);
    } catch (const FileError& error) {
        try {
            writeAllAt(file.get(), old, fileName);
            if (::ftruncate(file.get(), static_cast<off_t>(old.size())) != 0 || ::fsync(file.get()) != 0)
                throw FileError::fromErrno(errno, fileName);
        } catch (const FileError&) {
            throw FileError(error.cause(), fileName, "its old bytes are kept in " + shownName(copy),
                            error.systemError());
        }
        throw;
    }
}

}  // namespace tarvin::file_internals
