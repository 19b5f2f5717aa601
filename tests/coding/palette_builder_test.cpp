#include "coding/palette_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "coding/encoder.h"
#include "support/reference_decoder.h"
#include "texts/messages.h"

namespace tarvin {
namespace {

// The colours label as the window keeps it: what each colour did, worded as the window words it.
struct ColoursLabel {
    std::vector<std::string> colours;
    PaletteChange all = PaletteChange::None;  // what every colour did, taken together

    std::uint8_t find(std::vector<Colour>& palette, Colour colour)
    {
        PaletteChange change = PaletteChange::None;
        const std::uint8_t index = findOrAddColour(palette, colour, change);
        if (const std::optional<std::string> text = paletteLabel(change, palette.size()))
            colours.push_back(*text);
        all = all | change;
        return index;
    }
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

// The picture coder against the plain lookup pixel by pixel, for pixels in rows of width: the same
// indices, the same palette with each colour once, the same change.
void expectCodedLikeThePlainLookup(const std::vector<Colour>& startPalette, const std::vector<Colour>& pixels,
                                   int width)
{
    const int height = static_cast<int>(pixels.size()) / width;
    Picture picture(width, height, PixelFormat::Rgb32);
    for (int i = 0; i < width * height; ++i)
        picture.setPixel(i % width, i / width, pixels[static_cast<std::size_t>(i)]);

    std::vector<Colour> plainPalette = startPalette;
    ColoursLabel plainListener;
    std::vector<std::uint32_t> plainCodes;
    for (int i = 0; i < width * height; ++i)
        plainCodes.push_back(plainListener.find(plainPalette, pixels[static_cast<std::size_t>(i)]));

    std::vector<Colour> palette = startPalette;
    PaletteChange change = PaletteChange::None;
    const std::vector<std::uint8_t> code = encodeFramePalette(picture, palette, &change);
    EXPECT_EQ(support::referenceDecode(code, 1).units, plainCodes);
    EXPECT_EQ(palette, plainPalette);
    EXPECT_EQ(change, plainListener.all);
}

TEST(FindOrAddColour, WorkedExample)
{
    std::vector<Colour> palette;
    ColoursLabel listener;
    const Colour green{0, 255, 0}, white{255, 255, 255}, red{255, 0, 0};

    EXPECT_EQ(listener.find(palette, green), 0);
    EXPECT_TRUE(listener.colours.empty());  // the first colour leaves the label alone
    EXPECT_EQ(listener.find(palette, white), 1);
    EXPECT_EQ(listener.find(palette, green), 0);
    EXPECT_EQ(listener.find(palette, red), 2);
    EXPECT_EQ(palette, (std::vector<Colour>{green, white, red}));
    EXPECT_EQ(listener.colours, (Texts{"2", "3"}));
}

TEST(FindOrAddColour, MatchesAllEightBitsExactly)
{
    std::vector<Colour> palette;
    ColoursLabel listener;
    EXPECT_EQ(listener.find(palette, Colour{255, 255, 255}), 0);
    EXPECT_EQ(listener.find(palette, Colour{254, 255, 255}), 1);
    EXPECT_EQ(listener.find(palette, Colour{255, 255, 254}), 2);
    EXPECT_EQ(palette.size(), 3u);
}

TEST(FindOrAddColour, TheTwoHundredFiftySeventhColourIsCut)
{
    std::vector<Colour> palette;
    ColoursLabel listener;
    for (int i = 0; i < 255; ++i)
        ASSERT_EQ(listener.find(palette, distinct(i)), i);
    listener.colours.clear();

    EXPECT_EQ(listener.find(palette, distinct(255)), 255);  // the 256th still fits
    EXPECT_EQ(listener.colours, (Texts{"256"}));
    EXPECT_EQ(listener.find(palette, distinct(256)), 0);
    EXPECT_EQ(palette.size(), 256u);
    EXPECT_EQ(listener.colours, (Texts{"256", "256[cutted!]"}));
    // A known colour keeps its own index and leaves the label; another new one says it again.
    EXPECT_EQ(listener.find(palette, distinct(200)), 200);
    EXPECT_EQ(listener.find(palette, distinct(999)), 0);
    EXPECT_EQ(listener.colours, (Texts{"256", "256[cutted!]", "256[cutted!]"}));
    EXPECT_EQ(palette.size(), 256u);
}

TEST(FindOrAddColour, PaletteFromAFile)
{
    ColoursLabel listener;
    // Equal entries: the lowest index wins.
    std::vector<Colour> equal{Colour{1, 1, 1}, Colour{0, 255, 0}, Colour{0, 255, 0}};
    EXPECT_EQ(listener.find(equal, Colour{0, 255, 0}), 1);
    EXPECT_EQ(equal.size(), 3u);

    // More than 256 entries: only indices below 256 are found, nothing is appended, and the label
    // shows the real count.
    std::vector<Colour> large;
    for (int i = 0; i < 300; ++i)
        large.push_back(distinct(i));
    EXPECT_EQ(listener.find(large, distinct(255)), 255);
    EXPECT_EQ(listener.find(large, distinct(280)), 0);
    EXPECT_EQ(listener.find(large, Colour{1, 2, 3}), 0);
    EXPECT_EQ(large.size(), 300u);
    EXPECT_EQ(listener.colours, (Texts{"300[cutted!]", "300[cutted!]"}));
}

// The picture coder looks colours up in a hash index whose free slots hold a colour not in the
// palette, 0xA5A5A5 unless the palette has it. Pictures that hold that grey (and its successor) among
// other colours, in runs and alone, must give what the plain lookup gives pixel by pixel: the same
// indices, the same palette with each colour once, the same change.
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
        expectCodedLikeThePlainLookup(c.palette, c.pixels, static_cast<int>(c.pixels.size()));
    }
}

// Once the palette is full it changes no more, and the coder settles colours that are not there many
// at a time; each of their pixels must still be index 0, and the palette told full. Colours known and
// not known mixed within blocks of eight, runs of one missing colour longer than a block (the same
// colour again), colours that share their first slots in the index, the grey that marks free slots,
// and palettes that fill halfway through a picture or come full (or longer) from a file.
TEST(ColourIndex, AFullPaletteCodesLikeThePlainLookup)
{
    std::vector<Colour> full;
    for (int i = 0; i < 256; ++i)
        full.push_back(distinct(i));
    std::vector<Colour> longer = full + std::vector<Colour>{Colour{1, 2, 3}, Colour{4, 5, 6}};
    std::vector<Colour> many;  // 600 colours, each twice in a row, then the first ones again
    for (int i = 0; i < 600; ++i)
        many.insert(many.end(), 2, Colour{static_cast<std::uint8_t>(i), 77, static_cast<std::uint8_t>(i >> 8)});
    many.insert(many.end(), many.begin(), many.begin() + 400);
    std::vector<Colour> mixed;  // a known colour, then one missing, in patterns that cross blocks
    for (int i = 0; i < 512; ++i)
        mixed.push_back(i % 3 == 0 ? distinct(i % 256) : Colour{static_cast<std::uint8_t>(i), 200, 1});
    std::vector<Colour> missingRuns;  // runs of 1 to 40 of one missing colour, between known ones
    for (int i = 0; missingRuns.size() < 640; ++i) {
        missingRuns.insert(missingRuns.end(), static_cast<std::size_t>(1 + i * 7 % 40),
                           Colour{static_cast<std::uint8_t>(i), 0, 250});
        missingRuns.push_back(distinct(i));
    }
    missingRuns.resize(640);
    // Colours whose first slot is the same: their chains go past the two slots looked at together.
    std::vector<Colour> sharing;
    for (std::uint32_t c = 0; sharing.size() < 12; ++c)
        if (ColourIndex::slotOf(c) == ColourIndex::slotOf(0x123456))
            sharing.push_back(unpackRgb32(0xFF000000u | c));
    std::vector<Colour> chained = full;
    std::copy(sharing.begin(), sharing.begin() + 6, chained.begin() + 100);
    std::vector<Colour> chainPixels;
    for (int i = 0; i < 320; ++i)
        chainPixels.push_back(i % 5 == 0 ? distinct(i % 256) : sharing[static_cast<std::size_t>(i) % sharing.size()]);
    const Colour grey{165, 165, 165};
    std::vector<Colour> withGrey = mixed;
    for (std::size_t i = 5; i < withGrey.size(); i += 11)
        withGrey[i] = grey;
    withGrey.insert(withGrey.begin() + 100, 20, grey);
    struct Case {
        const char* name;
        std::vector<Colour> palette;
        std::vector<Colour> pixels;
        int width;
    };
    const Case cases[] = {
        {"fills halfway through", {}, many, 40},
        {"full from the start, mixed", full, mixed, 64},
        {"full, runs of missing colours", full, missingRuns, 80},
        {"longer than 256 from a file", longer, mixed, 32},
        {"shared first slots", chained, chainPixels, 64},
        {"the free grey, full", full, withGrey, 38},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.pixels.size() % static_cast<std::size_t>(c.width), 0u);
        expectCodedLikeThePlainLookup(c.palette, c.pixels, c.width);
    }
}

}  // namespace
}  // namespace tarvin
