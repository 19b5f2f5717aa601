// The writer and reader of whole files: what replacing a file keeps, what it refuses, what it leaves behind.

#include "files/file_batch.h"
#include "files/file_lock.h"
#include "files/input_file.h"
#include "files/temporaries.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "document/file_error.h"
#include "support/save_checks.h"
#include "support/temp_folder.h"

namespace tarvin {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Cause = FileError::Cause;
using support::asExpected;
using support::cannotDropPrivileges;
using support::expectFileError;
using support::fileErrorOf;
using support::mentions;
using support::pattern;

// Each test works on files below dir_. leftovers() gives the paths of temporaries still lying
// there, so an empty result means the writer cleaned up after itself.
class FileIo : public support::SaveFolderTest { };

TEST_F(FileIo, WriteReplacesAnExistingFileAndKeepsItsMode)
{
    const std::string file = store("old.sba", pattern(100, 3));
    // Mode 0640 differs from the 0644 that a new file gets under the common umask 022, so a
    // replacement that forgot to copy the mode would be noticed there.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const Bytes bytes = pattern(40, 1);
    writeFileAtomically(file, bytes);
    EXPECT_EQ(load(file), bytes);
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(FileIo, WriteThroughALinkReplacesTheFileItNames)
{
    const std::string file = store("real.sba", pattern(30, 2));
    const std::string link = path("link.sba");
    // The link's target is relative and has to be resolved from the link's folder, not from the
    // working directory. Renaming a new file onto the link itself would leave real.sba old and
    // turn the link into a plain file.
    fs::create_symlink("real.sba", link);
    const Bytes bytes = pattern(40, 1);
    writeFileAtomically(link, bytes);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(load(file), bytes);
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

TEST_F(FileIo, WriteNewFileHonoursTheUmask)
{
    // The umask belongs to the whole process. The error is caught and looked at only after the
    // mask is put back, so a failed assertion cannot leave 027 set for later tests. The expected
    // mode is 0666 without the bits of 027, which is 0640.
    const mode_t mask = ::umask(027);
    const std::string file = path("new.sba");
    const auto error = fileErrorOf([&] { writeFileAtomically(file, pattern(40, 1)); });
    ::umask(mask);
    ASSERT_FALSE(error) << error->what();
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_TRUE(leftovers().empty());
}

// The kernel lets root write whatever the mode says, so the refusal has to come from the writer
// looking at the mode bits, not from a failing open.
TEST_F(FileIo, ReadOnlyTargetIsAccessDeniedEvenForRoot)
{
    // Modes 0444, 0400, 0000 and 0500: none has the owner's write bit, whatever else is set.
    const fs::perms locks[] = {
        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
        fs::perms::owner_read,
        fs::perms::none,
        fs::perms::owner_exec | fs::perms::owner_read,
    };
    const Bytes old = pattern(64, 4);
    for (fs::perms mode : locks) {
        const std::string file = store("locked.sba", old);
        fs::permissions(file, mode);
        const auto error = fileErrorOf([&] { writeFileAtomically(file, pattern(40, 1)); });
        const std::string what = "mode " + std::to_string(static_cast<int>(mode));
        ASSERT_TRUE(error) << what;
        EXPECT_EQ(error->cause(), Cause::AccessDenied) << what;
        EXPECT_TRUE(mentions(*error, "Access denied")) << error->what();
        EXPECT_TRUE(mentions(*error, file)) << error->what();
        EXPECT_EQ(fs::status(file).permissions(), mode) << what;
        expectUntouched(file, old, what);
        fs::permissions(file, fs::perms::owner_all);
        // The next mode starts from a newly made file, not from one whose permissions were changed
        // before.
        fs::remove(file);
    }
}

TEST_F(FileIo, ReadOnlyFolderIsAccessDenied)
{
    const fs::path folder = dir_ / "locked";
    fs::create_directory(folder);
    const Bytes old = pattern(50, 7);
    const std::string existing = store("locked/open.sba", old);
    fs::permissions(existing,
                    fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec));
    const std::string fresh = (folder / "new.sba").string();
    openFolderToAll();
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read
                                | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);

    for (const std::string& file : {existing, fresh}) {
        const int result = support::expectFileErrorUnprivileged([&] { writeFileAtomically(file, pattern(40, 1)); },
                                                                Cause::AccessDenied, "Access denied", file);
        if (result == cannotDropPrivileges)
            GTEST_SKIP() << "cannot drop to an unprivileged user here";
        EXPECT_EQ(result, asExpected) << file;
    }
    expectUntouched(existing, old, "existing file");
    EXPECT_FALSE(fs::exists(fresh));
}

TEST_F(FileIo, NamesThatCannotBeWritten)
{
    const Bytes plain = pattern(24, 9);
    store("plain", plain);
    struct Case {
        const char* name;
        std::string file;
        Cause cause;
        const char* text;
    };
    // The last two differ in what stands in the way: a folder that does not exist gives
    // FileNotFound with a text about the folder, while a regular file used as a folder gives
    // InvalidFileName.
    const Case cases[] = {
        {"empty name", "", Cause::InvalidFileName, "Invalid file name"},
        {"a folder", dir_.string(), Cause::InvalidFileName, "Invalid file name"},
        {"missing folder", path("nowhere/new.sba"), Cause::FileNotFound, "no such folder"},
        {"below a file", path("plain/new.sba"), Cause::InvalidFileName, "Invalid file name"},
    };
    for (const Case& c : cases) {
        const auto error = fileErrorOf([&] { writeFileAtomically(c.file, pattern(40, 1)); });
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->cause(), c.cause) << c.name << ": " << error->what();
        EXPECT_TRUE(mentions(*error, c.text)) << c.name << ": " << error->what();
        EXPECT_TRUE(mentions(*error, c.file)) << c.name << ": " << error->what();
    }
    // The refused writes must not have removed or changed what stood at those names, neither the
    // folder nor the file used as one.
    EXPECT_TRUE(fs::is_directory(dir_));
    EXPECT_EQ(load(path("plain")), plain);
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

// Whole files up to a limit: a longer one is cut, with its start kept only when asked for.
TEST_F(FileIo, ReadingUpToALimit)
{
    const Bytes bytes = pattern(100000, 3);
    const std::string file = store("long", bytes);
    struct Case {
        std::size_t limit;
        bool keepPrefix;
        bool cut;
        std::size_t kept;
    };
    // A limit equal to the size is still enough: 100000 bytes fit in 100000, while 99999 cuts. A
    // cut file read without keepPrefix gives no bytes at all; with it, limit 54 gives exactly the
    // first 54.
    const Case cases[] = {
        {.limit = 100000, .keepPrefix = false, .cut = false, .kept = 100000},
        {.limit = 200000, .keepPrefix = true, .cut = false, .kept = 100000},
        {.limit = 99999, .keepPrefix = false, .cut = true, .kept = 0},
        {.limit = 54, .keepPrefix = true, .cut = true, .kept = 54},
    };
    for (const Case& c : cases) {
        const std::string what = "limit " + std::to_string(c.limit) + (c.keepPrefix ? ", prefix" : "");
        const FileBytes read = readFileBytes(file, c.limit, c.keepPrefix);
        EXPECT_EQ(read.cut, c.cut) << what;
        EXPECT_EQ(read.bytes, Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(c.kept))) << what;
    }
    // A device tells no size: it is read until the limit shows it is too long.
    const FileBytes zeros = readFileBytes("/dev/zero", 70000, true);
    EXPECT_TRUE(zeros.cut);
    EXPECT_EQ(zeros.bytes, Bytes(70000, 0));
}

// Reads through a window give the file's bytes wherever they fall: in the window, across its end, too
// large for it, and at the file's end, where a read beyond it fails and leaves the reader usable.
TEST_F(FileIo, ReadsThroughAWindowGiveTheFilesBytes)
{
    const Bytes bytes = pattern(10000, 7);
    const std::string name = store("windowed", bytes);
    const InputFile file(name);
    WindowedReader reader(file, 512);
    struct Read {
        std::size_t offset;
        std::size_t count;
        bool beyondEnd = false;
    };
    const Read reads[] = {
        {.offset = 0, .count = 4},      {.offset = 4, .count = 18},
        {.offset = 508, .count = 4},    {.offset = 510, .count = 4},
        {.offset = 600, .count = 2},    {.offset = 601, .count = 1},
        {.offset = 1110, .count = 2},   {.offset = 1112, .count = 1},
        {.offset = 1000, .count = 300}, {.offset = 20, .count = 100},
        {.offset = 9990, .count = 10},  {.offset = 9995, .count = 10, .beyondEnd = true},
        {.offset = 9999, .count = 1},   {.offset = 10000, .count = 1, .beyondEnd = true},
        {.offset = 0, .count = 127},
    };
    for (const Read& r : reads) {
        const std::string what = std::to_string(r.count) + " bytes at " + std::to_string(r.offset);
        Bytes got(r.count);
        if (r.beyondEnd) {
            const auto error = fileErrorOf([&] { reader.readAt(r.offset, got.data(), r.count); });
            ASSERT_TRUE(error.has_value()) << what;
            EXPECT_EQ(error->cause(), Cause::ReadBeyondEnd) << what;
            continue;
        }
        reader.readAt(r.offset, got.data(), r.count);
        EXPECT_EQ(got, Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(r.offset),
                             bytes.begin() + static_cast<std::ptrdiff_t>(r.offset + r.count)))
            << what;
    }
}

// A caller may ask checkReplaceable before doing costly work, so its answer has to match what the
// writer then does, in both refusal and cause.
TEST_F(FileIo, ReplaceabilityIsCheckedAheadAsTheWriterChecksIt)
{
    const std::string locked = store("locked", pattern(10, 1));
    fs::permissions(locked, fs::perms::owner_read);
    fs::create_directory(path("folder"));
    const std::string open = store("open", pattern(10, 2));
    struct Case {
        const char* name;
        std::string file;
        std::optional<Cause> cause;
    };
    const Case cases[] = {
        {"read-only file", locked, Cause::AccessDenied}, {"folder", path("folder"), Cause::InvalidFileName},
        {"empty name", "", Cause::InvalidFileName},      {"writable file", open, std::nullopt},
        {"new file", path("new"), std::nullopt},
    };
    for (const Case& c : cases) {
        // The check goes first, because the write creates "new" and would change what the check
        // sees.
        const auto ahead = fileErrorOf([&] { checkReplaceable(c.file); });
        const auto writing = fileErrorOf([&] { writeFileAtomically(c.file, pattern(5, 3)); });
        // Both presences are asserted before the causes are read, so neither optional is used
        // while empty.
        ASSERT_EQ(ahead.has_value(), c.cause.has_value()) << c.name;
        ASSERT_EQ(writing.has_value(), c.cause.has_value()) << c.name;
        if (c.cause) {
            EXPECT_EQ(ahead->cause(), *c.cause) << c.name;
            EXPECT_EQ(writing->cause(), *c.cause) << c.name;
        }
    }
}

// A batch either puts every file in place or leaves every file as it was, also one that makes its new
// files under their own names.
TEST_F(FileIo, ABatchIsAllOrNothing)
{
    const Bytes oldA = pattern(30, 1);
    const Bytes oldB = pattern(40, 2);
    for (const NewFiles newFiles : {NewFiles::Renamed, NewFiles::Direct}) {
        SCOPED_TRACE(newFiles == NewFiles::Direct ? "new files direct" : "new files renamed");
        store("a", oldA);
        store("b", oldB);

        // A write refused on add: the files added before are never put in place.
        {
            FileBatch batch(Durability::Synced, newFiles);
            batch.add(path("a"), pattern(10, 3));
            batch.add(path("new"), pattern(10, 4));
            EXPECT_TRUE(fileErrorOf([&] { batch.add(path("nowhere/c"), pattern(10, 5)); }));
        }
        expectUntouched(path("a"), oldA, "refused on add");
        EXPECT_FALSE(fs::exists(path("new")));

        // A failure while putting them in place: the ones placed go back.
        {
            FileBatch batch(Durability::Synced, newFiles);
            batch.add(path("a"), pattern(10, 3));
            batch.add(path("new"), pattern(10, 4));
            batch.add(path("b"), pattern(10, 6));
            for (const std::string& temporary : leftovers())
                if (temporary.find(".b.tarvin-") != std::string::npos)
                    fs::remove(temporary);
            EXPECT_TRUE(fileErrorOf([&] { batch.commit(); }));
        }
        expectUntouched(path("a"), oldA, "failed on commit");
        expectUntouched(path("b"), oldB, "failed on commit");
        EXPECT_FALSE(fs::exists(path("new")));

        FileBatch batch(Durability::Synced, newFiles);
        batch.add(path("a"), pattern(10, 3));
        batch.add(path("b"), pattern(10, 6));
        batch.add(path("new"), pattern(10, 4));
        batch.commit();
        EXPECT_EQ(load(path("a")), pattern(10, 3));
        EXPECT_EQ(load(path("b")), pattern(10, 6));
        EXPECT_EQ(load(path("new")), pattern(10, 4));
        EXPECT_EQ(leftovers(), std::vector<std::string>{});
        fs::remove(path("new"));
    }
}

TEST_F(FileIo, AHardLinkedFileIsRewrittenWhereItIs)
{
    // Replacing by rename would give "two" a new inode and leave "one" with the old bytes. The
    // file therefore has to be rewritten in place, which the inode number and a read through the
    // other name show.
    store("one", pattern(5000, 1));
    fs::create_hard_link(path("one"), path("two"));
    struct stat before { };
    ASSERT_EQ(::stat(path("one").c_str(), &before), 0);
    // One size is longer than the file and one shorter. Going from 9000 bytes to 100 also needs
    // the file shortened, or 8900 old bytes would follow the new ones.
    for (const std::size_t size : {std::size_t{9000}, std::size_t{100}}) {
        writeFileAtomically(path("two"), pattern(size, 2));
        struct stat after { };
        ASSERT_EQ(::stat(path("one").c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(load(path("one")), pattern(size, 2)) << size;
        EXPECT_EQ(leftovers(), std::vector<std::string>{}) << "the copy kept aside is gone";
    }
}

// A live temporary file is locked: the cleanup of a later run, which takes it for a killed run's (it is
// older than that run), leaves it, and the write still ends in place.
TEST_F(FileIo, ALiveTemporaryOutlivesTheNextRunsCleanup)
{
    const auto ageAndClean = [&] {
        const std::vector<std::string> live = leftovers();
        EXPECT_EQ(live.size(), 1u);
        const timespec hourAgo[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
        for (const std::string& name : live)
            EXPECT_EQ(::utimensat(AT_FDCWD, name.c_str(), hourAgo, 0), 0) << name;
        removeStaleTemporaries(dir_.string());
        EXPECT_EQ(leftovers(), live) << "a live temporary file was removed";
    };
    const Bytes first = pattern(3000, 1);
    const Bytes second = pattern(500, 2);
    Bytes whole = first;
    whole.insert(whole.end(), second.begin(), second.end());

    const std::string written = store("written.sba", pattern(10, 3));
    writeFileAtomically(written, [&](const BytesPut& put) {
        put(first);
        ageAndClean();
        put(second);
    });
    EXPECT_EQ(load(written), whole) << "while it is written";

    const std::string batched = store("batched.bmp", pattern(10, 4));
    FileBatch batch(Durability::Unsynced);
    batch.add(batched, whole);
    ageAndClean();
    batch.commit();
    EXPECT_EQ(load(batched), whole) << "while the batch waits for its commit";
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

// A pipe gives what its writer has written so far: each short read is only a part of the file, read on
// to the writer's end.
TEST_F(FileIo, AStreamIsReadOnPastEachShortRead)
{
    struct Case {
        const char* name;
        std::vector<std::size_t> pieces;
        std::size_t limit;
        bool cut;
    };
    const Case cases[] = {
        {"a byte at a time", {1, 1, 1}, 100, false},
        {"pieces of a picture", {54, 3000, 7}, 100000, false},
        {"past the first read's size", {65000, 1000}, 100000, false},
        {"a limit in the second piece", {100, 100}, 150, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string fifo = path("fifo");
        fs::remove(fifo);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
        const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(writer, 0);
        Bytes all;
        for (std::size_t k = 0; k < c.pieces.size(); ++k) {
            const Bytes piece = pattern(c.pieces[k], static_cast<unsigned>(k));
            all.insert(all.end(), piece.begin(), piece.end());
        }
        // Each piece once the one before is taken, so that every read the reader makes is short.
        std::atomic<bool> done{false};
        std::thread feeder([&] {
            std::size_t at = 0;
            for (const std::size_t size : c.pieces) {
                EXPECT_EQ(::write(writer, all.data() + at, size), static_cast<ssize_t>(size));
                at += size;
                for (int waited = 0; waited < 10000 && !done; ++waited) {
                    int unread = 0;
                    if (::ioctl(writer, FIONREAD, &unread) != 0 || unread == 0)
                        break;
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
            ::close(writer);
        });
        const FileBytes read = readFileBytes(fifo, c.limit, true);
        done = true;
        feeder.join();
        EXPECT_EQ(read.cut, c.cut);
        EXPECT_EQ(read.bytes,
                  Bytes(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(c.limit, all.size()))));
    }
}

TEST_F(FileIo, PipesAndDevicesNeverKeepTheProgramWaiting)
{
    const std::string fifo = path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // Nobody writes: read as empty. Nobody reads: not written.
    EXPECT_EQ(readFileBytes(fifo, 100).bytes, Bytes{});
    const auto unread = fileErrorOf([&] { writeFileAtomically(fifo, pattern(10, 1)); });
    ASSERT_TRUE(unread);
    EXPECT_EQ(unread->cause(), Cause::NotRegularFile) << unread->what();
    EXPECT_TRUE(fs::is_fifo(fifo));

    // A writer that never writes: given up after the wait.
    const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    const auto start = std::chrono::steady_clock::now();
    const auto silent = fileErrorOf([&] {
        InputFile file(fifo, std::chrono::milliseconds(200));
        (void)readFileBytes(file, 100);
    });
    ASSERT_TRUE(silent);
    EXPECT_EQ(silent->cause(), Cause::TimedOut) << silent->what();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));

    // Checked while it waits: the check stops the wait, or lets it run to the same bound.
    struct Stopped { };
    for (const int stopAt : {3, 0}) {
        SCOPED_TRACE(stopAt);
        int checks = 0;
        InputFile file(fifo, std::chrono::milliseconds(300));
        file.onWait([&] {
            if (++checks == stopAt)
                throw Stopped{};
        });
        if (stopAt > 0) {
            EXPECT_THROW((void)readFileBytes(file, 100), Stopped);
            EXPECT_EQ(checks, stopAt);
        } else {
            const auto error = fileErrorOf([&] { (void)readFileBytes(file, 100); });
            ASSERT_TRUE(error);
            EXPECT_EQ(error->cause(), Cause::TimedOut) << error->what();
            EXPECT_GE(checks, 300 / static_cast<int>(waitSlice.count()));
        }
    }

    // A reader: it takes the bytes.
    writeFileAtomically(fifo, pattern(1000, 3));
    Bytes got(1000);
    EXPECT_EQ(::read(writer, got.data(), got.size()), 1000);
    EXPECT_EQ(got, pattern(1000, 3));
    ::close(writer);
}

TEST_F(FileIo, TheLockIsOnTheFileThatIsThere)
{
    const std::string file = store("anim", pattern(10, 1));
    const int held = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    // flock belongs to the open file, not to the process, so a second open of the same file in
    // this process conflicts just as another program's would.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const auto busy = fileErrorOf([&] { FileLock lock(file, std::chrono::milliseconds(100)); });
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->cause(), Cause::InUse) << busy->what();

    // The holder replaces the file, then lets go: the lock is taken on the new file.
    std::thread holder([&] {
        // The pause gives the main thread time to start waiting on the old file before it is
        // replaced.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        writeFileAtomically(file, pattern(20, 2));
        ::close(held);
    });
    {
        // When the holder closes its descriptor, the lock that comes free is on the old file,
        // which no longer has the name. FileLock has to end up holding the file now found there.
        const FileLock lock(file);
        holder.join();
        const int other = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        // A fresh open reaches the new file. Had the lock stayed on the replaced one, this attempt
        // would succeed.
        EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0) << "the new file is not locked";
        ::close(other);
    }
    const int after = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    // The FileLock went out of scope above, so another open can now take the lock without waiting.
    EXPECT_EQ(::flock(after, LOCK_EX | LOCK_NB), 0) << "released with the lock";
    ::close(after);
}

}  // namespace
}  // namespace tarvin
