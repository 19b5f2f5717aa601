// A batch whose bytes several threads write: the same files, the same first error and the same
// all-or-nothing as adding them one by one, with the signals left to the calling thread.

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "document/file_error.h"
#include "files/file_batch.h"
#include "support/save_checks.h"
#include "support/temp_folder.h"

namespace tarvin {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Cause = FileError::Cause;
using support::fileErrorOf;
using support::pattern;

constexpr unsigned threadCounts[] = {1, 2, 8};

// File k's bytes: sizes around the writer's 64 KiB buffer, some handed over in several pieces.
Bytes bytesOf(std::size_t k)
{
    return pattern(k % 3 == 0 ? 65536 + k : 1000 * k + 1, static_cast<unsigned>(k));
}

void putBytesOf(std::size_t k, const BytesPut& put)
{
    const Bytes bytes = bytesOf(k);
    const std::span<const std::uint8_t> all(bytes);
    if (k % 2 == 0) {
        put(all);
        return;
    }
    for (std::size_t at = 0; at < all.size(); at += 700)
        put(all.subspan(at, std::min<std::size_t>(700, all.size() - at)));
}

IndexedBytesWriterMaker plainWriters()
{
    return [] { return IndexedBytesWriter(putBytesOf); };
}

// Writers that fail for the indices given, each with its own message.
IndexedBytesWriterMaker failingWriters(std::vector<std::size_t> failing)
{
    return [failing] {
        return IndexedBytesWriter([failing](std::size_t k, const BytesPut& put) {
            if (std::find(failing.begin(), failing.end(), k) != failing.end())
                throw FileError(Cause::CannotStore, "file " + std::to_string(k), "made to fail");
            putBytesOf(k, put);
        });
    };
}

class FileBatchThreads : public support::SaveFolderTest {
protected:
    std::vector<std::string> names(std::size_t count) const
    {
        std::vector<std::string> result;
        for (std::size_t k = 0; k < count; ++k)
            result.push_back(path("f" + std::to_string(k)));
        return result;
    }
};

TEST_F(FileBatchThreads, WritesTheSameFilesAsAddingThemOneByOne)
{
    constexpr std::size_t count = 40;
    const mode_t mask = ::umask(022);
    ::umask(mask);
    for (const NewFiles newFiles : {NewFiles::Renamed, NewFiles::Direct})
        for (const unsigned threads : threadCounts) {
            const bool direct = newFiles == NewFiles::Direct;
            SCOPED_TRACE(std::to_string(threads) + (direct ? " threads, new files direct" : " threads"));
            // Half of the files are there already, with modes of their own.
            for (std::size_t k = 0; k < count; k += 2) {
                store("f" + std::to_string(k), {1, 2, 3});
                fs::permissions(path("f" + std::to_string(k)), k % 4 == 0 ? fs::perms(0640) : fs::perms(0604));
            }
            FileBatch batch(Durability::Unsynced, newFiles);
            batch.add(path("before"), pattern(10, 9));
            batch.addAll(names(count), plainWriters(), threads);
            batch.add(path("after"), pattern(10, 8));
            // A new file made direct is there at once; the old ones wait for the commit either way.
            EXPECT_EQ(fs::exists(path("f1")), direct);
            EXPECT_EQ(load(path("f0")), Bytes({1, 2, 3}));
            batch.commit();
            for (std::size_t k = 0; k < count; ++k) {
                const std::string name = path("f" + std::to_string(k));
                EXPECT_EQ(load(name), bytesOf(k)) << k;
                const auto mode = fs::status(name).permissions();
                if (k % 2 == 0) {
                    EXPECT_EQ(mode, k % 4 == 0 ? fs::perms(0640) : fs::perms(0604)) << k;
                } else {
                    EXPECT_EQ(mode, fs::perms(0666 & ~mask)) << k;
                }
            }
            EXPECT_EQ(load(path("before")), pattern(10, 9));
            EXPECT_EQ(load(path("after")), pattern(10, 8));
            EXPECT_EQ(leftovers(), std::vector<std::string>{});
            for (const auto& entry : fs::directory_iterator(dir_))
                fs::remove(entry.path());
        }
}

// Whatever fails first, in order, is what the caller hears; nothing of the call is left, the files
// there before are untouched, and what the batch held before the call is still put in place.
TEST_F(FileBatchThreads, TheFirstFailureInOrderIsReportedAndNothingIsLeft)
{
    constexpr std::size_t count = 40;
    struct Case {
        const char* name;
        std::vector<std::size_t> failingWriters;
        std::vector<std::size_t> folders;  // a folder stands where the file would go
        std::string reported;              // the name the error is about: a writer's, or a file's in the folder
        bool inFolder = false;
    };
    const Case cases[] = {
        {"a writer in the middle", {20}, {}, "file 20"},
        {"two writers: the earlier one", {31, 20}, {}, "file 20"},
        {"the last writer", {count - 1}, {}, "file 39"},
        {"a file that cannot be made, before a failing writer", {25}, {17}, "f17", true},
        {"a failing writer, before a file that cannot be made", {12}, {29}, "file 12"},
    };
    const Bytes old = pattern(50, 3);
    for (const NewFiles newFiles : {NewFiles::Renamed, NewFiles::Direct})
        for (const unsigned threads : threadCounts) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads)
                             + (newFiles == NewFiles::Direct ? ", new files direct" : ""));
                for (std::size_t k = 0; k < count; k += 3)
                    store("f" + std::to_string(k), old);
                for (std::size_t k : c.folders)
                    fs::create_directory(path("f" + std::to_string(k)));
                store("kept", old);
                {
                    FileBatch batch(Durability::Unsynced, newFiles);
                    batch.add(path("kept"), pattern(10, 7));
                    const auto error =
                        fileErrorOf([&] { batch.addAll(names(count), failingWriters(c.failingWriters), threads); });
                    ASSERT_TRUE(error);
                    EXPECT_EQ(error->path(), c.inFolder ? path(c.reported) : c.reported) << error->what();
                    // Only the file added before the call is left, waiting for the commit.
                    EXPECT_EQ(leftovers().size(), 1u);
                    batch.commit();
                }
                EXPECT_EQ(load(path("kept")), pattern(10, 7));
                for (std::size_t k = 0; k < count; ++k) {
                    const std::string name = path("f" + std::to_string(k));
                    if (fs::is_directory(name))
                        continue;
                    if (k % 3 == 0) {
                        EXPECT_EQ(load(name), old) << k;
                    } else {
                        EXPECT_FALSE(fs::exists(name)) << k;
                    }
                }
                EXPECT_EQ(leftovers(), std::vector<std::string>{});
                for (const auto& entry : fs::directory_iterator(dir_))
                    fs::remove(entry.path());
            }
        }
}

// The later file fails after the earlier one, which waited until the later was being written: the
// earlier is still the one reported.
TEST_F(FileBatchThreads, AnEarlierFailureWinsOverALaterOne)
{
    for (const unsigned threads : {2u, 8u}) {
        SCOPED_TRACE(threads);
        std::mutex mutex;
        std::condition_variable changed;
        bool laterStarted = false;
        bool earlierFailing = false;
        const IndexedBytesWriterMaker makeWriter = [&] {
            return IndexedBytesWriter([&](std::size_t k, const BytesPut& put) {
                // Every wait is bounded: a run where the two never meet still ends.
                constexpr auto bound = std::chrono::milliseconds(500);
                std::unique_lock lock(mutex);
                if (k == 31) {
                    laterStarted = true;
                    changed.notify_all();
                    changed.wait_for(lock, bound, [&] { return earlierFailing; });
                    lock.unlock();
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // its failure comes last
                    throw FileError(Cause::CannotStore, "file 31");
                }
                if (k == 20) {
                    changed.wait_for(lock, bound, [&] { return laterStarted; });
                    earlierFailing = true;
                    changed.notify_all();
                    throw FileError(Cause::CannotStore, "file 20");
                }
                lock.unlock();
                putBytesOf(k, put);
            });
        };
        FileBatch batch(Durability::Unsynced);
        const auto error = fileErrorOf([&] { batch.addAll(names(40), makeWriter, threads); });
        ASSERT_TRUE(error);
        EXPECT_TRUE(laterStarted) << "the later file was never written: nothing shown";
        EXPECT_EQ(error->path(), "file 20");
        EXPECT_EQ(leftovers(), std::vector<std::string>{});
    }
}

// A device among the files takes its bytes in order: only when every file before it was written.
TEST_F(FileBatchThreads, ADeviceInTheMiddleFailsTheCallInItsPlace)
{
    constexpr std::size_t count = 40;
    for (const unsigned threads : threadCounts) {
        SCOPED_TRACE(threads);
        fs::create_symlink("/dev/full", path("f21"));
        {
            FileBatch batch(Durability::Unsynced);
            const auto full = fileErrorOf([&] { batch.addAll(names(count), plainWriters(), threads); });
            ASSERT_TRUE(full);
            EXPECT_EQ(full->cause(), Cause::DiskFull) << full->what();
            const auto earlier = fileErrorOf([&] { batch.addAll(names(count), failingWriters({8}), threads); });
            ASSERT_TRUE(earlier);
            EXPECT_EQ(earlier->path(), "file 8") << earlier->what();
        }
        EXPECT_EQ(leftovers(), std::vector<std::string>{});
        for (std::size_t k = 0; k < count; ++k)
            EXPECT_EQ(fs::exists(path("f" + std::to_string(k))), k == 21) << k;
        fs::remove(path("f21"));
    }
}

bool interruptionsBlocked()
{
    sigset_t current;
    sigemptyset(&current);
    ::pthread_sigmask(SIG_BLOCK, nullptr, &current);
    return sigismember(&current, SIGINT) == 1 && sigismember(&current, SIGTERM) == 1
           && sigismember(&current, SIGHUP) == 1;
}

// The handlers that remove the temporaries must run on the thread that registers them.
TEST_F(FileBatchThreads, OnlyTheCallingThreadTakesTheSignals)
{
    ASSERT_FALSE(interruptionsBlocked());
    const std::thread::id caller = std::this_thread::get_id();
    std::mutex mutex;
    std::condition_variable written;
    std::size_t elsewhere = 0;
    std::size_t unblocked = 0;
    const IndexedBytesWriterMaker makeWriter = [&] {
        return IndexedBytesWriter([&](std::size_t k, const BytesPut& put) {
            std::unique_lock lock(mutex);
            if (std::this_thread::get_id() == caller) {
                // On a busy machine this thread could write every file before another one runs: it waits
                // for one of them (bounded, so that a batch left with no other thread still ends).
                written.wait_for(lock, std::chrono::seconds(30), [&] { return elsewhere > 0; });
            } else {
                ++elsewhere;
                if (!interruptionsBlocked())
                    ++unblocked;
                written.notify_all();
            }
            lock.unlock();
            putBytesOf(k, put);
        });
    };
    FileBatch batch(Durability::Unsynced);
    batch.addAll(names(64), makeWriter, 4);
    EXPECT_GT(elsewhere, 0u) << "no file was written by another thread";
    EXPECT_EQ(unblocked, 0u);
    EXPECT_FALSE(interruptionsBlocked()) << "the calling thread's mask is as it was";
}

// The threads follow the processors the program may use: a program kept to one writes with one.
TEST(WriterThreads, FollowTheFilesAndTheProcessorsAllowed)
{
    cpu_set_t before;
    ASSERT_EQ(::sched_getaffinity(0, sizeof before, &before), 0);
    const unsigned allowed = static_cast<unsigned>(CPU_COUNT(&before));
    struct Case {
        std::size_t files;
        unsigned most;
    };
    for (const Case c : {Case{0, 1}, Case{3, 1}, Case{8, 2}, Case{256, 8}, Case{100000, 8}}) {
        const unsigned threads = writerThreads(c.files);
        EXPECT_GE(threads, 1u) << c.files;
        EXPECT_LE(threads, std::min(c.most, std::max(allowed, 1u))) << c.files;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    for (std::size_t cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &before)) {
            CPU_SET(cpu, &one);
            break;
        }
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    const unsigned onOne = writerThreads(256);
    ASSERT_EQ(::sched_setaffinity(0, sizeof before, &before), 0);
    EXPECT_EQ(onOne, 1u);
}

}  // namespace
}  // namespace tarvin
