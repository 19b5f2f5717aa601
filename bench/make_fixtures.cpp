// Writes what compare.sh times the programs on, into the folder given:
//   info.sba            256 frames of the largest 16-bit code (no two neighbours equal)
//   export.sba          256 frames of a moving 128 x 128 figure, 16-bit
//   export-bmp/NNN.bmp  the same 256 pictures as shown, 24-bit BMP (ImageMagick makes its GIF of them)
//   new/N.bmp           9 pictures of the figure, 24-bit BMP, for a new animation

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "coding/decoder.h"
#include "fixtures.h"
#include "sba/sba_file.h"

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
                     decodeFrame(moving, moving.frames[static_cast<std::size_t>(k)].data));

        for (int k = 0; k < 9; ++k)
            writeBmp(folder / "new" / (std::to_string(k + 1) + ".bmp"), benchPicture(Kind::Sprite, 3 * k));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
