// convert of GIF, WebP, PNG and JPEG runs on our own readers and loads no Qt; the rarer formats still
// convert, through the picture commands' module and Qt's readers, which only they need.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "cli/cli_process.h"
#include "sba/sba_file.h"
#include "support/bmp_bytes.h"
#include "support/format_fixtures.h"
#include "support/temp_folder.h"

namespace tarvin {
namespace {

namespace fs = std::filesystem;

constexpr int side = 24;

std::vector<std::uint32_t> pixels()
{
    std::vector<std::uint32_t> p(std::size_t(side) * side);
    for (std::size_t i = 0; i < p.size(); ++i)
        p[i] = 0xFF000000u | (i % side < side / 2 ? 0xFF2010u : 0x1030E0u);
    return p;
}

std::vector<std::uint8_t> gif()
{
    fixtures::GifFile file;
    file.width = file.height = side;
    file.colours = {0xFFFF0000u, 0xFF0000FFu};
    for (int n = 0; n < 2; ++n) {
        fixtures::GifFrame frame;
        frame.width = frame.height = side;
        for (int i = 0; i < side * side; ++i)
            frame.indices.push_back(static_cast<std::uint8_t>((i % side < side / 2) != (n == 1)));
        file.frames.push_back(frame);
    }
    return fixtures::gifBytes(file);
}

// The libraries the run loaded, as the dynamic loader tells them.
std::vector<std::string> loaded(const std::string& err)
{
    std::vector<std::string> libraries;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);)
        if (const auto at = line.find("calling init: "); at != std::string::npos)
            libraries.push_back(fs::path(line.substr(at + 14)).filename().string());
    return libraries;
}

bool anyStartsWith(const std::vector<std::string>& libraries, const std::string& prefix)
{
    for (const std::string& l : libraries)
        if (l.rfind(prefix, 0) == 0)
            return true;
    return false;
}

struct Source {
    std::string name;
    std::vector<std::uint8_t> bytes;
    const char* reader;  // the library that reads it: ours, or Qt's
};

std::vector<Source> sources()
{
    const std::vector<std::uint32_t> p = pixels();
    const std::vector<std::uint32_t> reversed(p.rbegin(), p.rend());
    return {
        {"a.gif", gif(), "libgif"},
        {"a.webp", fixtures::webpBytes(side, side, {{p, 150}, {reversed, 150}}), "libwebp"},
        {"a.png", fixtures::pngBytes(side, side, p, fixtures::PngKind::Rgba8), "libpng"},
        {"a.jpg", fixtures::jpegBytes(side, side, p), "libjpeg"},
        {"a.bmp",
         support::bmp(side, side,
                      [](int x, int) {
                          return x < side / 2 ? Colour{255, 32, 16} : Colour{16, 48, 224};
                      }),
         "libQt6Gui"},
    };
}

TEST(ConvertModules, OurFormatsLoadNoQtAndTheRarerOnesLoadItsReaders)
{
    const support::TempFolder folder;
    for (const Source& s : sources()) {
        SCOPED_TRACE(s.name);
        folder.write(s.name, s.bytes);
        CliProcess run({"convert", s.name, "--mc60", "--size", "24x24", "-o", "out.sba"}, folder.root(),
                       [] { ::setenv("LD_DEBUG", "libs", 1); });
        const CliResult r = run.finish();
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> libraries = loaded(r.err);
        EXPECT_TRUE(anyStartsWith(libraries, s.reader)) << r.err;
        const bool rare = std::string(s.reader) == "libQt6Gui";
        EXPECT_EQ(anyStartsWith(libraries, "libQt6"), rare) << r.err;
        const AnimationInfo info = readAnimationInfo(folder.path("out.sba"));
        EXPECT_EQ(info.width, side);
        EXPECT_EQ(info.frameSizes.size(), s.name == "a.gif" || s.name == "a.webp" ? 2u : 1u);
    }
}

TEST(ConvertModules, OnlyTheRarerFormatsNeedThePictureModule)
{
    // The tool and its conversion module without the picture module beside them.
    const support::TempFolder folder;
    fs::create_directory(folder.path("bin"));
    const std::string tool = folder.path("bin/tarvin-cli");
    fs::copy_file(TARVIN_CLI, tool);
    fs::copy_file(TARVIN_CONVERT_MODULE, folder.path("bin/tarvin-cli-convert.so"));
    for (const Source& s : sources()) {
        SCOPED_TRACE(s.name);
        folder.write(s.name, s.bytes);
        CliProcess run({"convert", s.name, "--cf62", "-o", "out.sba"}, folder.root(), {}, tool);
        const CliResult r = run.finish();
        if (std::string(s.reader) == "libQt6Gui") {
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find("tarvin-cli-pictures.so"), std::string::npos) << r.err;
        } else {
            EXPECT_EQ(r.status, 0) << r.err;
        }
    }
}

}  // namespace
}  // namespace tarvin
