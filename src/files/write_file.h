#pragma once

// Replacing whole files on POSIX. Names are bytes, passed to the system as they are.
//
// A replaced file is the old or the new one at every moment, also after a kill or a power cut: the new
// bytes go to a temporary file beside it, ".NAME.tarvin-XXXXXX", which takes the old file's owner, group
// and mode and is renamed over it once complete (the folder is then synced). The temporary file is
// locked while it lives; SIGINT, SIGTERM and SIGHUP remove it, and a later write into the same folder
// removes those that an earlier, killed run left (older than this run, and locked by nobody). A file
// with several hard links is rewritten in place instead, from a synced copy ".NAME.tarvin-copy-XXXXXX"
// that is kept aside until the rewrite is done.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace tarvin {

// Synced: on the disk before it replaces the old file, so that a crash leaves the old or the new one.
// Unsynced: left to the system's own time, for files that can be made again (exported pictures).
enum class Durability { Synced, Unsynced };

// Throws the FileError that writing fileName would throw for what stands there now (a folder, a
// read-only file, a FIFO nobody reads, a link that must not be followed), so that a batch of writes can
// be refused before the first one.
void checkReplaceable(const std::string& fileName);

// Writes bytes to fileName as described at the top: a failed write leaves an existing file whole. A file
// with no write bits is refused as read-only; a terminal or another character device, or a FIFO that
// someone reads, takes the bytes itself; other devices, sockets and FIFOs nobody reads are refused. A
// link is followed to the file it names, except a dangling or looping one, and except a link another
// user owns in a sticky, world-writable folder (unless that user owns the folder). Throws FileError.
void writeFileAtomically(const std::string& fileName, std::span<const std::uint8_t> bytes,
                         Durability durability = Durability::Synced);

// Bytes made piece by piece: a writer hands every piece of the file to put, in order.
using BytesPut = std::function<void(std::span<const std::uint8_t> piece)>;
using BytesWriter = std::function<void(const BytesPut& put)>;
// The same, the file's bytes streamed from write as it makes them, never held whole.
void writeFileAtomically(const std::string& fileName, const BytesWriter& write,
                         Durability durability = Durability::Synced);

}  // namespace tarvin
