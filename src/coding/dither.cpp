/*
 * Turns a picture of full colours into 8-bit codes, 16-bit codes or palette indices, with no
 * dither, an ordered one or error diffusion. The public functions each hand reduce a pick
 * function, which returns the nearest allowed code and the colour it is shown in. reduce walks the
 * pixels, shifts their channels as the dither asks and writes transparent pixels as the
 * transparent code. For the two fixed codings pick asks a LevelGrid, built once and shared by
 * later calls; for a palette it searches the opaque entries. Channels must lie within 0..255 when
 * they reach pick.
 */
#include "coding/dither.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "coding/colour_metrics.h"
#include "coding/colours.h"

namespace tarvin {
namespace {

// What pick returns: the code to store, and the colour it shows, from which diffusion measures its
// error.
template <typename Code> struct Choice {
    Code code;
    Colour shown;
};

// A product of channel levels (the 8-bit and 16-bit codings), some of whose colours may not be chosen. The
// nearest colour of such a grid is the nearest level of each channel; when that is a colour left out, the
// next nearest moves one channel to the neighbouring level on its other side or beyond.
class LevelGrid {
public:
    using Levels = std::array<std::uint8_t, 3>;

    // Tabulates the nearest level for every whole channel value, so that a lookup needs no search.
    // The levels must be listed in ascending order: the strict comparison then keeps the lower one
    // on a tie, and neighbouring indices are neighbouring levels.
    LevelGrid(std::array<std::vector<int>, 3> shown, std::vector<Levels> excluded)
        : shown_(std::move(shown)), excluded_(std::move(excluded))
    {
        for (std::size_t c = 0; c < 3; ++c) {
            const std::vector<int>& levels = shown_[c];
            for (int v = 0; v < 256; ++v) {
                std::size_t best = 0;
                for (std::size_t l = 1; l < levels.size(); ++l)
                    if (std::abs(levels[l] - v) < std::abs(levels[best] - v))
                        best = l;
                nearest_[c][static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(best);
            }
        }
    }

    int shown(std::size_t channel, std::uint8_t level) const { return shown_[channel][level]; }

    // The levels of the allowed colour nearest to v, each channel 0..255 (the lower level on a tie).
    Levels nearest(const std::array<double, 3>& v) const
    {
        Levels l{};
        for (std::size_t c = 0; c < 3; ++c) {
            // The nearest level of a value between two whole numbers is the nearest of one of them.
            const auto below = static_cast<std::size_t>(v[c]);
            // Both whole neighbours are tried because the switch can fall between them. With
            // levels 36 and 73, 54 belongs to 36 and 55 to 73; 54.5 is 18.5 from both and keeps
            // the lower one, while 54.6 takes 73.
            const std::uint8_t a = nearest_[c][below];
            const std::uint8_t b = nearest_[c][std::min<std::size_t>(below + 1, 255)];
            l[c] = distance(c, b, v[c]) < distance(c, a, v[c]) ? b : a;
        }
        if (!isExcluded(l))
            return l;
        // Each channel is tried one level down and one up, with the other two kept. Pure red (219,
        // 0, 0) in the 8-bit grid lands on the excluded {6, 0, 0}: red 182 costs 37 x 37 = 1369,
        // red 255 costs 36 x 36 = 1296 and green 36 also costs 1296. Red 255 was tried first, so
        // it wins.
        Levels best = l;
        // Negative means that no candidate has been found yet. A real cost is not negative, since
        // l already holds the nearest levels.
        double bestCost = -1;
        for (std::size_t c = 0; c < 3; ++c) {
            for (int step : {-1, 1}) {
                const int level = l[c] + step;
                if (level < 0 || level >= static_cast<int>(shown_[c].size()))
                    continue;
                Levels other = l;
                other[c] = static_cast<std::uint8_t>(level);
                if (isExcluded(other))
                    continue;
                const double now = distance(c, l[c], v[c]);
                const double then = distance(c, other[c], v[c]);
                // The growth of the squared distance. The two unchanged channels cancel out, so
                // costs of different channels can be compared directly.
                const double cost = then * then - now * now;
                if (bestCost < 0 || cost < bestCost) {
                    bestCost = cost;
                    best = other;
                }
            }
        }
        return best;
    }

private:
    double distance(std::size_t channel, std::uint8_t level, double v) const
    {
        return std::abs(shown(channel, level) - v);
    }
    bool isExcluded(const Levels& l) const
    {
        return std::find(excluded_.begin(), excluded_.end(), l) != excluded_.end();
    }

    std::array<std::vector<int>, 3> shown_;
    std::vector<Levels> excluded_;
    std::array<std::array<std::uint8_t, 256>, 3> nearest_{};
};

std::array<float, 3> channels(Colour c)
{
    return {static_cast<float>(c.red), static_cast<float>(c.green), static_cast<float>(c.blue)};
}

// The reduction common to every coding: pick gives the code and shown colour of the allowed colour nearest
// to a colour whose channels are 0..255.
template <typename Code, typename Pick>
std::vector<Code> reduce(const PixelView& picture, Dither dither, std::array<double, 3> spread, Code transparentCode,
                         Pick pick)
{
    // The transparency mask may be left empty, but otherwise it needs one entry for each pixel.
    if (picture.width < 0 || picture.height < 0 || picture.colours.size() != picture.size()
        || (!picture.transparent.empty() && picture.transparent.size() != picture.size()))
        throw std::invalid_argument("picture size and pixels disagree");
    const auto width = static_cast<std::size_t>(picture.width);
    std::vector<Code> out(picture.size());
    // Without diffusion a pixel depends only on its own colour and position, so the order of the
    // walk does not matter.
    if (dither != Dither::Diffuse) {
        for (std::size_t y = 0; y < static_cast<std::size_t>(picture.height); ++y) {
            for (std::size_t x = 0; x < width; ++x) {
                const std::size_t i = y * width + x;
                if (picture.isTransparent(i)) {
                    out[i] = transparentCode;
                    continue;
                }
                const Colour c = picture.colours[i];
                std::array<double, 3> v{double(c.red), double(c.green), double(c.blue)};
                if (dither == Dither::Ordered) {
                    // A threshold centred on 0, from just above -1/2 to just below 1/2 of the spread.
                    const double t = (bayer8[y & 7][x & 7] + 0.5) / 64.0 - 0.5;
                    // The shift differs by position, so a flat area between two levels becomes a
                    // mix of both. With spread 36 it reaches about 17.7 either way (0.492 x 36).
                    // The clamp is needed because the grid uses the value as a table index.
                    for (std::size_t ch = 0; ch < 3; ++ch)
                        v[ch] = std::clamp(v[ch] + t * spread[ch], 0.0, 255.0);
                }
                out[i] = pick(v).code;
            }
        }
        return out;
    }
    // Floyd-Steinberg: 7/16 ahead, 3/16 behind below, 5/16 below, 1/16 ahead below; the rows alternate
    // direction. Error that reaches a transparent pixel is dropped.
    std::vector<float> row((width + 2) * 3, 0.0f);
    // Error is held for two rows only, three floats a pixel. A spare pixel at either end takes the
    // error that would leave the picture, so the code below needs no edge checks; what lands there
    // is not read.
    std::vector<float> below((width + 2) * 3, 0.0f);
    for (std::size_t y = 0; y < static_cast<std::size_t>(picture.height); ++y) {
        const bool forward = (y & 1) == 0;
        for (std::size_t k = 0; k < width; ++k) {
            // Odd rows run from right to left, and ahead and behind swap with them. Alternating
            // keeps the error from drifting to one side and drawing slanted trails.
            const std::size_t x = forward ? k : width - 1 - k;
            const std::size_t i = y * width + x;
            // Leaving here drops the error collected for this pixel and passes none on, so colour
            // does not leak across a transparent gap.
            if (picture.isTransparent(i)) {
                out[i] = transparentCode;
                continue;
            }
            const Colour c = picture.colours[i];
            const std::size_t at = (x + 1) * 3;
            const std::size_t ahead = forward ? at + 3 : at - 3;
            const std::size_t behind = forward ? at - 3 : at + 3;
            const std::array<float, 3> source = channels(c);
            std::array<float, 3> wanted{};
            std::array<double, 3> v{};
            for (std::size_t ch = 0; ch < 3; ++ch) {
                // The error is later taken from this clamped value, not from the raw sum.
                // Otherwise a colour beyond the reach of the allowed ones would pile up error and
                // smear it over the pixels that follow.
                wanted[ch] = std::clamp(source[ch] + row[at + ch], 0.0f, 255.0f);
                v[ch] = wanted[ch];
            }
            const Choice<Code> chosen = pick(v);
            out[i] = chosen.code;
            const std::array<float, 3> shown = channels(chosen.shown);
            for (std::size_t ch = 0; ch < 3; ++ch) {
                // The four shares add up to the whole error. Wanted 50 and shown 36 leave 14:
                // 6.125 goes ahead, 2.625 behind below, 4.375 below and 0.875 ahead below.
                const float e = wanted[ch] - shown[ch];
                row[ahead + ch] += e * (7.0f / 16);
                below[behind + ch] += e * (3.0f / 16);
                below[at + ch] += e * (5.0f / 16);
                below[ahead + ch] += e * (1.0f / 16);
            }
        }
        // The error gathered for the next row becomes the current one, and the used buffer must be
        // cleared before it collects again.
        std::swap(row, below);
        std::fill(below.begin(), below.end(), 0.0f);
    }
    return out;
}

// Red and green have eight levels and blue four: 0, 85, 170 and 255. The levels come from the
// decoding table, so distances are measured to the colours really shown.
const LevelGrid& grid8()
{
    static const LevelGrid grid = [] {
        std::array<std::vector<int>, 3> shown;
        for (std::uint8_t level : decodedLevel8) {
            shown[0].push_back(level);
            shown[1].push_back(level);
        }
        for (int level = 0; level < 4; ++level)
            shown[2].push_back(85 * level);
        // 0xC0 is the transparency code; 0x1C the encoder codes as transparency.
        return LevelGrid(shown, {{6, 0, 0}, {0, 7, 0}});
    }();
    return grid;
}

// All three channels share the 32 widened levels 0, 8, 16, 24, 33 and so on up to 255.
const LevelGrid& grid16()
{
    static const LevelGrid grid = [] {
        std::array<std::vector<int>, 3> shown;
        for (auto& levels : shown)
            for (unsigned level = 0; level < 32; ++level)
                levels.push_back(widen5(level));
        // Pure green is coded as transparency.
        return LevelGrid(shown, {{0, 31, 0}});
    }();
    return grid;
}

}  // namespace

// Asks the 16-bit grid for a grey and reads one channel, which stands for all as their levels are
// the same. Equal channels cannot hit the excluded green. A value of 20 lies midway between 16 and
// 24 and gives the lower level, 2.
std::uint8_t nearestLevel5(std::uint8_t value)
{
    return grid16().nearest({double(value), double(value), double(value)})[0];
}

std::vector<std::uint8_t> reduceTo8(const PixelView& picture, Dither dither)
{
    const LevelGrid& grid = grid8();
    // The ordered dither reaches one level step of each channel, the smaller where they differ (36 and 37), so
    // that a colour on a level stays there.
    return reduce<std::uint8_t>(picture, dither, {36, 36, 85}, transparencyCode8, [&](const std::array<double, 3>& v) {
        const LevelGrid::Levels l = grid.nearest(v);
        // Packs the levels as RRRGGGBB: {7, 0, 0} gives 0xE0. As the grid leaves out {6, 0, 0}, an
        // opaque pixel cannot come out as the transparency code.
        const auto code = static_cast<std::uint8_t>((l[0] << 5) | (l[1] << 2) | l[2]);
        return Choice<std::uint8_t>{code, decodeColour8(code)};
    });
}

std::vector<std::uint16_t> reduceTo16(const PixelView& picture, Dither dither)
{
    const LevelGrid& grid = grid16();
    // Neighbouring levels are 8 or 9 apart, so the spread takes the smaller step here too.
    return reduce<std::uint16_t>(picture, dither, {8, 8, 8}, transparencyCode16, [&](const std::array<double, 3>& v) {
        const LevelGrid::Levels l = grid.nearest(v);
        // Levels {31, 0, 0} give 0xF820. The marker bit also keeps opaque pixels apart from the
        // transparency code 0xE000, in which that bit is clear.
        const auto code = static_cast<std::uint16_t>((l[0] << 11) | (l[1] << 6) | markerBit16 | l[2]);
        return Choice<std::uint16_t>{code, Colour{static_cast<std::uint8_t>(grid.shown(0, l[0])),
                                                  static_cast<std::uint8_t>(grid.shown(1, l[1])),
                                                  static_cast<std::uint8_t>(grid.shown(2, l[2]))}};
    });
}

// Estimates the step between palette colours as the median distance from an opaque entry to its
// nearest different one. The median keeps a few isolated colours from inflating the dither. Greys
// 17 apart give 3 x 289 = 867, and the root of 867 / 3 is 17.
double paletteSpread(std::span<const Colour> palette, int transparentIndex)
{
    std::vector<double> distances;
    const std::size_t n = std::min<std::size_t>(palette.size(), 256);
    for (std::size_t i = 0; i < n; ++i) {
        if (static_cast<int>(i) == transparentIndex)
            continue;
        int best = -1;
        for (std::size_t j = 0; j < n; ++j) {
            if (j == i || static_cast<int>(j) == transparentIndex)
                continue;
            const int d = squaredDistance(palette[i], palette[j]);
            // Duplicates have distance 0 and are skipped; they would otherwise pull the spread
            // towards 0.
            if (d > 0 && (best < 0 || d < best))
                best = d;
        }
        // The distance spread over three channels.
        if (best > 0)
            distances.push_back(std::sqrt(static_cast<double>(best) / 3));
    }
    // Fewer than two different opaque colours leave nothing to mix, and a spread of 0 turns the
    // ordered shift off.
    if (distances.empty())
        return 0;
    // Only the middle element has to be in place, so a full sort is not needed. An even count
    // yields the upper of the two middle values.
    std::nth_element(distances.begin(), distances.begin() + static_cast<std::ptrdiff_t>(distances.size() / 2),
                     distances.end());
    return distances[distances.size() / 2];
}

// Entries past the first 256 are ignored, since an index has to fit one byte. The transparent
// entry is kept out of the search, so an opaque pixel of the same colour gets another index.
std::vector<std::uint8_t> reduceToPalette(const PixelView& picture, std::span<const Colour> palette,
                                          int transparentIndex, Dither dither, double spread)
{
    const std::size_t n = std::min<std::size_t>(palette.size(), 256);
    std::vector<std::uint8_t> opaque;
    for (std::size_t i = 0; i < n; ++i)
        if (static_cast<int>(i) != transparentIndex)
            opaque.push_back(static_cast<std::uint8_t>(i));
    if (opaque.empty())
        throw std::invalid_argument("a palette without an opaque colour");
    // A spread of 0 or less asks for the palette's own estimate; a positive one is used as given.
    // The other dithers do not read it.
    if (dither == Dither::Ordered && spread <= 0)
        spread = paletteSpread(palette, transparentIndex);
    // Without a transparent entry the mask is dropped below, as no index could stand for a
    // transparent pixel; the 0 is then just a filler.
    const std::uint8_t transparentCode = transparentIndex >= 0 ? static_cast<std::uint8_t>(transparentIndex) : 0;
    PixelView view = picture;
    if (transparentIndex < 0)
        view.transparent = {};
    return reduce<std::uint8_t>(view, dither, {spread, spread, spread}, transparentCode,
                                [&](const std::array<double, 3>& v) {
                                    const auto distance = [&](Colour e) {
                                        const double dr = e.red - v[0], dg = e.green - v[1], db = e.blue - v[2];
                                        return dr * dr + dg * dg + db * db;
                                    };
                                    // Palette colours form no regular grid, so every opaque entry
                                    // is compared by squared distance. The strict comparison keeps
                                    // the lowest index on a tie, which also settles duplicates.
                                    std::uint8_t best = opaque.front();
                                    double bestDistance = distance(palette[best]);
                                    for (const std::uint8_t i : opaque) {
                                        const double d = distance(palette[i]);
                                        if (d < bestDistance) {
                                            bestDistance = d;
                                            best = i;
                                        }
                                    }
                                    return Choice<std::uint8_t>{best, palette[best]};
                                });
}

}  // namespace tarvin
