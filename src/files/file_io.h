#pragma once

// Reading and replacing whole files on POSIX. Names are bytes, passed to the system as they are.
//
// A replaced file is the old or the new one at every moment, also after a kill or a power cut: the new
// bytes go to a temporary file beside it, ".NAME.tarvin-XXXXXX", which takes the old file's owner, group
// and mode and is renamed over it once complete (the folder is then synced). The temporary file is
// locked while it lives; SIGINT, SIGTERM and SIGHUP remove it, and a later write into the same folder
// removes those that an earlier, killed run left (older than this run, and locked by nobody). A file
// with several hard links is rewritten in place instead, from a synced copy ".NAME.tarvin-copy-XXXXXX"
// that is kept aside until the rewrite is done.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tarvin {

// How long a pipe or device may keep the program waiting for its next bytes.
inline constexpr std::chrono::milliseconds streamWait{5000};

// A file open for reading. Folders are refused, a FIFO that nobody writes reads as empty, and a pipe or
// device that gives nothing for wait fails as TimedOut. Throws FileError.
class InputFile {
public:
    explicit InputFile(const std::string& fileName, std::chrono::milliseconds wait = streamWait);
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
    std::chrono::milliseconds wait_;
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
// read like files, within InputFile's bounds. Throws FileError.
FileBytes readFileBytes(const std::string& fileName, std::size_t limit, bool keepPrefix = false);
// The same for a file already open, from where its reading stands.
FileBytes readFileBytes(InputFile& file, std::size_t limit, bool keepPrefix = false);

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

// The bytes of the file at index, handed to put piece by piece.
using IndexedBytesWriter = std::function<void(std::size_t index, const BytesPut& put)>;
// Makes one writer for each thread that writes files, so that a writer may keep its buffers between files.
using IndexedBytesWriterMaker = std::function<IndexedBytesWriter()>;

// How many threads addAll uses for count files when not told: the processors this program may run on,
// at most 8, and no more than one for every 4 files.
unsigned writerThreads(std::size_t count);

// Files written all or nothing: each add writes its temporary file; commit puts them all in place, and
// when one fails, the ones already placed are put back as they were. An uncommitted batch removes its
// temporary files. Devices take their bytes on add.
class FileBatch {
public:
    explicit FileBatch(Durability durability = Durability::Synced);
    ~FileBatch();
    FileBatch(const FileBatch&) = delete;
    FileBatch& operator=(const FileBatch&) = delete;

    // Throws FileError; the batch then stays as it was before the call.
    void add(const std::string& fileName, std::span<const std::uint8_t> bytes);
    void add(const std::string& fileName, const BytesWriter& write);
    // Adds fileNames[k] with the bytes a writer gives for k, as add would one by one in order, but with
    // the bytes made and written by up to threads threads at once (0: writerThreads). The temporary files
    // are made and registered on the calling thread, which alone takes SIGINT, SIGTERM and SIGHUP; the
    // others hold them back. On a failure the batch stays as it was before the call, and the error thrown
    // is the one of the first file, in order, that failed. Throws FileError, or what a writer throws.
    void addAll(const std::vector<std::string>& fileNames, const IndexedBytesWriterMaker& makeWriter,
                unsigned threads = 0);
    // Throws FileError; every file is then as it was before the batch.
    void commit();

    struct Entry;

private:
    Durability durability_;
    std::vector<std::unique_ptr<Entry>> entries_;
    std::vector<std::string> cleanedFolders_;
};

// An exclusive advisory lock (flock) on the file at fileName, for a read-change-write of it: held on the
// file that is there once it is granted, also when another program replaced it while this one waited.
// Waits at most wait for another holder (then InUse). Nothing is locked for a file that is not there or
// not a regular file. Throws FileError.
class FileLock {
public:
    explicit FileLock(const std::string& fileName, std::chrono::milliseconds wait = std::chrono::seconds(30));
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_ = -1;
};

// What tells a file apart from the one it was: which file it is, its size and when it was last written.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};
// The identity of the file at fileName (through links); none when nothing is there.
std::optional<FileIdentity> identityOf(const std::string& fileName);

// Removes the temporary files that interrupted runs left in folder: names of the form
// ".NAME.tarvin-XXXXXX" (or ".tarvin-XXXXXX"), owned by this user, older than this run and locked by
// nobody. Errors are ignored: this is housekeeping. The writer calls it once per folder it writes into.
void removeStaleTemporaries(const std::string& folder);

}  // namespace tarvin
