// Writes what compare.sh times the programs on, into the folder given:
//   info.sba            256 frames of the largest 16-bit code (no two neighbours equal)
//   export.sba          256 frames of a moving 128 x 128 figure, 16-bit
//   export-bmp/NNN.bmp  the same 256 pictures as shown, 24-bit BMP (ImageMagick makes its GIF of them)
//   new/N.bmp           9 pictures of the figure, 24-bit BMP, for a new animation
//   new-mc60/N.bmp      9 photograph-like pictures of 101 x 80, thousands of colours: a new MC60
//                       animation whose colours overflow its 256-entry table
//   small.sba           9 frames of the figure, 16-bit: what loop and delete rewrite
//   largest.sba         256 records of 65535 bytes, the largest file there is (16.8 MB)

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "coding/decoder.h"
#include "files/write_file.h"
#include "fixtures.h"
#include "sba/sba_file.h"
#include "support/animation_builder.h"

using namespace tarvin;
using namespace tarvin::bench;

namespace {

void writeBmp(const std::filesystem::path& name, const Picture& picture)
{
    writeFileAtomically(name.string(), bmp24(picture));
}

std::string numbered(int n, int digits)
{
    std::string text = std::to_string(n);
    return std::string(static_cast<std::size_t>(digits)
                           - std::min<std::size_t>(text.size(), static_cast<std::size_t>(digits)),
                       '0')
           + text;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    try {
        const std::filesystem::path folder = argv[1];
        std::filesystem::create_directories(folder / "export-bmp");
        std::filesystem::create_directories(folder / "new");

        writeAnimation(benchAnimation(Kind::Literals, ColourMode::Colour16, maxFrames, true),
                       (folder / "info.sba").string(), true);

        const Animation moving = benchAnimation(Kind::Sprite, ColourMode::Colour16, maxFrames, true);
        writeAnimation(moving, (folder / "export.sba").string(), true);
        for (int k = 0; k < moving.frameCount(); ++k)
            writeBmp(folder / "export-bmp" / (numbered(k + 1, 3) + ".bmp"),
                     decodeFrame(moving, moving.frames()[static_cast<std::size_t>(k)].data));

        for (int k = 0; k < 9; ++k)
            writeBmp(folder / "new" / (std::to_string(k + 1) + ".bmp"), benchPicture(Kind::Sprite, 3 * k));

        std::filesystem::create_directories(folder / "new-mc60");
        for (int k = 0; k < 9; ++k) {
            const Picture photo = benchPicture(Kind::Photo, 3 * k);
            Picture cropped(101, 80, PixelFormat::Rgb32);
            for (int y = 0; y < cropped.height(); ++y)
                for (int x = 0; x < cropped.width(); ++x)
                    cropped.setPixel(x, y, photo.pixel(x + 13, y + 24));
            writeBmp(folder / "new-mc60" / (std::to_string(k + 1) + ".bmp"), cropped);
        }

        writeAnimation(benchAnimation(Kind::Sprite, ColourMode::Colour16, 9, true), (folder / "small.sba").string(),
                       true);

        // Repeat runs of one 16-bit code, the last run cut short: any bytes are a frame's code.
        support::AnimationBuilder largest;
        largest.size(frameSide, frameSide).mode(ColourMode::Colour16);
        std::vector<std::uint8_t> code(65535);
        for (std::size_t i = 0; i < code.size(); ++i)
            code[i] = i % 3 == 0 ? 0x7F : static_cast<std::uint8_t>(i / 3);
        for (int k = 0; k < maxFrames; ++k)
            largest.frame(code);
        writeAnimation(largest.build(), (folder / "largest.sba").string(), true);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
