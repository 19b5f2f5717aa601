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
#include "pictures/bitmap.h"
#include "pictures/export.h"
#include "sba/sba_file.h"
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

extern "C" int rename(const char* from, const char* to) noexcept
{
    char* full = ::realpath(from, nullptr);
    events().push_back({"rename", full ? full : from, to, -1});
    std::free(full);
    static const auto next = real<int (*)(const char*, const char*)>("rename");
    return next(from, to);
}

namespace tarvin {
namespace {

namespace fs = std::filesystem;

Animation oneFrame()
{
    Animation doc;
    doc.frameWidth = 2;
    doc.frameHeight = 1;
    doc.frames = {img{{0x02, 0xE0}, 2}};
    return doc;
}

// Saving over an old file and saving a new one: the temporary file is synced, whole, and only then
// renamed over the target; the folder is synced last.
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
        const std::vector<Event> seen = events();

        ASSERT_EQ(seen.size(), 3u);
        EXPECT_EQ(seen[0].what, "fsync");
        EXPECT_EQ(seen[0].size, static_cast<long long>(bytes.size())) << "synced whole";
        EXPECT_EQ(seen[1].what, "rename");
        EXPECT_EQ(seen[1].path, seen[0].path) << "the file synced is the one that replaces the old";
        EXPECT_EQ(seen[1].to, name);
        // Then the folder, so that the new name survives a power cut.
        EXPECT_EQ(seen[2].what, "fsync");
        EXPECT_EQ(seen[2].path, fs::canonical(folder.root()).string());
        EXPECT_EQ(support::readFile(name), bytes);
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

    for (const Event& e : events())
        EXPECT_NE(e.what, "fsync") << e.path;
    EXPECT_EQ(support::readFile(first), bmpBytes(picture));
    EXPECT_FALSE(support::readFile(second).empty());
}

}  // namespace
}  // namespace tarvin
