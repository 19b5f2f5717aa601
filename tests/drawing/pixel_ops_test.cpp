#include "drawing/pixel_ops.h"

#include <gtest/gtest.h>

#include "coding/colours.h"
#include "plane_text.h"

namespace tarvin::drawing::test {
namespace {

const Legend inks{{'.', 0x00}, {'#', 0xFF}};

Rows blank(int width, int height)
{
    return Rows(static_cast<std::size_t>(height), std::string(static_cast<std::size_t>(width), '.'));
}

struct LineCase {
    const char* name;
    Point from;
    Point to;
    Rows drawn;
};

void PrintTo(const LineCase& c, std::ostream* out)
{
    *out << c.name;
}

// Each octant from the middle of a 7 x 7 plane, by a third of a step: every pixel's row (or column) is
// the nearest one, without a tie to break.
const LineCase lineCases[] = {
    {"octant0", {3, 3}, {6, 4}, {".......", ".......", ".......", "...##..", ".....##", ".......", "......."}},
    {"octant1", {3, 3}, {4, 6}, {".......", ".......", ".......", "...#...", "...#...", "....#..", "....#.."}},
    {"octant2", {3, 3}, {2, 6}, {".......", ".......", ".......", "...#...", "...#...", "..#....", "..#...."}},
    {"octant3", {3, 3}, {0, 4}, {".......", ".......", ".......", "..##...", "##.....", ".......", "......."}},
    {"octant4", {3, 3}, {0, 2}, {".......", ".......", "##.....", "..##...", ".......", ".......", "......."}},
    {"octant5", {3, 3}, {2, 0}, {"..#....", "..#....", "...#...", "...#...", ".......", ".......", "......."}},
    {"octant6", {3, 3}, {4, 0}, {"....#..", "....#..", "...#...", "...#...", ".......", ".......", "......."}},
    {"octant7", {3, 3}, {6, 2}, {".......", ".......", ".....##", "...##..", ".......", ".......", "......."}},
    {"row", {5, 1}, {1, 1}, {".......", ".#####.", ".......", ".......", ".......", ".......", "......."}},
    {"column", {2, 5}, {2, 4}, {".......", ".......", ".......", ".......", "..#....", "..#....", "......."}},
    {"diagonal", {6, 0}, {0, 6}, {"......#", ".....#.", "....#..", "...#...", "..#....", ".#.....", "#......"}},
    {"point", {4, 4}, {4, 4}, {".......", ".......", ".......", ".......", "....#..", ".......", "......."}},
    // Halfway pixels go down first, from the upper end, whichever end the drag began at.
    {"tieDown", {0, 0}, {2, 1}, {"#......", ".##....", ".......", ".......", ".......", ".......", "......."}},
    {"tieUp", {2, 1}, {0, 0}, {"#......", ".##....", ".......", ".......", ".......", ".......", "......."}},
    // Past the edges: drawn up to them.
    {"throughRow", {-3, 2}, {9, 2}, {".......", ".......", "#######", ".......", ".......", ".......", "......."}},
    {"fromCorner", {-2, -2}, {1, 1}, {"#......", ".#.....", ".......", ".......", ".......", ".......", "......."}},
    {"outside", {-5, -1}, {-1, 6}, blank(7, 7)},
};

class Lines : public ::testing::TestWithParam<LineCase> { };

TEST_P(Lines, DrawTheNearestPixels)
{
    CodePlane plane = planeOf(ColourMode::Colour8, blank(7, 7), inks);
    const PixelRect reached = drawLine(plane, GetParam().from, GetParam().to, 0xFF);
    EXPECT_EQ(rowsOf(plane, inks), GetParam().drawn);
    // The rectangle reached is the one around what was drawn.
    PixelRect drawn;
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
            if (plane.at(Point{x, y}) == 0xFF)
                drawn.add(Point{x, y});
    EXPECT_EQ(reached, drawn);
}

INSTANTIATE_TEST_SUITE_P(Drawing, Lines, ::testing::ValuesIn(lineCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Lines, AreTheSameDrawnFromEitherEnd)
{
    for (int x = -1; x <= 5; ++x)
        for (int y = -1; y <= 5; ++y) {
            CodePlane forward = planeOf(ColourMode::Colour8, blank(5, 5), inks);
            CodePlane backward = forward;
            drawLine(forward, Point{1, 2}, Point{x, y}, 0xFF);
            drawLine(backward, Point{x, y}, Point{1, 2}, 0xFF);
            EXPECT_EQ(rowsOf(forward, inks), rowsOf(backward, inks)) << x << "," << y;
        }
}

struct RectangleCase {
    const char* name;
    Point corner;
    Point opposite;
    bool filled;
    Rows drawn;
};

void PrintTo(const RectangleCase& c, std::ostream* out)
{
    *out << c.name;
}

const RectangleCase rectangleCases[] = {
    {"outline", {1, 1}, {4, 3}, false, {"......", ".####.", ".#..#.", ".####.", "......"}},
    {"filled", {1, 1}, {4, 3}, true, {"......", ".####.", ".####.", ".####.", "......"}},
    {"cornersSwapped", {4, 3}, {1, 1}, false, {"......", ".####.", ".#..#.", ".####.", "......"}},
    {"otherDiagonal", {1, 3}, {4, 1}, false, {"......", ".####.", ".#..#.", ".####.", "......"}},
    {"oneRow", {0, 2}, {3, 2}, false, {"......", "......", "####..", "......", "......"}},
    {"onePixel", {5, 4}, {5, 4}, true, {"......", "......", "......", "......", ".....#"}},
    // The edges outside are not drawn, and no edge is drawn where the plane ends.
    {"pastTopLeft", {-1, -1}, {2, 2}, false, {"..#...", "..#...", "###...", "......", "......"}},
    {"pastBottomRight", {3, 2}, {9, 9}, false, {"......", "......", "...###", "...#..", "...#.."}},
    {"filledPastAll", {-4, -4}, {20, 20}, true, {"######", "######", "######", "######", "######"}},
    {"outside", {7, 0}, {9, 4}, true, {"......", "......", "......", "......", "......"}},
};

class Rectangles : public ::testing::TestWithParam<RectangleCase> { };

TEST_P(Rectangles, DrawTheirEdgesOrTheirInside)
{
    CodePlane plane = planeOf(ColourMode::Colour8, blank(6, 5), inks);
    drawRectangle(plane, GetParam().corner, GetParam().opposite, 0xFF, GetParam().filled);
    EXPECT_EQ(rowsOf(plane, inks), GetParam().drawn);
}

INSTANTIATE_TEST_SUITE_P(Drawing, Rectangles, ::testing::ValuesIn(rectangleCases),
                         [](const auto& test) { return std::string(test.param.name); });

struct FillCase {
    const char* name;
    ColourMode mode;
    std::vector<Colour> palette;
    Legend legend;
    Rows before;
    Point seed;
    char ink;
    Rows after;
};

void PrintTo(const FillCase& c, std::ostream* out)
{
    *out << c.name;
}

// 8-bit: black, white, red; the transparency code and pure green, which both show green.
const Legend codes8{{'.', 0x00}, {'#', 0xFF}, {'r', 0xE0}, {'t', transparencyCode8}, {'g', 0x1C}};
// 16-bit: black with and without the marker bit, white; transparency and an opaque green shown alike.
const Legend codes16{{'.', 0x0020}, {',', 0x0000}, {'#', 0xFFFF}, {'t', transparencyCode16},
                     {'g', 0x07E0}, {'r', 0xF820}};
// Palette: two blacks, white, the colour shown as transparent and green; 7 lies past the palette's end.
const std::vector<Colour> fivePalette{Colour{}, Colour{255, 255, 255}, Colour{}, shownTransparent, transparencyColour};
const Legend indices{{'.', 0}, {'#', 1}, {',', 2}, {'s', 3}, {'g', 4}, {'x', 7}, {'r', 5}};

const FillCase fillCases[] = {
    {"enclosed",
     ColourMode::Colour8,
     {},
     codes8,
     {"..#..", "..#..", "###..", "....."},
     {0, 0},
     'r',
     {"rr#..", "rr#..", "###..", "....."}},
    {"aroundAWall",
     ColourMode::Colour8,
     {},
     codes8,
     {"..#..", "..#..", "###..", "....."},
     {4, 0},
     'r',
     {"..#rr", "..#rr", "###rr", "rrrrr"}},
    {"notDiagonally",
     ColourMode::Colour8,
     {},
     codes8,
     {".#...", "#....", "....."},
     {0, 0},
     'r',
     {"r#...", "#....", "....."}},
    {"theWall", ColourMode::Colour8, {}, codes8, {".#.", "###", ".#."}, {1, 1}, 'r', {".r.", "rrr", ".r."}},
    {"bothGreensOf8Bit", ColourMode::Colour8, {}, codes8, {"tg#", "g#t", "..."}, {0, 0}, 'r', {"rr#", "r#t", "..."}},
    {"theSameUnitChangesNothing", ColourMode::Colour8, {}, codes8, {"..#", "#.."}, {1, 1}, '.', {"..#", "#.."}},
    {"intoTransparency", ColourMode::Colour8, {}, codes8, {"#..", "#.#"}, {1, 0}, 't', {"#tt", "#t#"}},
    {"blackWithAndWithoutMarker",
     ColourMode::Colour16,
     {},
     codes16,
     {".,#", ",.#", "##."},
     {1, 1},
     'r',
     {"rr#", "rr#", "##."}},
    {"transparencyAndGreenOf16Bit",
     ColourMode::Colour16,
     {},
     codes16,
     {"tg.", "#t.", "g.."},
     {1, 0},
     'r',
     {"rr.", "#r.", "g.."}},
    {"anotherUnitOfTheSameColour", ColourMode::Colour16, {}, codes16, {"..#", ".#."}, {0, 0}, ',', {",,#", ",#."}},
    {"paletteDuplicatesAndPastTheEnd",
     ColourMode::Palette,
     fivePalette,
     indices,
     {".,x#", "#..#", "sg#."},
     {0, 0},
     '#',
     {"####", "####", "sg#."}},
    {"paletteShownTransparentAndGreen",
     ColourMode::Palette,
     fivePalette,
     indices,
     {"sg#", "#gs"},
     {0, 0},
     '.',
     {"..#", "#.."}},
};

class Fills : public ::testing::TestWithParam<FillCase> { };

TEST_P(Fills, ReachTheSeedsColourThroughFourNeighbours)
{
    const FillCase& c = GetParam();
    CodePlane plane = planeOf(c.mode, c.before, c.legend);
    const ShownColours colours(c.mode, c.palette);
    floodFill(plane, c.seed, c.legend.at(c.ink), colours);
    EXPECT_EQ(rowsOf(plane, c.legend), c.after);
}

INSTANTIATE_TEST_SUITE_P(Drawing, Fills, ::testing::ValuesIn(fillCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Fills, ReachNothingFromOutside)
{
    CodePlane plane = planeOf(ColourMode::Colour8, blank(3, 2), codes8);
    const PixelRect reached = floodFill(plane, Point{3, 0}, 0xE0, ShownColours(ColourMode::Colour8, {}));
    EXPECT_TRUE(reached.empty());
    EXPECT_EQ(rowsOf(plane, codes8), blank(3, 2));
}

TEST(Fills, GiveTheRectangleOfTheRegion)
{
    CodePlane plane = planeOf(ColourMode::Colour8, {"##..", "#..#", "####"}, codes8);
    EXPECT_EQ(floodFill(plane, Point{2, 0}, 0xE0, ShownColours(ColourMode::Colour8, {})), (PixelRect{1, 0, 3, 1}));
}

TEST(Picking, GivesTheUnitAsStored)
{
    const CodePlane plane = planeOf(ColourMode::Colour16, {".,", "tg"}, codes16);
    EXPECT_EQ(pickUnit(plane, Point{1, 0}), Unit{0x0000});
    EXPECT_EQ(pickUnit(plane, Point{0, 1}), transparencyCode16);
    EXPECT_EQ(pickUnit(plane, Point{1, 1}), Unit{0x07E0});
    EXPECT_EQ(pickUnit(plane, Point{2, 0}), std::nullopt);
    EXPECT_EQ(pickUnit(plane, Point{0, -1}), std::nullopt);
}

TEST(Pencil, SetsOnePixelInsideOnly)
{
    CodePlane plane = planeOf(ColourMode::Colour8, blank(2, 2), inks);
    EXPECT_EQ(setPixel(plane, Point{1, 1}, 0xFF), (PixelRect{1, 1, 1, 1}));
    EXPECT_TRUE(setPixel(plane, Point{2, 1}, 0xFF).empty());
    EXPECT_TRUE(setPixel(plane, Point{-1, 0}, 0xFF).empty());
    EXPECT_EQ(rowsOf(plane, inks), (Rows{"..", ".#"}));
}

}  // namespace
}  // namespace tarvin::drawing::test
