// The fit's resampling against a reference worked out here from what each output pixel should show:
// shrinking smoothly, the mean of the source area it covers; growing smoothly, the line between the two
// source pixel centres around its own centre; nearest, the source pixel under its centre.

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "convert/fit.h"
#include "pictures/qt_picture.h"

namespace tarvin::convert {
namespace {

// The weight of each source pixel (0..count-1) in output pixel i of out along one axis.
std::vector<double> referenceWeights(int count, int out, int i, Resample resample)
{
    std::vector<double> w(static_cast<std::size_t>(count), 0.0);
    const double step = double(count) / out;
    const double centre = (i + 0.5) * step;  // in source pixels, from the source's left edge
    if (resample == Resample::Nearest) {
        w[static_cast<std::size_t>(std::min(int(centre), count - 1))] = 1;
    } else if (step >= 1) {
        // Each source pixel by the part of it within [i step, (i + 1) step).
        for (int j = 0; j < count; ++j)
            w[static_cast<std::size_t>(j)] =
                std::max(0.0, std::min(j + 1.0, (i + 1) * step) - std::max(double(j), i * step)) / step;
    } else {
        // Pixel j's centre lies at j + 0.5; beyond the outer centres the edge pixel holds.
        const double at = std::clamp(centre - 0.5, 0.0, count - 1.0);
        const int j = std::min(int(at), count - 2 < 0 ? 0 : count - 2);
        const double f = at - j;
        w[static_cast<std::size_t>(j)] += 1 - f;
        if (j + 1 < count)
            w[static_cast<std::size_t>(j + 1)] += f;
    }
    return w;
}

// A source whose every pixel differs from its neighbours in each channel.
QImage source(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(
                x, y, qRgb((x * 41 + y * 7) % 256, (x * x * 5 + y * 29) % 256, (200 - x * 9 - y * 13 + 512) % 256));
    return image;
}

struct ResampleCase {
    const char* name;
    Size from, to;
    Resample resample;
};

void PrintTo(const ResampleCase& c, std::ostream* os)
{
    *os << c.name;
}

class FitResample : public testing::TestWithParam<ResampleCase> { };

TEST_P(FitResample, EachPixelIsTheReferenceMixOfTheSource)
{
    const ResampleCase& c = GetParam();
    const QImage image = source(c.from.width, c.from.height);
    const FittedFrame frame =
        fitFrame(argbPicture(image), fitBox(c.from, c.to, Fit::Stretch), c.to, c.resample, Colour{0, 0, 0});
    ASSERT_EQ(frame.size, c.to);
    for (int y = 0; y < c.to.height; ++y) {
        const std::vector<double> down = referenceWeights(c.from.height, c.to.height, y, c.resample);
        for (int x = 0; x < c.to.width; ++x) {
            const std::vector<double> across = referenceWeights(c.from.width, c.to.width, x, c.resample);
            double red = 0, green = 0, blue = 0;
            for (int v = 0; v < c.from.height; ++v)
                for (int u = 0; u < c.from.width; ++u) {
                    const double w = down[static_cast<std::size_t>(v)] * across[static_cast<std::size_t>(u)];
                    const QRgb p = image.pixel(u, v);
                    red += w * qRed(p);
                    green += w * qGreen(p);
                    blue += w * qBlue(p);
                }
            const Colour got = frame.colours[static_cast<std::size_t>(y * c.to.width + x)];
            const std::string where = std::to_string(x) + ", " + std::to_string(y);
            EXPECT_NEAR(got.red, red, 1.0) << where;
            EXPECT_NEAR(got.green, green, 1.0) << where;
            EXPECT_NEAR(got.blue, blue, 1.0) << where;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, FitResample,
    testing::Values(ResampleCase{"SmoothHalf", {8, 6}, {4, 3}, Resample::Smooth},
                    ResampleCase{"SmoothSevenToThree", {7, 10}, {3, 4}, Resample::Smooth},
                    ResampleCase{"SmoothFiveToFourAndElevenToTwo", {5, 11}, {4, 2}, Resample::Smooth},
                    ResampleCase{"SmoothGrowThreeToEight", {3, 2}, {8, 7}, Resample::Smooth},
                    ResampleCase{"SmoothGrowOneWayShrinkTheOther", {4, 9}, {10, 4}, Resample::Smooth},
                    ResampleCase{"NearestNineToThree", {9, 9}, {3, 3}, Resample::Nearest},
                    ResampleCase{"NearestSevenToThree", {7, 5}, {3, 2}, Resample::Nearest},
                    ResampleCase{"NearestGrowThreeToSeven", {3, 4}, {7, 9}, Resample::Nearest}),
    [](const testing::TestParamInfo<ResampleCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace tarvin::convert
