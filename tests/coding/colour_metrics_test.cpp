/*
 * Checks picture comparisons on small pictures whose answers can be worked out by hand. Pictures
 * are flat vectors of Colour, row by row, so the blur is also given width and height. Errors are
 * measured directly, then after a blur, and lastly as a share of changed pixels; a vector whose
 * length doesn't fit must make psnr and gaussianBlur throw.
 */
#include "coding/colour_metrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tarvin {
namespace {

TEST(ColourMetrics, PsnrOfKnownErrors)
{
    const std::vector<Colour> grey(16, Colour{100, 100, 100});
    EXPECT_TRUE(std::isinf(psnr(grey, grey)));
    // One channel one off in every pixel: MSE 1/3.
    std::vector<Colour> off = grey;
    for (Colour& c : off)
        c.green = 101;
    EXPECT_NEAR(meanSquaredError(grey, off), 1.0 / 3, 1e-12);
    // PSNR is 10 * log10(255 * 255 / MSE), and dividing by 1/3 gives the factor 3.
    EXPECT_NEAR(psnr(grey, off), 10 * std::log10(255.0 * 255.0 * 3), 1e-9);
    // Every channel 255 off: 0 dB.
    EXPECT_NEAR(psnr(std::vector<Colour>(4, Colour{}), std::vector<Colour>(4, Colour{255, 255, 255})), 0, 1e-12);
    EXPECT_THROW(psnr(grey, std::vector<Colour>(3)), std::invalid_argument);
}

TEST(ColourMetrics, BlurKeepsFlatPicturesAndSmoothsAPattern)
{
    const std::vector<Colour> flat(8 * 6, Colour{30, 60, 90});
    EXPECT_EQ(gaussianBlur(flat, 8, 6, 1.0), flat);
    // A black and white checkerboard is 6 dB from mid grey, but blurred the two nearly meet.
    std::vector<Colour> board(16 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            board[static_cast<std::size_t>(y * 16 + x)] = (x + y) % 2 ? Colour{255, 255, 255} : Colour{};
    const std::vector<Colour> grey(16 * 16, Colour{128, 128, 128});
    EXPECT_LT(psnr(board, grey), 7);
    EXPECT_GT(blurredPsnr(board, grey, 16, 16), 25);
    // The picture has 48 pixels, but 8 by 5 needs 40.
    EXPECT_THROW(gaussianBlur(flat, 8, 5, 1.0), std::invalid_argument);
}

TEST(ColourMetrics, ChangedShareCountsPixels)
{
    const std::vector<Colour> a{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {0, 0, 0}};
    std::vector<Colour> b = a;
    EXPECT_EQ(changedShare(a, b), 0);
    b[2].blue = 10;
    EXPECT_EQ(changedShare(a, b), 0.25);
}

}  // namespace
}  // namespace tarvin
