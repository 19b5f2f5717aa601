#include "coding/palette_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvin {
namespace {

struct RecordingListener : DocumentListener {
    std::vector<std::string> colours;
    void coloursText(const std::string& text) override { colours.push_back(text); }
};

using Texts = std::vector<std::string>;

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

}  // namespace
}  // namespace tarvin
