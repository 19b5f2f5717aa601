// What reaches the disk before a file replaces the old one: a saved animation is synced first, an
// exported picture (which can be made again) is not. fsync and rename are watched here, in this test
// program only, and passed on to the system's own.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "coding/picture.h"
#include "files/file_batch.h"
#include "pictures/bitmap.h"
#include "pictures/export.h"
#include "sba/sba_file.h"
#include "support/animation_builder.h"
#include "support/temp_folder.h"

namespace {

struct Event {
    std::string what;  // "fsync" or "rename"
    std::string path;  // the file synced, or the one renamed
    std::string to;    // what it was renamed to
    long long size;    // the synced file's size at that moment
};

std::vector<Event>& events()
{
    static std::vector<Event> all;
    return all;
}

std::string pathOf(int fd)
{
    char buffer[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
    return n < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(n));
}

template <typename F> F real(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd)
{
    struct stat info { };
    ::fstat(fd, &info);
    events().push_back({"fsync", pathOf(fd), {}, static_cast<long long>(info.st_size)});
    static const auto next = real<int (*)(int)>("fsync");
    return next(fd);
}

namespace {

void recordRename(const char* from, const char* to)
{
    char* full = ::realpath(from, nullptr);
    events().push_back({"rename", full ? full : from, to, -1});
    std::free(full);
}

}  // namespace

extern "C" int rename(const char* from, const char* to) noexcept
{
    recordRename(from, to);
    static const auto next = real<int (*)(const char*, const char*)>("rename");
    return next(from, to);
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) noexcept
{
    recordRename(from, to);
    static const auto next = real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    return next(fromFolder, from, toFolder, to, flags);
}

namespace tarvin {
namespace {

namespace fs = std::filesystem;

Animation oneFrame()
{
    return support::AnimationBuilder().size(2, 1).frame({0x02, 0xE0}).build();
}

// Whether the file that was renamed onto target had been synced whole before, with size bytes.
::testing::AssertionResult syncedBeforeRenamedOnto(const std::vector<Event>& seen, const std::string& target,
                                                   long long size)
{
    for (std::size_t r = 0; r < seen.size(); ++r) {
        if (seen[r].what != "rename" || seen[r].to != target)
            continue;
        for (std::size_t f = 0; f < r; ++f)
            if (seen[f].what == "fsync" && seen[f].path == seen[r].path && seen[f].size == size)
                return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << seen[r].path << " was renamed onto " << target << " unsynced";
    }
    return ::testing::AssertionFailure() << "nothing was renamed onto " << target;
}

// No file (nor folder) synced.
::testing::AssertionResult nothingSynced(const std::vector<Event>& seen)
{
    for (const Event& e : seen)
        if (e.what == "fsync")
            return ::testing::AssertionFailure() << e.path << " synced";
    return ::testing::AssertionSuccess();
}

// Saving over an old file and saving a new one: the temporary file is synced, whole, and only then
// renamed over the target.
TEST(Durability, AnAnimationIsSyncedBeforeItReplacesTheOldFile)
{
    for (const bool old : {true, false}) {
        SCOPED_TRACE(old ? "over an old file" : "a new file");
        support::TempFolder folder;
        const std::string name = folder.path("anim.sba");
        if (old)
            folder.write("anim.sba", {'o', 'l', 'd'});
        const Animation doc = oneFrame();
        const std::vector<std::uint8_t> bytes = animationBytes(doc, true);
        events().clear();
        writeAnimation(doc, name, true);
        EXPECT_TRUE(syncedBeforeRenamedOnto(events(), name, static_cast<long long>(bytes.size())));
        EXPECT_EQ(support::readFile(name), bytes);
    }
}

// A batch of files written together: synced as asked, each before it is put in place.
TEST(Durability, ABatchIsSyncedOnlyWhenAsked)
{
    for (const Durability durability : {Durability::Synced, Durability::Unsynced}) {
        const bool synced = durability == Durability::Synced;
        SCOPED_TRACE(synced ? "synced" : "unsynced");
        support::TempFolder folder;
        const std::string first = folder.path("a[1].bmp");
        const std::string second = folder.path("a[2].bmp");
        folder.write("a[1].bmp", {'o', 'l', 'd'});
        const std::vector<std::uint8_t> bytes{1, 2, 3, 4, 5};
        events().clear();
        FileBatch batch(durability);
        batch.add(first, bytes);
        batch.add(second, bytes);
        batch.commit();
        if (synced) {
            EXPECT_TRUE(syncedBeforeRenamedOnto(events(), first, 5));
            EXPECT_TRUE(syncedBeforeRenamedOnto(events(), second, 5));
        } else {
            EXPECT_TRUE(nothingSynced(events()));
        }
        EXPECT_EQ(support::readFile(first), bytes);
        EXPECT_EQ(support::readFile(second), bytes);
    }
}

TEST(Durability, AnExportedPictureIsNotSynced)
{
    support::TempFolder folder;
    Picture picture(3, 2, PixelFormat::Rgb32);
    picture.setPixel(1, 1, Colour{200, 10, 30});
    const std::string first = folder.path("frame[1].bmp");
    folder.write("frame[1].bmp", {'o', 'l', 'd'});
    events().clear();
    savePicture(picture, first);

    const Animation doc = oneFrame();
    const std::string second = folder.path("frame[2].bmp");
    saveCurrentFrame(doc, second);

    EXPECT_TRUE(nothingSynced(events()));
    EXPECT_EQ(support::readFile(first), bmpBytes(picture));
    EXPECT_FALSE(support::readFile(second).empty());
}

}  // namespace
}  // namespace tarvin
