#pragma once

// One file of a batch: what stands there, its temporary file, and the steps from its bytes to its place.

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "files/internal/temporary.h"
#include "files/internal/write_target.h"
#include "files/write_file.h"

namespace tarvin::file_internals {

struct BatchEntry {
    std::string fileName;
    Target target;
    std::string temporary;  // the new bytes; for InPlace, the copy of the old ones
    FileHandle handle;
    FileHandle lockHolder;                     // the temporary's lock while it is put in place
    FileHandle oldHolder;                      // the old file's lock while it waits in the temporary name
    std::optional<Registration> registration;  // never for a copy: it must outlive a kill
    std::vector<std::uint8_t> newBytes;        // InPlace only
    std::vector<std::uint8_t> oldBytes;        // InPlace only
    mode_t mode = 0;                           // the temporary's: the old file's, or a new file's under the umask
    bool placed = false;
    bool exchanged = false;  // the temporary name holds the old file since it was put in place
    bool direct = false;     // a new file made under its own name: temporary is that name until commit

    void removeTemporary()
    {
        if (!temporary.empty())
            ::unlink(temporary.c_str());
        temporary.clear();
        registration.reset();
        lockHolder.close();
        oldHolder.close();
    }
};

inline bool writtenInOrder(const BatchEntry& entry)
{
    return entry.target.kind == Kind::Stream || entry.target.kind == Kind::InPlace;
}

// The part of an add that stays on the thread taking the signals: what stands at fileName is checked,
// the folder's leftovers are removed once, and a plain file's temporary is made and registered. A new
// file's mode is worked out once per call (the umask is read by setting it, which no two threads may do).
// A caller that makes many holds the signals back itself, once for all of them. With direct, a file that
// is not there is made under its own name instead (exclusively: one made there meanwhile is not taken)
// and registered as its temporary would be.
std::unique_ptr<BatchEntry> startEntry(const std::string& fileName, std::vector<std::string>& cleanedFolders,
                                       std::optional<mode_t>& newMode, bool interruptionsHeld = false,
                                       bool direct = false);

// A device or FIFO takes its bytes now; a hard-linked file gets its copy kept aside and its new bytes
// held for the commit. On a failure nothing of the entry is left.
void writeInOrder(BatchEntry& entry, const BytesWriter& write);

// A plain file's temporary filled with its bytes, owner, group and mode. Any thread may run it.
void fillTemporary(const BatchEntry& entry, const BytesWriter& write, Durability durability,
                   std::vector<std::uint8_t>& buffer);

// Closed once complete, for the error a late write may only show now; the lock stays on with the
// duplicate until the file is in place, so that no cleanup takes it for a dead run's.
void closeKeepingLock(BatchEntry& entry);

// Rewrites a hard-linked file where it is; on a failure its old bytes go back.
void rewriteInPlace(const std::string& fileName, const std::string& path, std::span<const std::uint8_t> bytes,
                    std::span<const std::uint8_t> old, const std::string& copy);

}  // namespace tarvin::file_internals
