// Pictures brought onto an animation that exists: its size, its coding and its colour table, which keeps
// the entries the frames there use and grows only while it has room.

#include <gtest/gtest.h>

#include <QImage>

#include "coding/colours.h"
#include "convert/convert.h"
#include "convert/onto.h"
#include "pictures/qt_picture.h"
#include "support/animation_builder.h"

namespace tarvin::convert {
namespace {

using support::AnimationBuilder;

QImage pictureOf(int width, int height, const std::function<QRgb(int, int)>& pixel)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, pixel(x, y));
    return image;
}

QRgb rgb(Colour c)
{
    return qRgb(c.red, c.green, c.blue);
}

// The colours frame k of doc shows, after the frames were added to it.
std::vector<Colour> shownAfter(Animation doc, const OntoResult& result, std::size_t k)
{
    doc.setPalette(result.palette);
    for (const CodedFrame& frame : result.frames)
        doc.appendFrame(frame);
    return shownColours(doc, static_cast<std::size_t>(doc.frameCount()) - result.frames.size() + k);
}

struct CodingCase {
    const char* name;
    ColourMode mode;
    std::vector<std::uint8_t> frame;  // of a 4 x 2 animation
    Colour left, right;               // colours the coding shows exactly
};

class EachCoding : public ::testing::TestWithParam<CodingCase> { };

TEST_P(EachCoding, ColoursTheCodingShowsComeBackExactlyAndTransparencyStays)
{
    const CodingCase& c = GetParam();
    const Animation doc = AnimationBuilder().size(4, 2).mode(c.mode).palette({{0, 0, 0}}).frame(c.frame).build();
    // The left half one colour, the right another, the bottom right pixel clear.
    const QImage picture =
        pictureOf(4, 2, [&](int x, int y) { return x == 3 && y == 1 ? 0u : rgb(x < 2 ? c.left : c.right); });
    OntoOptions options;
    options.dither = Dither::None;
    const OntoResult result = codeOnto(doc, {argbPicture(picture), argbPicture(picture)}, options);
    ASSERT_EQ(result.frames.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        const std::vector<Colour> shown = shownAfter(doc, result, k);
        const Colour l = c.left, r = c.right, t = transparencyColour;
        EXPECT_EQ(shown, (std::vector<Colour>{l, l, r, r, l, l, r, t})) << "frame " << k;
    }
    // The frame there is left as it was.
    if (c.mode == ColourMode::Palette) {
        ASSERT_GE(result.palette.size(), 1u);
        EXPECT_EQ(result.palette[0], (Colour{0, 0, 0}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Codings, EachCoding,
    ::testing::Values(
        CodingCase{"bits8", ColourMode::Colour8, {8, 0x00}, {255, 0, 0}, {0, 0, 255}},
        CodingCase{"bits16", ColourMode::Colour16, {8, 0x00, 0x00}, decodeColour16(0x5A6B), decodeColour16(0x0C31)},
        CodingCase{"palette", ColourMode::Palette, {8, 0x00}, {17, 34, 51}, {255, 238, 0}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Onto, APictureOfAnotherSizeIsFittedToTheFrames)
{
    const Animation doc = AnimationBuilder().size(4, 2).mode(ColourMode::Colour8).frame({8, 0x00}).build();
    // Twice as large each way: each frame pixel averages two by two source pixels of one colour.
    const QImage picture = pictureOf(8, 4, [](int x, int) { return x < 4 ? qRgb(255, 0, 0) : qRgb(0, 0, 255); });
    const OntoResult result = codeOnto(doc, {argbPicture(picture)});
    ASSERT_EQ(result.frames.size(), 1u);
    const Colour red{255, 0, 0}, blue{0, 0, 255};
    EXPECT_EQ(shownAfter(doc, result, 0), (std::vector<Colour>{red, red, blue, blue, red, red, blue, blue}));
}

TEST(Onto, TheColourTableKeepsItsEntriesAndGrowsWhileItHasRoom)
{
    const std::vector<Colour> before{{0, 0, 0}, {255, 255, 255}, {100, 100, 100}};
    const Animation doc =
        AnimationBuilder().size(4, 1).mode(ColourMode::Palette).palette(before).frame({4, 0x02}).build();
    // White is there; grey (102, the way the table stores 100) too; two colours are new.
    const QImage picture = pictureOf(4, 1, [](int x, int) {
        const QRgb colours[] = {qRgb(255, 255, 255), qRgb(102, 102, 102), qRgb(255, 0, 0), qRgb(0, 0, 255)};
        return colours[x];
    });
    OntoOptions options;
    options.dither = Dither::None;
    const OntoResult result = codeOnto(doc, {argbPicture(picture)}, options);
    ASSERT_EQ(result.palette.size(), 5u);
    EXPECT_EQ(std::vector<Colour>(result.palette.begin(), result.palette.begin() + 3), before);
    EXPECT_EQ(result.addedColours, 2u);
    EXPECT_EQ(shownAfter(doc, result, 0),
              (std::vector<Colour>{{255, 255, 255}, {102, 102, 102}, {255, 0, 0}, {0, 0, 255}}));
    // The frame there still shows its grey.
    Animation after = doc;
    after.setPalette(result.palette);
    EXPECT_EQ(shownColours(after, 0), std::vector<Colour>(4, Colour{102, 102, 102}));
}

TEST(Onto, AFullOrNearlyFullColourTableTakesTheNearestEntries)
{
    // 255 greys: room for one more colour, and the picture brings two.
    std::vector<Colour> greys;
    for (int k = 0; k < 255; ++k)
        greys.push_back(
            Colour{static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(k)});
    const QImage picture = pictureOf(4, 1, [](int x, int) { return x < 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255); });
    OntoOptions options;
    options.dither = Dither::None;
    {
        const Animation doc =
            AnimationBuilder().size(4, 1).mode(ColourMode::Palette).palette(greys).frame({4, 0x00}).build();
        const OntoResult result = codeOnto(doc, {argbPicture(picture)}, options);
        ASSERT_EQ(result.palette.size(), 256u);
        EXPECT_EQ(result.addedColours, 1u);
        EXPECT_EQ(std::vector<Colour>(result.palette.begin(), result.palette.begin() + 255), greys);
        // One entry for both colours: not one more grey.
        const Colour added = result.palette.back();
        EXPECT_NE(added.red, added.green);
    }
    greys.push_back(Colour{255, 255, 255});
    const Animation full =
        AnimationBuilder().size(4, 1).mode(ColourMode::Palette).palette(greys).frame({4, 0x00}).build();
    const OntoResult result = codeOnto(full, {argbPicture(picture)}, options);
    EXPECT_EQ(result.palette, greys);
    EXPECT_EQ(result.addedColours, 0u);
    // Pure red and blue are nearest the grey whose stored colour is nearest them.
    const std::vector<Colour> shown = shownAfter(full, result, 0);
    for (const Colour c : shown)
        EXPECT_EQ(c.red, c.green);
}

TEST(Onto, TransparencyTakesTheTablesTransparentEntryOrANewOne)
{
    const QImage clear = pictureOf(2, 1, [](int x, int) { return x == 0 ? 0u : qRgb(255, 255, 255); });
    const struct {
        const char* name;
        std::vector<Colour> palette;
        std::size_t entries;  // after
    } cases[] = {
        {"the table has one", {{255, 255, 255}, transparencyColour}, 2},
        {"a new one", {{255, 255, 255}}, 2},
    };
    for (const auto& c : cases) {
        const Animation doc =
            AnimationBuilder().size(2, 1).mode(ColourMode::Palette).palette(c.palette).frame({2, 0x00}).build();
        const OntoResult result = codeOnto(doc, {argbPicture(clear)});
        EXPECT_EQ(result.palette.size(), c.entries) << c.name;
        EXPECT_EQ(shownAfter(doc, result, 0), (std::vector<Colour>{transparencyColour, {255, 255, 255}})) << c.name;
    }
}

TEST(Onto, AFrameAsAPictureShowsItsColoursAndItsTransparency)
{
    const Animation doc =
        AnimationBuilder().size(3, 1).mode(ColourMode::Colour8).frame({0xFD, 0xE0, transparencyCode8, 0x03}).build();
    const QImage image = toQImage(frameImage(doc, 0));
    ASSERT_EQ(image.size(), QSize(3, 1));
    const Colour red = decodeColour8(0xE0), blue = decodeColour8(0x03);
    EXPECT_EQ(image.pixel(0, 0), rgb(red));
    EXPECT_EQ(qAlpha(image.pixel(1, 0)), 0);
    EXPECT_EQ(image.pixel(2, 0), rgb(blue));
}

}  // namespace
}  // namespace tarvin::convert
