// Colour tables as the exports write them: a GIF frame's transparent index lies within the table it
// uses, whatever the power of two the colours fill; an indexed sheet's empty cells show the table's
// colour nearest to black, as the frames' own blank pixels do.

#include <gtest/gtest.h>

#include <gif_lib.h>

#include <QImage>
#include <QString>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "share/frames.h"
#include "share/gif_writer.h"
#include "share/share_export.h"
#include "share_fixture.h"
#include "support/temp_folder.h"

namespace tarvin {
namespace {

using namespace share_test;

// A frame's table and the index it leaves the canvas through, as giflib reads them.
struct GifFrameTable {
    int colours = 0;       // entries of the table it uses
    int transparent = -1;  // NO_TRANSPARENT_COLOR when none
};

std::vector<GifFrameTable> frameTables(const std::vector<std::uint8_t>& bytes)
{
    struct Source {
        const std::vector<std::uint8_t>* bytes;
        std::size_t at;
    } source{&bytes, 0};
    const auto read = [](GifFileType* gif, GifByteType* out, int count) {
        auto* s = static_cast<Source*>(gif->UserData);
        const std::size_t n = std::min(static_cast<std::size_t>(count), s->bytes->size() - s->at);
        std::memcpy(out, s->bytes->data() + s->at, n);
        s->at += n;
        return static_cast<int>(n);
    };
    int error = 0;
    GifFileType* gif = DGifOpen(&source, read, &error);
    std::vector<GifFrameTable> tables;
    if (gif == nullptr) {
        ADD_FAILURE() << "giflib cannot open the GIF: " << error;
        return tables;
    }
    EXPECT_EQ(DGifSlurp(gif), GIF_OK) << gif->Error;
    for (int k = 0; k < gif->ImageCount; ++k) {
        const ColorMapObject* map = gif->SavedImages[k].ImageDesc.ColorMap;
        if (map == nullptr)
            map = gif->SColorMap;
        GraphicsControlBlock control{};
        EXPECT_EQ(DGifSavedExtensionToGCB(gif, k, &control), GIF_OK) << "frame " << k;
        tables.push_back({map == nullptr ? 0 : map->ColorCount, control.TransparentColor});
    }
    DGifCloseFile(gif, &error);
    return tables;
}

// 48 x 16, 16-bit: the left 16 x 16 square holds noise of exactly `noise` colours; beside it `ground`
// colours of its own in frame 0 and others in frame 1 (the noise's first colour when ground is 0). Frame 2
// changes only two corners of the square to one new colour: its rectangle is the square, its table the
// noise colours and that one.
Animation noisySquare(int noise, int ground)
{
    return animationOf(ColourMode::Colour16, 48, 16, 3, [=](int k, int x, int y) {
        if (x < 16) {
            if (k == 2 && ((x == 0 && y == 0) || (x == 15 && y == 15)))
                return code16(31, 31, 4);
            const int c = (y * 16 + x) % noise;
            return code16(c % 32, c / 32, 3);
        }
        if (ground == 0)
            return code16(0, 0, 3);
        const int c = (y * 48 + x) % ground;
        return code16(c % 32, c / 32, k == 0 ? 1 : 2);
    });
}

struct TableCase {
    const char* name;
    int noise;   // colours in the square
    int ground;  // colours around it in each of frames 0 and 1
};

TEST(GifTables, ATransparentIndexLiesWithinTheTableItUses)
{
    const TableCase cases[] = {
        {"a global table of 4", 3, 0}, {"a global table of 16", 15, 0}, {"a global table of 128", 127, 0},
        {"local tables of 4", 3, 129}, {"local tables of 16", 15, 129}, {"local tables of 128", 127, 129},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Animation doc = noisySquare(c.noise, c.ground);
        const GifAnimation gif = gifBytes(doc, false, 1, "t.gif");
        EXPECT_EQ(gif.reducedFrames, 0);
        const std::vector<GifFrameTable> tables = frameTables(gif.bytes);
        ASSERT_EQ(tables.size(), 3u);
        EXPECT_NE(tables[2].transparent, NO_TRANSPARENT_COLOR) << "the unchanged noise does not show through";
        for (std::size_t k = 0; k < tables.size(); ++k)
            if (tables[k].transparent != NO_TRANSPARENT_COLOR) {
                EXPECT_LT(tables[k].transparent, tables[k].colours) << "frame " << k;
            }
        // And every pixel shows as the frame does.
        support::TempFolder folder;
        const ReadBack read = readBack(QString::fromStdString(folder.write("t.gif", gif.bytes)), "gif");
        ASSERT_EQ(read.frames.size(), 3u) << read.error.toStdString();
        for (int k = 0; k < 3; ++k) {
            const std::vector<std::uint32_t> shown = shownColours(decodedFrame(doc, k));
            QImage expected(48, 16, QImage::Format_RGB32);
            std::memcpy(expected.bits(), shown.data(), shown.size() * 4);
            EXPECT_EQ(difference(read.frames[static_cast<std::size_t>(k)], expected), "") << "frame " << k;
        }
    }
}

struct EmptyCellCase {
    const char* name;
    std::vector<Colour> palette;
    Colour shown;  // in the empty cells
};

// Three frames in two columns leave one cell empty. An indexed sheet can show only its table's colours:
// black where the table has it, else the nearest, as the pixels beyond a frame's code show.
TEST(SheetTables, EmptyCellsOfAnIndexedSheetShowTheColourNearestToBlack)
{
    const Colour white{255, 255, 255}, red{255, 0, 0}, navy{0, 0, 68}, grey{68, 68, 68}, black{0, 0, 0};
    const EmptyCellCase cases[] = {
        {"black, not first", {white, red, black, navy}, black},
        {"no black: the darkest", {white, red, navy}, navy},
        {"no black: a grey before a red", {red, white, grey}, grey},
        {"one colour", {white}, white},
    };
    for (const EmptyCellCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int colours = static_cast<int>(c.palette.size());
        // The last frame's code ends after its first row: the rest shows as the decoder's black.
        support::AnimationBuilder builder;
        builder.mode(ColourMode::Palette).size(5, 4).palette(c.palette);
        for (int k = 0; k < 3; ++k) {
            std::vector<std::uint16_t> codes;
            for (int p = 0; p < (k == 2 ? 5 : 20); ++p)
                codes.push_back(static_cast<std::uint16_t>((k + p) % colours));
            builder.frame(literalCode(codes, false));
        }
        const Animation doc = builder.build();
        support::TempFolder folder;
        const ShareSettings settings{ShareFormat::Sheet, 1, 2};
        const std::vector<std::string> names = shareFileNames(doc, settings, folder.path("s.png"));
        shareAnimation(doc, false, settings, names);
        const QImage sheet(QString::fromStdString(names[0]), "png");
        ASSERT_EQ(sheet.size(), QSize(10, 8));
        EXPECT_EQ(sheet.format(), QImage::Format_Indexed8);
        const QRgb expected = qRgb(c.shown.red, c.shown.green, c.shown.blue);
        for (int y = 4; y < 8; ++y)
            for (int x = 0; x < 10; ++x)
                if (x >= 5 || y > 4) {
                    EXPECT_EQ(sheet.pixel(x, y), expected) << x << "," << y;
                }
    }
}

}  // namespace
}  // namespace tarvin
