#include "coding/palette_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coding/encoder.h"
#include "support/reference_decoder.h"

namespace tarvin {
namespace {

struct RecordingListener : DocumentListener {
    std::vector<std::string> colours;
    void coloursText(const std::string& text) override { colours.push_back(text); }
};

using Texts = std::vector<std::string>;

std::vector<Colour> operator+(std::vector<Colour> a, const std::vector<Colour>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Colour distinct(int i)
{
    return Colour{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8), 9};
}

TEST(FindOrAddColour, WorkedExample)
{
    std::vector<Colour> palette;
    RecordingListener listener;
    const Colour green{0, 255, 0}, white{255, 255, 255}, red{255, 0, 0};

    EXPECT_EQ(findOrAddColour(palette, green, listener), 0);
    EXPECT_TRUE(listener.colours.empty());  // the first colour leaves the label alone
    EXPECT_EQ(findOrAddColour(palette, white, listener), 1);
    EXPECT_EQ(findOrAddColour(palette, green, listener), 0);
    EXPECT_EQ(findOrAddColour(palette, red, listener), 2);
    EXPECT_EQ(palette, (std::vector<Colour>{green, white, red}));
    EXPECT_EQ(listener.colours, (Texts{"2", "3"}));
}

TEST(FindOrAddColour, MatchesAllEightBitsExactly)
{
    std::vector<Colour> palette;
    RecordingListener listener;
    EXPECT_EQ(findOrAddColour(palette, Colour{255, 255, 255}, listener), 0);
    EXPECT_EQ(findOrAddColour(palette, Colour{254, 255, 255}, listener), 1);
    EXPECT_EQ(findOrAddColour(palette, Colour{255, 255, 254}, listener), 2);
    EXPECT_EQ(palette.size(), 3u);
}

TEST(FindOrAddColour, TheTwoHundredFiftySeventhColourIsCut)
{
    std::vector<Colour> palette;
    RecordingListener listener;
    for (int i = 0; i < 255; ++i)
        ASSERT_EQ(findOrAddColour(palette, distinct(i), listener), i);
    listener.colours.clear();

    EXPECT_EQ(findOrAddColour(palette, distinct(255), listener), 255);  // the 256th still fits
    EXPECT_EQ(listener.colours, (Texts{"256"}));
    EXPECT_EQ(findOrAddColour(palette, distinct(256), listener), 0);
    EXPECT_EQ(palette.size(), 256u);
    EXPECT_EQ(listener.colours, (Texts{"256", "256[cutted!]"}));
    // A known colour keeps its own index and leaves the label; another new one says it again.
    EXPECT_EQ(findOrAddColour(palette, distinct(200), listener), 200);
    EXPECT_EQ(findOrAddColour(palette, distinct(999), listener), 0);
    EXPECT_EQ(listener.colours, (Texts{"256", "256[cutted!]", "256[cutted!]"}));
    EXPECT_EQ(palette.size(), 256u);
}

TEST(FindOrAddColour, PaletteFromAFile)
{
    RecordingListener listener;
    // Equal entries: the lowest index wins.
    std::vector<Colour> equal{Colour{1, 1, 1}, Colour{0, 255, 0}, Colour{0, 255, 0}};
    EXPECT_EQ(findOrAddColour(equal, Colour{0, 255, 0}, listener), 1);
    EXPECT_EQ(equal.size(), 3u);

    // More than 256 entries: only indices below 256 are found, nothing is appended, and the label
    // shows the real count.
    std::vector<Colour> large;
    for (int i = 0; i < 300; ++i)
        large.push_back(distinct(i));
    EXPECT_EQ(findOrAddColour(large, distinct(255), listener), 255);
    EXPECT_EQ(findOrAddColour(large, distinct(280), listener), 0);
    EXPECT_EQ(findOrAddColour(large, Colour{1, 2, 3}, listener), 0);
    EXPECT_EQ(large.size(), 300u);
    EXPECT_EQ(listener.colours, (Texts{"300[cutted!]", "300[cutted!]"}));
}

// The picture coder looks colours up in a hash index whose free slots hold a colour not in the
// palette, 0xA5A5A5 unless the palette has it. Pictures that hold that grey (and its successor) among
// other colours, in runs and alone, must give what the plain lookup gives pixel by pixel: the same
// indices, the same palette with each colour once, the same texts.
TEST(ColourIndex, FreeSlotGreyIsLookedUpLikeAnyColour)
{
    const Colour grey{165, 165, 165};
    const Colour nextGrey{165, 165, 166};
    const Colour red{200, 0, 0}, blue{0, 0, 200}, white{255, 255, 255};
    struct Case {
        const char* name;
        std::vector<Colour> palette;  // before the picture
        std::vector<Colour> pixels;   // one row
    };
    std::vector<Colour> spread;  // the grey every few pixels, far enough for blocks of eight between
    for (int i = 0; i < 96; ++i)
        spread.push_back(i % 13 == 5 ? grey : distinct(i % 7));
    std::vector<Colour> runs;  // the grey in runs longer than a block
    for (int i = 0; i < 80; ++i)
        runs.push_back(i / 20 % 2 == 1 ? grey : (i % 2 == 0 ? red : blue));
    std::vector<Colour> greyFirst(spread.rbegin(), spread.rend());
    greyFirst.front() = grey;
    const Case cases[] = {
        {"grey among new colours", {}, spread},
        {"grey in runs", {red, white}, runs},
        {"grey first", {}, greyFirst},
        {"grey already in the palette", {blue, grey}, spread},
        {"both greys", {}, spread + std::vector<Colour>(9, nextGrey) + spread},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture picture(static_cast<int>(c.pixels.size()), 1, PixelFormat::Rgb32);
        for (std::size_t x = 0; x < c.pixels.size(); ++x)
            picture.setPixel(static_cast<int>(x), 0, c.pixels[x]);

        std::vector<Colour> plainPalette = c.palette;
        RecordingListener plainListener;
        std::vector<std::uint32_t> plainCodes;
        for (const Colour& colour : c.pixels)
            plainCodes.push_back(findOrAddColour(plainPalette, colour, plainListener));

        std::vector<Colour> palette = c.palette;
        RecordingListener listener;
        const std::vector<std::uint8_t> code = encodeFramePalette(picture, palette, listener);
        EXPECT_EQ(support::referenceDecode(code, 1).units, plainCodes);
        EXPECT_EQ(palette, plainPalette);
        EXPECT_EQ(listener.colours, plainListener.colours);
    }
}

}  // namespace
}  // namespace tarvin
