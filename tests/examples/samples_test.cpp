// Each committed sample against its drawings: every frame decoded holds, pixel for pixel, the picture
// drawn for it, in the colours the sample's coding keeps.

#include <gtest/gtest.h>

#include <QImage>

#include <ostream>
#include <string>

#include "coding/colours.h"
#include "coding/decoder.h"
#include "drawings.h"
#include "sba/sba_file.h"

namespace tarvin::examples {

inline void PrintTo(const Sample& sample, std::ostream* os)
{
    *os << sample.name;
}

}  // namespace tarvin::examples

namespace tarvin {
namespace {

struct Quiet : DocumentListener { };

std::string show(Colour c)
{
    return "(" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " + std::to_string(c.blue) + ")";
}

// What the coding keeps of a drawn colour: 8-bit pictures are drawn in the 8-bit table and the
// ripples in the colour table's own levels, so those stay as drawn; 16-bit codes keep 5-6-5 bits.
Colour kept(const Animation& doc, QRgb drawn)
{
    const Colour c{static_cast<std::uint8_t>(qRed(drawn)), static_cast<std::uint8_t>(qGreen(drawn)),
                   static_cast<std::uint8_t>(qBlue(drawn))};
    return doc.colourMode() == ColourMode::Colour16 ? decodeColour16(encodeColour16(c)) : c;
}

class Samples : public testing::TestWithParam<examples::Sample> { };

TEST_P(Samples, EveryFrameIsThePictureDrawnForIt)
{
    const examples::Sample& sample = GetParam();
    Animation doc;
    Quiet quiet;
    readAnimation(doc, std::string(TARVIN_EXAMPLES_DIR "/") + sample.name + ".sba", quiet);
    ASSERT_EQ(doc.frames().size(), static_cast<std::size_t>(sample.frames));
    for (int k = 0; k < sample.frames; ++k) {
        SCOPED_TRACE("frame " + std::to_string(k + 1));
        const QImage drawn = sample.draw(k);
        const Picture shown = decodeFrame(doc, doc.frames()[static_cast<std::size_t>(k)].data);
        ASSERT_EQ(shown.width(), drawn.width());
        ASSERT_EQ(shown.height(), drawn.height());
        int wrong = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const Colour expected = kept(doc, drawn.pixel(x, y));
                if (shown.pixel(x, y) == expected || ++wrong > 3)
                    continue;
                ADD_FAILURE() << "pixel " << x << ", " << y << ": " << show(shown.pixel(x, y)) << " shown, "
                              << show(expected) << " drawn";
            }
        EXPECT_EQ(wrong, 0) << "pixels unlike the drawing";
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, Samples, testing::ValuesIn(examples::samples),
                         [](const testing::TestParamInfo<examples::Sample>& row) {
                             return std::string(row.param.name);
                         });

}  // namespace
}  // namespace tarvin
