// The conversion's fit and timeline on any sizes, pixels and delays.
//
// Fit: the box lies in the output and takes a part of the source within it (Cover fills the output,
// Stretch is the whole output, Contain keeps the shape to a pixel); every output colour is within the
// range of the source's colours and the background, channel by channel; outside the box is background;
// a one-colour opaque source stays that colour; nearest resampling gives only source colours, and a box
// that maps the source one to one copies it.
// Timeline: the frame on show at each pause, against a plain walk along the delays.
//
// Input: source width and height - 1 (mod 40), output width and height - 1 (mod 129), fit (mod 3) and
// resample (bit 2) and one colour (bit 3), background (3 bytes), then ARGB pixels, cycled; the delays
// are the same bytes read as tens of ms.

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

#include "convert/fit.h"
#include "convert/timeline.h"
#include "fuzz_check.h"
#include "pictures/qt_picture.h"

using namespace tarvin;
using namespace tarvin::convert;
using fuzz::check;

namespace {

constexpr std::size_t headBytes = 8;

struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::uint8_t at(std::size_t i) const { return i < size ? data[i] : 0; }
    std::uint8_t stream(std::size_t i) const { return size > headBytes ? data[headBytes + i % (size - headBytes)] : 0; }
};

std::array<int, 3> channels(Colour c)
{
    return {c.red, c.green, c.blue};
}

void checkBox(const FitBox& box, Size source, Size output, Fit fit)
{
    check(box.width >= 1 && box.height >= 1, "the box has pixels");
    check(box.x >= 0 && box.y >= 0 && box.x + box.width <= output.width && box.y + box.height <= output.height,
          "the box lies in the output");
    constexpr double slack = 1e-6;
    check(box.sourceX >= -slack && box.sourceY >= -slack && box.sourceWidth > 0 && box.sourceHeight > 0
              && box.sourceX + box.sourceWidth <= source.width + slack
              && box.sourceY + box.sourceHeight <= source.height + slack,
          "the part taken lies in the source");
    if (fit != Fit::Contain)
        check(box.x == 0 && box.y == 0 && box.width == output.width && box.height == output.height,
              "cover and stretch fill the output");
    if (fit == Fit::Stretch)
        check(box.sourceX == 0 && box.sourceY == 0 && box.sourceWidth == source.width
                  && box.sourceHeight == source.height,
              "stretch takes the whole source");
    if (fit == Fit::Contain) {
        check(box.sourceWidth == source.width && box.sourceHeight == source.height, "contain takes the whole source");
        check(box.width == output.width || box.height == output.height, "contain touches two sides");
        // The shape within a pixel each way.
        const double scale = std::min(double(output.width) / source.width, double(output.height) / source.height);
        check(std::abs(box.width - source.width * scale) <= 1 && std::abs(box.height - source.height * scale) <= 1,
              "contain keeps the shape");
        check(box.x == (output.width - box.width) / 2 && box.y == (output.height - box.height) / 2,
              "contain centres the box");
    } else if (fit == Fit::Cover) {
        check(std::abs(box.sourceWidth * output.height - box.sourceHeight * output.width)
                  <= 1e-9 * box.sourceWidth * output.height,
              "cover keeps the shape");
        check(std::abs(box.sourceX * 2 + box.sourceWidth - source.width) <= 1e-6 * source.width
                  && std::abs(box.sourceY * 2 + box.sourceHeight - source.height) <= 1e-6 * source.height,
              "cover cuts both sides alike");
    }
}

void checkFit(const Input& in)
{
    const Size source{in.at(0) % 40 + 1, in.at(1) % 40 + 1};
    const Size output{in.at(2) % 129 + 1, in.at(3) % 129 + 1};
    const auto fit = static_cast<Fit>(in.at(4) % 3);
    const Resample resample = (in.at(4) & 4) != 0 ? Resample::Nearest : Resample::Smooth;
    const bool oneColour = (in.at(4) & 8) != 0;
    const Colour background{in.at(5), in.at(6), in.at(7)};

    QImage image(source.width, source.height, QImage::Format_ARGB32);
    std::set<std::array<int, 3>> sourceColours;
    std::array<int, 3> low{255, 255, 255}, high{0, 0, 0};
    bool opaque = true;
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x) {
            const std::size_t i = oneColour ? 0 : 4 * static_cast<std::size_t>(y * source.width + x);
            const int alpha = oneColour ? 255 : in.stream(i);
            const Colour c{in.stream(i + 1), in.stream(i + 2), in.stream(i + 3)};
            image.setPixel(x, y, qRgba(c.red, c.green, c.blue, alpha));
            opaque = opaque && alpha == 255;
            // A pixel at least partly opaque can bring its colour; with alpha the background joins.
            if (alpha > 0) {
                sourceColours.insert(channels(c));
                for (std::size_t k = 0; k < 3; ++k) {
                    low[k] = std::min(low[k], channels(c)[k]);
                    high[k] = std::max(high[k], channels(c)[k]);
                }
            }
        }
    if (!opaque)
        for (std::size_t k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], channels(background)[k]);
            high[k] = std::max(high[k], channels(background)[k]);
        }

    const FitBox box = fitBox(source, output, fit);
    checkBox(box, source, output, fit);
    const FittedFrame frame = fitFrame(argbPicture(image), box, output, resample, background);
    const auto pixels = static_cast<std::size_t>(output.width) * static_cast<std::size_t>(output.height);
    check(frame.size == output && frame.colours.size() == pixels && frame.transparent.size() == pixels,
          "a colour and a flag for every output pixel");
    const bool identity = source == output;
    for (int y = 0; y < output.height; ++y)
        for (int x = 0; x < output.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * output.width + x);
            const Colour c = frame.colours[i];
            const bool inside = x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height;
            if (!inside) {
                check(c == background && frame.transparent[i] == 0, "outside the box is background");
                continue;
            }
            if (!opaque)
                continue;
            check(frame.transparent[i] == 0, "an opaque source has no transparent pixel");
            for (std::size_t k = 0; k < 3; ++k)
                check(channels(c)[k] >= low[k] - 1 && channels(c)[k] <= high[k] + 1,
                      "a colour within the source's range");
            if (oneColour)
                check(sourceColours.count(channels(c)) == 1, "one colour stays that colour");
            if (resample == Resample::Nearest)
                check(sourceColours.count(channels(c)) == 1, "nearest takes a source pixel's colour");
            if (identity) {
                const QRgb s = image.pixel(x, y);
                check(c
                          == Colour{static_cast<std::uint8_t>(qRed(s)), static_cast<std::uint8_t>(qGreen(s)),
                                    static_cast<std::uint8_t>(qBlue(s))},
                      "one to one copies the source");
            }
        }
}

void checkTimeline(const Input& in)
{
    std::vector<int> delays;
    for (std::size_t i = headBytes; i < in.size && delays.size() < 64; ++i)
        delays.push_back(shownDelay(in.data[i] * 10));
    const std::size_t maxFrames = in.at(7) == 0 ? SIZE_MAX : in.at(7);
    const std::vector<std::size_t> shown = retime(delays, maxFrames);
    // Which frame is on show at each multiple of the pause while the animation lasts.
    std::vector<std::size_t> expected;
    std::int64_t total = 0;
    for (const int d : delays)
        total += d;
    for (std::int64_t at = 0; at < total && expected.size() < maxFrames; at += framePauseMs) {
        std::int64_t end = 0;
        std::size_t f = 0;
        while (end + delays[f] <= at)
            end += delays[f++];
        expected.push_back(f);
    }
    check(shown == expected, "each pause shows the frame on show then");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Input in{data, size};
    checkFit(in);
    checkTimeline(in);
    return 0;
}
