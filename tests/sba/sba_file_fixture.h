#pragma once

// What the .sba reading and writing tests share.

#include "sba/sba_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "coding/colours.h"
#include "document/file_error.h"
#include "support/animation_builder.h"
#include "support/save_checks.h"
#include "support/sba_bytes.h"
#include "support/temp_folder.h"

namespace tarvin {

inline void PrintTo(const Colour& c, std::ostream* os)
{
    *os << "(" << int(c.red) << ", " << int(c.green) << ", " << int(c.blue) << ")";
}

namespace sba_file_test {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Cause = FileError::Cause;
using support::asExpected;
using support::cannotDropPrivileges;
using support::expectFileError;
using support::fileErrorOf;
using support::mentions;
using support::pattern;
using support::runInChild;

using support::operator+;
using support::operator+=;
using support::sbaHeader;
using support::sbaRecord;

// The 2 x 1 8-bit animation of one frame 02 E0 with the loop flag set.
inline const Bytes exampleFile =
    support::sbaFile({.width = 2, .height = 1, .frameCount = 1, .loop = 1}, {{4, {0x02, 0xE0}}});

inline CodedFrame frameOf(const Bytes& data)
{
    return CodedFrame::of(data);
}

struct RecordingListener : DocumentListener {
    std::vector<std::string> events;
    void dimensionsText(const std::string& text) override { events.push_back("dimensions " + text); }
    void loopFlag(bool loop) override { events.push_back(loop ? "loop on" : "loop off"); }
    void coloursText(const std::string& text) override { events.push_back("colours " + text); }
};

class SbaFile : public support::SaveFolderTest { };

// Frames, sizes, dimensions, colour mode and palette.
inline void expectSameContent(const Animation& actual, const Animation& expected, const std::string& what)
{
    ASSERT_EQ(actual.frames().size(), expected.frames().size()) << what;
    for (std::size_t k = 0; k < expected.frames().size(); ++k) {
        EXPECT_EQ(actual.frames()[k].size, expected.frames()[k].size) << what << " frame " << k;
        EXPECT_EQ(actual.frames()[k].data, expected.frames()[k].data) << what << " frame " << k;
    }
    EXPECT_EQ(actual.lastFrame(), expected.lastFrame()) << what;
    EXPECT_EQ(actual.frameWidth(), expected.frameWidth()) << what;
    EXPECT_EQ(actual.frameHeight(), expected.frameHeight()) << what;
    EXPECT_EQ(actual.colourMode(), expected.colourMode()) << what;
    EXPECT_EQ(actual.palette(), expected.palette()) << what;
}

}  // namespace sba_file_test
}  // namespace tarvin
