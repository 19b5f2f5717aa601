#pragma once

// Pictures brought into an animation that exists: each fitted to its frame size and reduced onto its
// coding. In palette mode the colour table takes new entries while it has room and the rest of the
// pictures' colours take the nearest entries, so the frames already there keep their colours.

#include <cstddef>
#include <optional>
#include <vector>

#include "coding/dither.h"
#include "convert/fit.h"
#include "document/animation.h"
#include "document/argb_picture.h"

namespace tarvin::convert {

struct OntoOptions {
    Fit fit = Fit::Cover;
    // Unset: nearest for a picture no larger than the frames either way (pixel art), else smooth.
    std::optional<Resample> resample = std::nullopt;
    Colour background{0, 0, 0};
    // Unset: ordered for several pictures, diffuse for one, as a conversion chooses.
    std::optional<Dither> dither = std::nullopt;
};

struct OntoResult {
    std::vector<CodedFrame> frames;  // one per picture, in order
    // The animation's colour table with the entries added at its end (palette mode; else as it was).
    std::vector<Colour> palette;
    std::size_t addedColours = 0;
};

// Pixels of the pictures under half opacity become the coding's transparency.
// doc gives the frame size, the coding and the colour table; it is not changed.
OntoResult codeOnto(const Animation& doc, const std::vector<ArgbPicture>& pictures, const OntoOptions& options = {});

// The colours of a frame as its file shows them, transparency clear.
ArgbPicture frameImage(const Animation& doc, int index);

}  // namespace tarvin::convert
