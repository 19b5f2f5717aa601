#pragma once

// Files written all or nothing, from one thread or from several.

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "files/write_file.h"

namespace tarvin {

namespace file_internals {
struct BatchEntry;
}

// The bytes of the file at index, handed to put piece by piece.
using IndexedBytesWriter = std::function<void(std::size_t index, const BytesPut& put)>;
// Makes one writer for each thread that writes files, so that a writer may keep its buffers between files.
using IndexedBytesWriterMaker = std::function<IndexedBytesWriter()>;

// How many threads addAll uses for count files when not told: the processors this program may run on,
// at most 8, and no more than one for every 4 files.
unsigned writerThreads(std::size_t count);

// Where a batch writes a file that is not there yet. Renamed: into a temporary beside it, renamed to its
// name on commit (the name shows nothing or the whole file at every moment, also after a kill).
// Direct: created under its own name, which nothing else can have taken meanwhile, and removed again
// when the batch fails, is interrupted or is dropped: one step less for each of many new pictures,
// whose half-written files only a kill or a power cut could leave. Existing files are always replaced
// through a temporary.
enum class NewFiles { Renamed, Direct };

// Files written all or nothing: each add writes its temporary file; commit puts them all in place, and
// when one fails, the ones already placed are put back as they were. An uncommitted batch removes its
// temporary files. Devices take their bytes on add.
class FileBatch {
public:
    explicit FileBatch(Durability durability = Durability::Synced, NewFiles newFiles = NewFiles::Renamed);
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

private:
    Durability durability_;
    NewFiles newFiles_;
    std::vector<std::unique_ptr<file_internals::BatchEntry>> entries_;
    std::vector<std::string> cleanedFolders_;
};

}  // namespace tarvin
