// A stop (a cancel, or a failure of another input) ends the reading where it stands, not after whatever
// the reading was waiting for or going through.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "convert/source_files.h"
#include "convert/sources.h"
#include "convert/timeline.h"
#include "support/format_fixtures.h"
#include "support/temp_folder.h"

namespace tarvin::convert {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

enum class Ends { Failed, Cancelled };

std::vector<std::uint8_t> stillBytes()
{
    return fixtures::pngBytes(2, 2, std::vector<std::uint32_t>(4, 0xFF336699), fixtures::PngKind::Rgba8);
}

// Many inputs are read a few ahead on other threads, one of them a pipe whose writer gives nothing: a
// failure or a cancel elsewhere does not wait for the pipe's 5 seconds.
TEST(StoppedReading, AStalledPipeAheadHoldsUpNeitherAFailureNorACancel)
{
    support::TempFolder folder;
    const std::string still = folder.write("still.png", stillBytes());
    const std::string damaged = folder.write("damaged.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0});
    const std::string pipe = folder.path("stalled.png");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Held open for writing, never written: the pipe's reader waits.
    const int writer = ::open(pipe.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);

    struct Case {
        const char* name;
        std::vector<std::string> inputs;
        Ends ends;
        std::chrono::milliseconds cancelAfter;  // the progress says stop from then on
    };
    const std::vector<Case> cases{
        {"a damaged picture before the pipe", {damaged, pipe, still, still}, Ends::Failed, 1h},
        {"a cancel before the pipe's turn", {still, pipe, still, still}, Ends::Cancelled, 0ms},
        {"a cancel while the pipe's turn waits for it", {still, still, pipe, still}, Ends::Cancelled, 300ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Clock::time_point start = Clock::now();
        bool first = true;
        const Progress progress = [&](double) {
            // Time for the threads ahead to come to the pipe.
            if (first)
                std::this_thread::sleep_for(200ms);
            first = false;
            return Clock::now() - start < c.cancelAfter;
        };
        try {
            loadSources(c.inputs, LoadOptions{}, progress);
            ADD_FAILURE() << "read to the end";
        } catch (const Cancelled&) {
            EXPECT_EQ(c.ends, Ends::Cancelled);
        } catch (const std::exception& e) {
            EXPECT_EQ(c.ends, Ends::Failed) << e.what();
            EXPECT_NE(std::string(e.what()).find("damaged.png"), std::string::npos) << e.what();
        }
        EXPECT_LT(Clock::now() - start, 2s);
    }
    ::close(writer);
}

// A stop that comes while a pipe waits, as its writer gives the bytes and goes, ends the reading there:
// what came is never decoded (the closed dialog that stopped it no longer waits for its thread).
TEST(StoppedReading, AStopWhileAPipeWaitsIsHeardBeforeItsBytesAreDecoded)
{
    support::TempFolder folder;
    const std::string pipe = folder.path("late.png");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    int writer = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    int calls = 0;
    const Progress progress = [&](double) {
        // The first call is before the pipe is opened; the second while it waits: the bytes come, the
        // writer goes, and the user's Stop follows at once.
        if (++calls == 2) {
            const std::vector<std::uint8_t> bytes = stillBytes();
            EXPECT_EQ(::write(writer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
            ::close(writer);
            writer = -1;
        }
        return calls <= 2;
    };
    int decoded = 0;
    const LoadOptions options{.shrink = [&](ArgbView image) {
        ++decoded;
        return ArgbPicture(image);
    }};
    EXPECT_THROW(loadSources({pipe}, options, progress), Cancelled);
    EXPECT_GE(calls, 2) << "the pipe was never waited for";
    EXPECT_EQ(decoded, 0);
    if (writer >= 0)
        ::close(writer);
}

// The pictures of a folder are all checked before any is decoded: a cancel is heard between them, before
// the damaged one at the end.
TEST(StoppedReading, AFolderHearsACancelBetweenItsPictures)
{
    support::TempFolder folder;
    std::filesystem::create_directory(folder.path("frames"));
    for (int n = 10; n < 40; ++n)
        folder.write("frames/f" + std::to_string(n) + ".png", stillBytes());
    folder.write("frames/z.png", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'});
    int calls = 0;
    EXPECT_THROW(
        loadSources({folder.path("frames")}, LoadOptions{.frameTimeMs = 100}, [&](double) { return ++calls < 3; }),
        Cancelled);
    EXPECT_EQ(calls, 3);
}

// Qt's readers tell no timeline: for a choice of time every frame of such an animation is decoded to count
// them, and a cancel is heard between them, before the damaged picture after it is opened.
TEST(StoppedReading, CountingTheFramesOfAnAnimationHearsACancel)
{
    support::TempFolder folder;
    std::string command = "convert -delay 10";
    for (int n = 0; n < 6; ++n)
        command += " " + folder.write("f" + std::to_string(n) + ".png", stillBytes());
    const std::string animation = folder.path("frames.mng");
    testing::runTool(command + " " + animation);
    const std::string damaged = folder.write("damaged.png", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'});
    int calls = 0;
    EXPECT_THROW(loadSources({animation, damaged}, LoadOptions{.timing = TimeChoice{.keep = Keep::Whole}},
                             [&](double) { return ++calls < 3; }),
                 Cancelled);
}

}  // namespace
}  // namespace tarvin::convert
