/*
 * Measures how far one colour buffer is from another: as mean squared error, as PSNR in dB, as
 * PSNR after a blur, or as the share of differing pixels. Both PSNR figures end in psnrOf, so they
 * share one scale. The blur runs a normalised one-dimensional kernel over the rows and then over
 * the columns, in float channels that are rounded only when colours are asked for. Buffers of
 * different sizes are refused with an exception.
 */
#include "coding/colour_metrics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace tarvin {

// The sum is kept in whole numbers and divided once, so nothing is lost on the way. One pixel that
// is 3 off in red gives 9 / 3 = 3. Two empty pictures count as equal.
double meanSquaredError(std::span<const Colour> a, std::span<const Colour> b)
{
    if (a.size() != b.size())
        throw std::invalid_argument("pictures of different sizes");
    if (a.empty())
        return 0;
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += static_cast<std::uint64_t>(squaredDistance(a[i], b[i]));
    return static_cast<double>(sum) / (3.0 * static_cast<double>(a.size()));
}

double psnrOf(double mse)
{
    // Equal pictures would otherwise divide by zero. As an example of the normal case, an error of
    // 65.025 gives 65025 / 65.025 = 1000, which is 30 dB.
    if (mse <= 0)
        return std::numeric_limits<double>::infinity();
    return 10.0 * std::log10(255.0 * 255.0 / mse);
}

double psnr(std::span<const Colour> a, std::span<const Colour> b)
{
    return psnrOf(meanSquaredError(a, b));
}

namespace {

// The weights of a Gaussian cut off at three sigma: sigma 1 gives radius 3 and 7 weights. Sigma
// must be above 0, since it is a divisor below.
std::vector<double> kernel(double sigma)
{
    const int radius = std::max(1, static_cast<int>(std::ceil(3 * sigma)));
    std::vector<double> k(static_cast<std::size_t>(2 * radius + 1));
    double sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        const double v = std::exp(-(i * i) / (2 * sigma * sigma));
        k[static_cast<std::size_t>(i + radius)] = v;
        sum += v;
    }
    // Scaled to a sum of 1, so that an evenly coloured area keeps its colour despite the cut-off
    // tails.
    for (double& v : k)
        v /= sum;
    return k;
}

// One pass along rows (step 1) or columns (step width) of three float channels.
void blurPass(const std::vector<float>& in, std::vector<float>& out, int width, int height, bool alongRows,
              const std::vector<double>& k)
{
    // The kernel has an odd length, so halving it rounds down to the radius: 7 weights give 3. The
    // input and output must be different buffers, because later pixels still read the unblurred
    // neighbours.
    const int radius = static_cast<int>(k.size() / 2);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double sum[3] = {0, 0, 0};
            for (int i = -radius; i <= radius; ++i) {
                // Clamping repeats the edge pixel: at x = 0 with radius 3, the offsets -3 to 0 all
                // read column 0.
                const int sx = alongRows ? std::clamp(x + i, 0, width - 1) : x;
                const int sy = alongRows ? y : std::clamp(y + i, 0, height - 1);
                const std::size_t at =
                    3 * (static_cast<std::size_t>(sy) * static_cast<std::size_t>(width) + static_cast<std::size_t>(sx));
                const double w = k[static_cast<std::size_t>(i + radius)];
                for (std::size_t c = 0; c < 3; ++c)
                    sum[c] += w * static_cast<double>(in[at + c]);
            }
            const std::size_t at =
                3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x));
            for (std::size_t c = 0; c < 3; ++c)
                out[at + c] = static_cast<float>(sum[c]);
        }
    }
}

}  // namespace

namespace {

// The blurred picture as three float channels a pixel.
std::vector<float> blurredChannels(std::span<const Colour> pixels, int width, int height, double sigma)
{
    // An empty picture is refused here too, so blurredPsnr throws where meanSquaredError would
    // return 0.
    if (width <= 0 || height <= 0
        || pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        throw std::invalid_argument("picture size and pixels disagree");
    std::vector<float> a(3 * pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        a[3 * i] = pixels[i].red;
        a[3 * i + 1] = pixels[i].green;
        a[3 * i + 2] = pixels[i].blue;
    }
    std::vector<float> b(a.size());
    const std::vector<double> k = kernel(sigma);
    // The second pass reads what the first one wrote and stores into a again, so two buffers are
    // enough and a holds the result.
    blurPass(a, b, width, height, true, k);
    blurPass(b, a, width, height, false, k);
    return a;
}

}  // namespace

std::vector<Colour> gaussianBlur(std::span<const Colour> pixels, int width, int height, double sigma)
{
    const std::vector<float> a = blurredChannels(pixels, width, height, sigma);
    std::vector<Colour> out(pixels.size());
    // Rounds to the nearest whole number and clamps before narrowing, so that a value just outside
    // 0..255 cannot wrap round.
    const auto channel = [](float v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = Colour{channel(a[3 * i]), channel(a[3 * i + 1]), channel(a[3 * i + 2])};
    return out;
}

double blurredPsnr(std::span<const Colour> a, std::span<const Colour> b, int width, int height)
{
    if (a.size() != b.size())
        throw std::invalid_argument("pictures of different sizes");
    // Compared before rounding, so that the blur adds no error of its own.
    const std::vector<float> fa = blurredChannels(a, width, height, 1.0);
    const std::vector<float> fb = blurredChannels(b, width, height, 1.0);
    double sum = 0;
    for (std::size_t i = 0; i < fa.size(); ++i) {
        const double d = static_cast<double>(fa[i]) - static_cast<double>(fb[i]);
        sum += d * d;
    }
    // The buffer has three floats a pixel, so dividing by its size averages over channels, as
    // meanSquaredError does.
    return psnrOf(sum / static_cast<double>(fa.size()));
}

// A pixel counts once however large its difference is: 5 differing pixels out of 20 give 0.25.
double changedShare(std::span<const Colour> a, std::span<const Colour> b)
{
    if (a.size() != b.size())
        throw std::invalid_argument("pictures of different sizes");
    if (a.empty())
        return 0;
    std::size_t changed = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            ++changed;
    return static_cast<double>(changed) / static_cast<double>(a.size());
}

}  // namespace tarvin
