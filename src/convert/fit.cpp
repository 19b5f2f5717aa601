#include "convert/fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace tarvin::convert {

// The box starts as the whole source onto the whole output, which is already the answer for
// Stretch. Cover then changes only the source side, Contain only the output side.
FitBox fitBox(Size source, Size output, Fit fit)
{
    // Keeps the divisions below away from zero and gives the clamps a valid upper bound of at
    // least 1.
    if (source.width <= 0 || source.height <= 0 || output.width <= 0 || output.height <= 0)
        throw std::invalid_argument("a picture without pixels");
    FitBox box;
    box.sourceWidth = source.width;
    box.sourceHeight = source.height;
    box.width = output.width;
    box.height = output.height;
    const double sx = double(output.width) / source.width;
    const double sy = double(output.height) / source.height;
    if (fit == Fit::Cover) {
        // The larger scale leaves no gap. 400x300 onto 128x128 gives 0.32 and 0.427; dividing 128
        // by 0.427 takes a 300x300 part, starting at x = 50.
        const double scale = std::max(sx, sy);
        box.sourceWidth = output.width / scale;
        box.sourceHeight = output.height / scale;
        box.sourceX = (source.width - box.sourceWidth) / 2;
        box.sourceY = (source.height - box.sourceHeight) / 2;
    } else if (fit == Fit::Contain) {
        // The smaller scale lets both sides fit: 400x300 into 128x128 uses 0.32 and gives 128x96
        // at y = 16. The clamp to 1 keeps a very thin picture from rounding away to no rows or
        // columns.
        const double scale = std::min(sx, sy);
        box.width = std::clamp(static_cast<int>(std::lround(source.width * scale)), 1, output.width);
        box.height = std::clamp(static_cast<int>(std::lround(source.height * scale)), 1, output.height);
        box.x = (output.width - box.width) / 2;
        box.y = (output.height - box.height) / 2;
    }
    return box;
}

namespace {

struct Tap {
    int source;
    double weight;
};

// For each of count output pixels along one axis, the source pixels it takes and their weights, from the
// source span [start, start + length) of a picture limit pixels long.
std::vector<std::vector<Tap>> taps(double start, double length, int count, int limit, Resample resample)
{
    // step is the number of source pixels per output pixel, so 1 or more means shrinking.
    std::vector<std::vector<Tap>> result(static_cast<std::size_t>(count));
    const double step = length / count;
    for (int i = 0; i < count; ++i) {
        std::vector<Tap>& t = result[static_cast<std::size_t>(i)];
        const double from = start + i * step;
        const double to = from + step;
        if (resample == Resample::Nearest) {
            t.push_back({std::clamp(static_cast<int>(std::floor((from + to) / 2)), 0, limit - 1), 1.0});
        } else if (step >= 1) {
            // Shrinking: each source pixel by how much of it the output pixel covers.
            for (int j = static_cast<int>(std::floor(from)); j < to; ++j) {
                // The overlap of [from, to) with source pixel j. With a step of 2.34 from 0,
                // pixels 0 and 1 weigh 1 and pixel 2 weighs 0.34.
                const double w = std::min<double>(to, j + 1) - std::max<double>(from, j);
                if (w > 1e-9)
                    t.push_back({std::clamp(j, 0, limit - 1), w});
            }
        } else {
            // Growing: linear between the two nearest source pixel centres.
            const double centre = (from + to) / 2 - 0.5;
            // floor, not a cast, because centre can be negative. Growing 2 pixels to 4, the first
            // centre is -0.25, so j is -1 and both taps clamp to pixel 0, which repeats the edge.
            const int j = static_cast<int>(std::floor(centre));
            const double f = centre - j;
            t.push_back({std::clamp(j, 0, limit - 1), 1 - f});
            if (f > 1e-9)
                t.push_back({std::clamp(j + 1, 0, limit - 1), f});
        }
        double sum = 0;
        for (const Tap& tap : t)
            sum += tap.weight;
        // Weights that add up to 1 keep the brightness; when shrinking they add up to step before
        // this.
        for (Tap& tap : t)
            tap.weight /= sum;
    }
    return result;
}

using Premultiplied = std::array<float, 4>;  // red, green, blue times alpha, and alpha, 0..255

}  // namespace

FittedFrame fitFrame(ArgbView argb, const FitBox& box, Size output, Resample resample, Colour background)
{
    if (argb.isNull())
        throw std::invalid_argument("a picture without pixels");
    FittedFrame frame;
    frame.size = output;
    const std::size_t pixels = static_cast<std::size_t>(output.width) * static_cast<std::size_t>(output.height);
    frame.colours.assign(pixels, background);
    frame.transparent.assign(pixels, 0);

    const auto put = [&](int x, int y, const Premultiplied& p) {
        const std::size_t i =
            static_cast<std::size_t>(y) * static_cast<std::size_t>(output.width) + static_cast<std::size_t>(x);
        if (p[3] < 127.5f) {
            frame.transparent[i] = 1;
            return;
        }
        // Laid over the background.
        const float rest = 1 - p[3] / 255;
        const auto channel = [&](float v, std::uint8_t under) {
            // Adding a half and cutting rounds as lround does for these, without its call.
            return static_cast<std::uint8_t>(std::clamp(v + under * rest + 0.5f, 0.0f, 255.0f));
        };
        frame.colours[i] =
            Colour{channel(p[0], background.red), channel(p[1], background.green), channel(p[2], background.blue)};
    };
    const auto premultiplied = [](std::uint32_t v) {
        const float a = static_cast<float>(alphaOf(v));
        const float k = a * (1.0f / 255);
        return Premultiplied{static_cast<float>(redOf(v)) * k, static_cast<float>(greenOf(v)) * k,
                             static_cast<float>(blueOf(v)) * k, a};
    };

    // One to one: the pixels as they are.
    if (box.x == 0 && box.y == 0 && box.width == argb.width && box.height == argb.height && box.sourceX == 0
        && box.sourceY == 0 && box.sourceWidth == argb.width && box.sourceHeight == argb.height) {
        for (int y = 0; y < box.height; ++y) {
            const auto* row = argb.row(y);
            for (int x = 0; x < box.width; ++x)
                put(x, y, premultiplied(row[x]));
        }
        return frame;
    }

    const auto across = taps(box.sourceX, box.sourceWidth, box.width, argb.width, resample);
    const auto down = taps(box.sourceY, box.sourceHeight, box.height, argb.height, resample);
    // The rows that any output row takes, resampled across first.
    int firstRow = argb.height, lastRow = -1;
    for (const auto& t : down)
        for (const Tap& tap : t) {
            firstRow = std::min(firstRow, tap.source);
            lastRow = std::max(lastRow, tap.source);
        }
    const auto width = static_cast<std::size_t>(box.width);
    std::vector<Premultiplied> rows(static_cast<std::size_t>(lastRow - firstRow + 1) * width);
    for (int y = firstRow; y <= lastRow; ++y) {
        const auto* row = argb.row(y);
        Premultiplied* out = rows.data() + static_cast<std::size_t>(y - firstRow) * width;
        for (std::size_t x = 0; x < width; ++x) {
            Premultiplied sum{0, 0, 0, 0};
            for (const Tap& tap : across[x]) {
                const Premultiplied p = premultiplied(row[tap.source]);
                for (std::size_t c = 0; c < 4; ++c)
                    sum[c] += static_cast<float>(tap.weight) * p[c];
            }
            out[x] = sum;
        }
    }
    for (int y = 0; y < box.height; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            Premultiplied sum{0, 0, 0, 0};
            for (const Tap& tap : down[static_cast<std::size_t>(y)]) {
                const Premultiplied& p = rows[static_cast<std::size_t>(tap.source - firstRow) * width + x];
                for (std::size_t c = 0; c < 4; ++c)
                    sum[c] += static_cast<float>(tap.weight) * p[c];
            }
            put(box.x + static_cast<int>(x), box.y + y, sum);
        }
    }
    return frame;
}

}  // namespace tarvin::convert
