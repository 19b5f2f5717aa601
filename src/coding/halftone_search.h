#pragma once

// Error diffusion's result made better by a search. Each pixel in turn takes, of the few colours it may show
// (those that bracket its source), the one that lowers
//   the squared error as a view that blurs neighbouring pixels sees it (a Gaussian of one pixel), less
//   w x the structural similarity (windows of a Gaussian of 1.5 pixels, each channel)
// until no pixel changes or for a few rounds. The diffusion's dots have the right mean but not the best place:
// the search moves them where a blur hides them best, and takes away those that cost similarity (noise on a
// smooth area) for little of the mean. The similarity's weight w is a share of the picture's blurred error at
// the start, so that it counts alike in pictures whose blurred error is small or large, up to a cap for a
// palette: where its entries lie far apart the blurred error is large, and a weight in proportion would trade
// the mean for flat stretches (bands).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "coding/dither.h"

namespace tarvin {

struct HalftoneField {
    int width = 0;
    int height = 0;
    // For each pixel, [start[i], start[i + 1]) in options: the errors (shown minus source, per channel) of the
    // colours it may take. A pixel with one option stays as it is.
    std::vector<std::uint32_t> start;
    std::vector<std::array<float, 3>> options;
    // Each pixel's source colour (0 where it is transparent, as its only option shows).
    std::vector<std::array<float, 3>> source;
    // The weight of the structural similarity (summed over windows and channels) against the blurred squared
    // error, as a share of the starting blurred error per pixel.
    double similarityWeight = 0;
    // The most of the starting blurred error per pixel that the weight follows.
    double similarityCap = 1e30;
    // The option each pixel takes, changed by refineHalftone (the first: the diffusion's).
    std::vector<std::uint8_t> chosen;
};

void refineHalftone(HalftoneField& field, int rounds);

// The codes of error diffusion (out) made better by the search. The coding gives a code's shown colour (shown),
// the colours that bracket a source colour (candidates) and the similarity's weight and cap (similarityWeight,
// similarityCap);
// transparent and still pixels, and those for which settled(i) holds, keep their codes.
template <typename Code, typename Coding, typename Settled>
void searchHalftone(const PixelView& picture, std::vector<Code>& out, Coding& coding, const Settled& settled)
{
    HalftoneField field;
    field.width = picture.width;
    field.height = picture.height;
    field.start.reserve(picture.size() + 1);
    field.chosen.assign(picture.size(), 0);
    std::vector<Code> codes;
    std::vector<decltype(coding.nearest(std::array<float, 3>{}))> options;
    for (std::size_t i = 0; i < picture.size(); ++i) {
        field.start.push_back(static_cast<std::uint32_t>(field.options.size()));
        const Colour c = picture.colours[i];
        const auto errorOf = [&](Colour shown) {
            return std::array<float, 3>{float(shown.red - c.red), float(shown.green - c.green),
                                        float(shown.blue - c.blue)};
        };
        if (picture.isTransparent(i)) {
            // Counted as black in both, as a viewer over black shows it: no error.
            field.source.push_back({0, 0, 0});
            field.options.push_back({0, 0, 0});
            codes.push_back(out[i]);
            continue;
        }
        field.source.push_back({float(c.red), float(c.green), float(c.blue)});
        options.clear();
        options.push_back({out[i], coding.shown(out[i])});
        if (!picture.isStill(i) && !settled(i))
            coding.candidates(c, options);
        for (std::size_t k = 0; k < options.size(); ++k) {
            if (k > 0 && options[k].code == out[i])
                continue;
            field.options.push_back(errorOf(options[k].shown));
            codes.push_back(options[k].code);
        }
    }
    field.start.push_back(static_cast<std::uint32_t>(field.options.size()));
    field.similarityWeight = coding.similarityWeight();
    field.similarityCap = coding.similarityCap();
    refineHalftone(field, 8);
    for (std::size_t i = 0; i < picture.size(); ++i)
        out[i] = codes[field.start[i] + field.chosen[i]];
}

}  // namespace tarvin
