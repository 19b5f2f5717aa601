#include "coding/dither.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

#include "coding/colour_metrics.h"
#include "coding/colours.h"
#include "coding/halftone_search.h"
#include "coding/ordered_noise.h"
#include "coding/palette_search.h"
#include "document/parallel.h"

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

    LevelGrid(std::array<std::vector<int>, 3> shown, std::vector<Levels> excluded)
        : shown_(std::move(shown)), excluded_(std::move(excluded))
    {
        for (std::size_t c = 0; c < 3; ++c) {
            const std::vector<int>& levels = shown_[c];
            bool tieUp = false;  // where the next tie goes
            for (int v = 0; v < 256; ++v) {
                std::size_t best = 0;
                for (std::size_t l = 1; l < levels.size(); ++l)
                    if (std::abs(levels[l] - v) < std::abs(levels[best] - v))
                        best = l;
                // The values halfway between two levels take the lower and the upper in turn, so that ties go
                // up as often as down: the lower every time darkens a fine texture, and tints it where the
                // channels' ties differ.
                if (best + 1 < levels.size() && std::abs(levels[best + 1] - v) == std::abs(levels[best] - v)) {
                    best += tieUp ? 1 : 0;
                    tieUp = !tieUp;
                }
                nearest_[c][static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(best);
                std::size_t lower = 0;
                while (lower + 2 < levels.size() && levels[lower + 1] <= v)
                    ++lower;
                const double share = (v - levels[lower]) / static_cast<double>(levels[lower + 1] - levels[lower]);
                bracket_[c][static_cast<std::size_t>(v)] = {static_cast<std::uint8_t>(lower),
                                                            static_cast<std::uint8_t>(bayerUpperCount(share))};
            }
        }
    }

    int shown(std::size_t channel, std::uint8_t level) const { return shown_[channel][level]; }

    // The levels of the allowed colour nearest to v, each channel 0..255 (a whole value halfway between two
    // levels as the table above takes it).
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

    // The ordered dither: in each channel the lower or the upper of the two levels around the value, the upper
    // where the Bayer threshold 0..63 is below the channel's count for that value. May be a colour left out.
    Levels ordered(Colour c, int threshold) const
    {
        const std::array<int, 3> v{c.red, c.green, c.blue};
        Levels l{};
        for (std::size_t ch = 0; ch < 3; ++ch) {
            const Bracket b = bracket_[ch][static_cast<std::size_t>(v[ch])];
            l[ch] = static_cast<std::uint8_t>(b.lower + (threshold < b.upperCount ? 1 : 0));
        }
        return l;
    }

    bool isExcluded(const Levels& l) const
    {
        return std::find(excluded_.begin(), excluded_.end(), l) != excluded_.end();
    }

    // How far c lies from its nearest levels towards the next ones, as a share of the gap between them: the
    // largest of the channels (0 on a level, 0.5 halfway).
    double offStep(Colour c) const
    {
        const std::array<int, 3> v{c.red, c.green, c.blue};
        double most = 0;
        for (std::size_t ch = 0; ch < 3; ++ch) {
            const int l = nearest_[ch][static_cast<std::size_t>(v[ch])];
            const int s = shown_[ch][static_cast<std::size_t>(l)];
            const int other = v[ch] > s ? l + 1 : l - 1;
            if (s == v[ch] || other < 0 || other >= static_cast<int>(shown_[ch].size()))
                continue;
            const int gap = std::abs(shown_[ch][static_cast<std::size_t>(other)] - s);
            most = std::max(most, std::abs(v[ch] - s) / static_cast<double>(gap));
        }
        return most;
    }

    // The allowed colours whose levels bracket c: in each channel the level at or below and the one at or above.
    template <typename Visit> void bracket(Colour c, Visit&& visit) const
    {
        const std::array<int, 3> v{c.red, c.green, c.blue};
        std::array<std::array<std::uint8_t, 2>, 3> around{};
        for (std::size_t ch = 0; ch < 3; ++ch) {
            const std::uint8_t l = nearest_[ch][static_cast<std::size_t>(v[ch])];
            const int s = shown_[ch][l];
            const int other = v[ch] > s ? l + 1 : v[ch] < s ? l - 1 : l;
            around[ch] = {l, static_cast<std::uint8_t>(std::clamp(other, 0, static_cast<int>(shown_[ch].size()) - 1))};
        }
        for (std::size_t r = 0; r < 2; ++r)
            for (std::size_t g = 0; g < 2; ++g)
                for (std::size_t b = 0; b < 2; ++b) {
                    const Levels l{around[0][r], around[1][g], around[2][b]};
                    if ((r > 0 && l[0] == around[0][0]) || (g > 0 && l[1] == around[1][0])
                        || (b > 0 && l[2] == around[2][0]) || isExcluded(l))
                        continue;
                    visit(l);
                }
    }

private:
    double distance(std::size_t channel, std::uint8_t level, double v) const
    {
        return std::abs(shown(channel, level) - v);
    }

    // The two levels around a value (the lower one's index) and how many of the 64 thresholds take the upper.
    struct Bracket {
        std::uint8_t lower;
        std::uint8_t upperCount;
    };

    std::array<std::vector<int>, 3> shown_;
    std::vector<Levels> excluded_;
    std::array<std::array<std::uint8_t, 256>, 3> nearest_{};
    std::array<std::array<Bracket, 256>, 3> bracket_{};
};

std::array<float, 3> channels(Colour c)
{
    return {static_cast<float>(c.red), static_cast<float>(c.green), static_cast<float>(c.blue)};
}

// Where a pixel's error goes: half to the pixel ahead in its row, a quarter each to the pixels behind and
// straight below. Three taps keep the error nearer to where it arose than Floyd-Steinberg's four or the wider
// Sierra kernels, which is what a view that blurs neighbouring pixels sees: on the bench set it gives the best
// blurred PSNR of them in every coding (over Floyd-Steinberg 8-bit +0.34 dB, 16-bit +0.34, a palette +0.23;
// the wider kernels lose 1.4 to 2.7 dB), for an SSIM within 0.002 of Floyd-Steinberg's.
struct Tap {
    int ahead;  // pixels ahead in the row's direction (negative: behind)
    int down;   // rows below
    float weight;
};
constexpr std::array<Tap, 3> diffusion{{{1, 0, 2.0f / 4}, {-1, 1, 1.0f / 4}, {0, 1, 1.0f / 4}}};

// A flat pixel within this share of a step of a colour the coding has, and no further from it than flatError in
// any channel, is left at that colour undithered: a few levels are not seen on a flat area, dots are (and
// measure worse by SSIM); further off, the mean that dots give back is worth more (blurred PSNR).
constexpr double flatShare = 0.25;
constexpr int flatError = 4;

// The pixels whose 5 x 5 neighbourhood (as far as the picture goes) is opaque and all their colour: those whose
// run of one colour across holds the two pixels on each side, and whose run of such pixels down does too.
std::vector<std::uint8_t> flatPixels(const PixelView& picture)
{
    const auto w = static_cast<std::size_t>(picture.width);
    const auto h = static_cast<std::size_t>(picture.height);
    // Marks the pixels of the runs of a line (count pixels, step apart) that reach two pixels each way.
    const auto runs = [&](std::size_t first, std::size_t count, std::size_t step, auto&& member, auto&& mark) {
        std::size_t a = 0;
        while (a < count) {
            const std::size_t i = first + a * step;
            if (!member(i, i)) {
                ++a;
                continue;
            }
            std::size_t b = a;
            while (b + 1 < count && member(first + (b + 1) * step, i))
                ++b;
            // Where the line ends, the neighbourhood ends with it.
            for (std::size_t k = a; k <= b; ++k) {
                const bool left = a == 0 || k >= a + 2;
                const bool right = b + 1 == count || k + 2 <= b;
                mark(first + k * step, left && right ? 1 : 0);
            }
            a = b + 1;
        }
    };
    std::vector<std::uint8_t> across(picture.size(), 0);
    for (std::size_t y = 0; y < h; ++y)
        runs(
            y * w, w, 1,
            [&](std::size_t i, std::size_t head) {
                return !picture.isTransparent(i) && picture.colours[i] == picture.colours[head];
            },
            [&](std::size_t i, std::uint8_t v) { across[i] = v; });
    std::vector<std::uint8_t> flat(picture.size(), 0);
    for (std::size_t x = 0; x < w; ++x)
        runs(
            x, h, w,
            [&](std::size_t i, std::size_t head) {
                return across[i] != 0 && picture.colours[i] == picture.colours[head];
            },
            [&](std::size_t i, std::uint8_t v) { flat[i] = v; });
    return flat;
}

// The reduction common to every coding. The coding gives, for a colour whose channels are 0..255, the code
// and shown colour of the allowed colour nearest to it (nearest), of its ordered dither at a threshold 0..63
// (ordered), the shown colour of a code (shown), how far a colour lies from the nearest towards the next
// (offStep), how far the error diffusion may move a colour in each channel (reach) and the share of its error a
// pixel passes on (damp).
template <typename Code, typename Coding>
std::vector<Code> reduce(const PixelView& picture, Dither dither, Code transparentCode, std::span<const Code> previous,
                         Coding& coding)
{
    if (picture.width < 0 || picture.height < 0 || picture.colours.size() != picture.size()
        || (!picture.transparent.empty() && picture.transparent.size() != picture.size())
        || (!picture.still.empty() && (picture.still.size() != picture.size() || previous.size() != picture.size())))
        throw std::invalid_argument("picture size and pixels disagree");
    const auto width = static_cast<std::size_t>(picture.width);
    std::vector<Code> out(picture.size());
    const std::vector<std::uint8_t> flat =
        dither == Dither::None ? std::vector<std::uint8_t>(picture.size(), 0) : flatPixels(picture);
    // A flat pixel near enough to a colour of the coding, which it takes undithered.
    const auto settled = [&](std::size_t i) {
        if (flat[i] == 0 || coding.offStep(picture.colours[i]) >= flatShare)
            return false;
        const Colour c = picture.colours[i];
        const Colour n = coding.nearest(channels(c)).shown;
        return std::max({std::abs(c.red - n.red), std::abs(c.green - n.green), std::abs(c.blue - n.blue)}) <= flatError;
    };
    if (dither != Dither::Diffuse) {
        for (std::size_t y = 0; y < static_cast<std::size_t>(picture.height); ++y) {
            for (std::size_t x = 0; x < width; ++x) {
                const std::size_t i = y * width + x;
                const Colour c = picture.colours[i];
                if (picture.isTransparent(i))
                    out[i] = transparentCode;
                else if (picture.isStill(i))
                    out[i] = previous[i];
                else if (dither == Dither::None || settled(i))
                    out[i] = coding.nearest(channels(c)).code;
                else
                    out[i] = coding.ordered(c, bayer8[y & 7][x & 7]).code;
            }
        }
        return out;
    }
    // Error diffusion, the rows alternating direction. Error that reaches a transparent or a settled flat pixel
    // is dropped.
    const std::array<float, 3> reach = coding.reach();
    const std::array<float, 3> passed = coding.passedWhole();
    const auto damp = static_cast<float>(coding.damp());
    std::vector<float> row((width + 2) * 3, 0.0f);
    std::vector<float> below((width + 2) * 3, 0.0f);
    for (std::size_t y = 0; y < static_cast<std::size_t>(picture.height); ++y) {
        const bool forward = (y & 1) == 0;
        for (std::size_t k = 0; k < width; ++k) {
            const std::size_t x = forward ? k : width - 1 - k;
            const std::size_t i = y * width + x;
            if (picture.isTransparent(i)) {
                out[i] = transparentCode;
                continue;
            }
            const Colour c = picture.colours[i];
            const std::array<float, 3> source = channels(c);
            if (!picture.isStill(i) && settled(i)) {
                out[i] = coding.nearest(source).code;
                continue;
            }
            const std::size_t at = (x + 1) * 3;
            std::array<float, 3> wanted{};
            for (std::size_t ch = 0; ch < 3; ++ch)
                wanted[ch] = std::clamp(source[ch] + std::clamp(row[at + ch], -reach[ch], reach[ch]), 0.0f, 255.0f);
            Colour shown;
            if (picture.isStill(i)) {
                out[i] = previous[i];
                shown = coding.shown(out[i]);
            } else {
                const auto chosen = coding.nearest(wanted);
                out[i] = chosen.code;
                shown = chosen.shown;
            }
            const std::array<float, 3> s = channels(shown);
            for (std::size_t ch = 0; ch < 3; ++ch) {
                // The error up to passed goes on whole, the part beyond it damped.
                const float whole = wanted[ch] - s[ch];
                const float beyond = std::max(std::abs(whole) - passed[ch], 0.0f);
                const float e = std::copysign(std::abs(whole) - beyond + beyond * damp, whole);
                for (const Tap& tap : diffusion) {
                    const std::ptrdiff_t step = forward ? 3 : -3;
                    const auto to = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(at) + step * tap.ahead);
                    (tap.down == 0 ? row : below)[to + ch] += e * tap.weight;
                }
            }
        }
        std::swap(row, below);
        std::fill(below.begin(), below.end(), 0.0f);
    }
    searchHalftone(picture, out, coding, settled);
    return out;
}

const LevelGrid& grid8()
{
    static const LevelGrid grid = [] {
        // The levels as a frame shows them: an 8-bit picture carries colourTable8, whose red is one above the
        // decoded red at levels 1 and 3.
        std::array<std::vector<int>, 3> shown;
        shown[0].assign(tableRedLevel8.begin(), tableRedLevel8.end());
        shown[1].assign(decodedLevel8.begin(), decodedLevel8.end());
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

std::array<double, 3> toDouble(const std::array<float, 3>& v)
{
    return {double(v[0]), double(v[1]), double(v[2])};
}

// A coding of channel levels. spread: one level step of each channel, how far the error diffusion reaches.
template <typename Code, typename Make> class GridCoding {
public:
    GridCoding(const LevelGrid& grid, std::array<float, 3> spread, double similarity, Make make)
        : grid_(grid), spread_(spread), similarity_(similarity), make_(make)
    { }
    Choice<Code> nearest(const std::array<float, 3>& v) const { return make_(grid_.nearest(toDouble(v))); }
    Choice<Code> ordered(Colour c, int threshold) const
    {
        const LevelGrid::Levels l = grid_.ordered(c, threshold);
        if (!grid_.isExcluded(l))
            return make_(l);
        // A colour left out: the allowed colour nearest to it.
        const Colour e = make_(l).shown;
        return make_(grid_.nearest({double(e.red), double(e.green), double(e.blue)}));
    }
    Colour shown(Code code) const { return make_.shown(code); }
    void candidates(Colour c, std::vector<Choice<Code>>& out) const
    {
        grid_.bracket(c, [&](const LevelGrid::Levels& l) { out.push_back(make_(l)); });
    }
    double offStep(Colour c) const { return grid_.offStep(c); }
    // One level step: the error diffusion carries no more than the coding can show by one step up or down.
    std::array<float, 3> reach() const { return spread_; }
    // The levels are evenly spaced: the whole error.
    std::array<float, 3> passedWhole() const { return spread_; }
    double damp() const { return 1.0; }
    double similarityWeight() const { return similarity_; }
    double similarityCap() const { return 1e30; }

private:
    const LevelGrid& grid_;
    std::array<float, 3> spread_;
    double similarity_;
    Make make_;
};

// An opaque 8-bit code is shown as its entry of colourTable8.
struct Make8 {
    Choice<std::uint8_t> operator()(const LevelGrid::Levels& l) const
    {
        const auto code = static_cast<std::uint8_t>((l[0] << 5) | (l[1] << 2) | l[2]);
        return {code, colourTable8[code]};
    }
    Colour shown(std::uint8_t code) const { return colourTable8[code]; }
};

struct Make16 {
    Choice<std::uint16_t> operator()(const LevelGrid::Levels& l) const
    {
        const auto code = static_cast<std::uint16_t>((l[0] << 11) | (l[1] << 6) | markerBit16 | l[2]);
        return {code, decodeColour16(code)};
    }
    Colour shown(std::uint16_t code) const { return decodeColour16(code); }
};

std::uint32_t keyOf(Colour c)
{
    return (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue;
}

}  // namespace

// Asks the 16-bit grid for a grey and reads one channel, which stands for all as their levels are
// the same. Equal channels cannot hit the excluded green. A value of 20 lies midway between 16 and
// 24 and gives the lower level, 2.
std::uint8_t nearestLevel5(std::uint8_t value)
{
    return grid16().nearest({double(value), double(value), double(value)})[0];
}

std::vector<std::uint8_t> reduceTo8(const PixelView& picture, Dither dither, std::span<const std::uint8_t> previous)
{
    // One level step of each channel, the smaller where they differ (36 and 37), so that a colour on a level
    // stays there. The search's weight of the similarity (halftone_search.h), chosen on the bench set: the
    // largest that keeps the blurred error ahead of the diffusions of other tools item by item (2 here, 10 for
    // the finer 16-bit steps, 8 for a palette).
    GridCoding<std::uint8_t, Make8> coding(grid8(), {36, 36, 85}, 2.0, Make8{});
    return reduce<std::uint8_t>(picture, dither, transparencyCode8, previous, coding);
}

std::vector<std::uint16_t> reduceTo16(const PixelView& picture, Dither dither, std::span<const std::uint16_t> previous)
{
    GridCoding<std::uint16_t, Make16> coding(grid16(), {8, 8, 8}, 10.0, Make16{});
    return reduce<std::uint16_t>(picture, dither, transparencyCode16, previous, coding);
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

// The palette's coding, with what it learns kept: the search, each colour's mix, each flat colour's offStep.
struct PaletteReducer::State {
    static constexpr std::size_t mixSize = 16;
    using Mix = std::array<std::uint8_t, mixSize>;

    State(std::span<const Colour> p, int transparent) : search(p, transparent), palette(p.begin(), p.end())
    {
        for (std::size_t i = 0; i < palette.size() && i < 256; ++i)
            if (static_cast<int>(i) != transparent)
                opaque.push_back(static_cast<std::uint8_t>(i));
        // Two typical steps between neighbouring entries, and never less than the 4-bit lattice's step.
        const double typical = paletteSpread(palette, transparent);
        const auto r = static_cast<float>(std::max(17.0, 2 * typical));
        const double spread = std::max(17.0, typical);
        reachOf = {r, r, r};
        for (std::size_t k = 0; k < mixSize; ++k)
            axisOffset[k] = static_cast<int>(std::lround(((static_cast<double>(k) + 0.5) / mixSize - 0.5) * spread));
    }

    Choice<std::uint8_t> nearest(const std::array<float, 3>& v)
    {
        const std::uint8_t i = search.nearest(static_cast<int>(std::lround(v[0])), static_cast<int>(std::lround(v[1])),
                                              static_cast<int>(std::lround(v[2])));
        return {i, palette[i]};
    }

    // Sixteen entries whose mean is c, in order of lightness; the threshold picks one. Of two ways to choose them,
    // the one whose tile (a mix's entries on the Bayer tile repeat every 4 pixels) shows the smaller error after
    // a blur of one pixel:
    // - taken one by one as the nearest to c plus the error of those before, which reaches between any two
    //   entries whatever their distance, and
    // - the nearest along the grey axis through c, spread over a typical step between entries as a threshold
    //   would spread it, which where entries lie close takes fewer and nearer ones (less noise).
    // Each is judged by the tile of its entries in the order they were found (the first alternates about c as a
    // diffusion would; the second runs along the axis): on the bench set that chose better than the tiles as
    // shown, sorted by lightness (blurred PSNR 47.3 dB against 46.8), and far better than either way alone (the
    // first 45.3, the second 46.7 with bands where entries lie far apart).
    Choice<std::uint8_t> ordered(Colour c, int threshold)
    {
        const auto [found, added] = mixes.try_emplace(keyOf(c));
        if (added)
            found->second = makeMix(search, c);
        const std::uint8_t i = found->second[static_cast<std::size_t>(threshold) * mixSize / 64];
        return {i, palette[i]};
    }

    // A colour's mix, found with the search given (a search of this palette, of this thread).
    Mix makeMix(PaletteSearch& with, Colour c) const
    {
        Mix mix{};
        std::array<int, 3> error{0, 0, 0};
        for (std::uint8_t& m : mix) {
            m = with.nearest(c.red + error[0], c.green + error[1], c.blue + error[2]);
            error[0] += c.red - palette[m].red;
            error[1] += c.green - palette[m].green;
            error[2] += c.blue - palette[m].blue;
        }
        const double taken = tileError(mix, c);
        if (taken > 0) {
            Mix along{};
            for (std::size_t k = 0; k < mixSize; ++k)
                along[k] = with.nearest(c.red + axisOffset[k], c.green + axisOffset[k], c.blue + axisOffset[k]);
            if (tileError(along, c) < taken)
                mix = along;
        }
        const auto lightness = [&](std::uint8_t i) {
            const Colour e = palette[i];
            return 299 * e.red + 587 * e.green + 114 * e.blue;
        };
        // An insertion sort, stable: 16 entries, one for each new colour, where a merge sort's buffer cost more.
        for (std::size_t k = 1; k < mix.size(); ++k) {
            const std::uint8_t m = mix[k];
            const int l = lightness(m);
            std::size_t j = k;
            for (; j > 0 && lightness(mix[j - 1]) > l; --j)
                mix[j] = mix[j - 1];
            mix[j] = m;
        }
        return mix;
    }

    // The blurred error of a mix's tile: entry k of the mix where the Bayer tile's threshold picks it.
    double tileError(const Mix& mix, Colour c) const
    {
        double error = 0;
        for (std::size_t ch = 0; ch < 3; ++ch) {
            std::array<double, 16> tile{};
            for (std::size_t y = 0; y < 4; ++y)
                for (std::size_t x = 0; x < 4; ++x) {
                    const Colour e = palette[mix[static_cast<std::size_t>(bayer8[y][x]) * mixSize / 64]];
                    tile[y * 4 + x] = ch == 0 ? e.red : ch == 1 ? e.green : e.blue;
                }
            error += blurredTileError(tile, 4, ch == 0 ? c.red : ch == 1 ? c.green : c.blue);
        }
        return error;
    }

    Colour shown(std::uint8_t code) const { return palette[code]; }

    // The entries nearest to c, no further from it in any channel than the diffusion's reach.
    void candidates(Colour c, std::vector<Choice<std::uint8_t>>& out)
    {
        const auto [found, added] = near.try_emplace(keyOf(c));
        if (added) {
            std::vector<std::pair<int, std::uint8_t>> byDistance;
            const int limit = static_cast<int>(reachOf[0]);
            for (std::uint8_t i : opaque) {
                const Colour e = palette[i];
                if (std::max({std::abs(e.red - c.red), std::abs(e.green - c.green), std::abs(e.blue - c.blue)})
                    <= limit)
                    byDistance.emplace_back(squaredDistance(e, c), i);
            }
            const std::size_t kept = std::min<std::size_t>(byDistance.size(), nearCount);
            std::partial_sort(byDistance.begin(), byDistance.begin() + static_cast<std::ptrdiff_t>(kept),
                              byDistance.end());
            for (std::size_t k = 0; k < kept; ++k)
                found->second.push_back(byDistance[k].second);
        }
        for (std::uint8_t i : found->second)
            out.push_back({i, palette[i]});
    }

    // How far c lies from its nearest entry towards another, as a share of the way between the two entries:
    // the largest over the other entries (0 on an entry, 0.5 halfway).
    double offStep(Colour c)
    {
        const auto [found, added] = offSteps.try_emplace(keyOf(c), 0.0);
        if (added) {
            const Colour e = palette[search.nearest(c)];
            const int dr = c.red - e.red, dg = c.green - e.green, db = c.blue - e.blue;
            double most = 0;
            for (std::uint8_t i : opaque) {
                const int er = palette[i].red - e.red, eg = palette[i].green - e.green, eb = palette[i].blue - e.blue;
                const int length = er * er + eg * eg + eb * eb;
                if (length > 0)
                    most = std::max(most, static_cast<double>(dr * er + dg * eg + db * eb) / length);
            }
            found->second = most;
        }
        return found->second;
    }

    std::array<float, 3> reach() const { return reachOf; }
    // A palette's entries lie close in some places and far in others. Errors of up to 4 levels a channel go on
    // whole, so that the mean between close entries stays (a grey ramp over the 16 stored greys has no bands);
    // of a larger one 0.6 of the part beyond, which keeps most of the mean with fewer dots where entries lie far
    // apart. On the bench set against passing 0.7 of every error: blurred PSNR 49.3 dB against 47.4, 2 items
    // behind the best peer against 13, SSIM 0.795 against 0.811.
    std::array<float, 3> passedWhole() const { return {4, 4, 4}; }
    double damp() const { return 0.6; }
    // The search's weight of the similarity, chosen on the bench set as for the fixed codings (reduceTo8), and
    // held below where the gradient of far-apart greys in the tests shows bands.
    double similarityWeight() const { return 8.0; }
    // Up to 5 levels squared of blurred error a pixel: beyond it (a palette of few or far entries) a larger weight
    // leaves bands in gradients.
    double similarityCap() const { return 5.0; }

    PaletteSearch search;
    std::vector<Colour> palette;
    std::vector<std::uint8_t> opaque;
    std::array<float, 3> reachOf{};
    std::array<int, mixSize> axisOffset{};  // the mix along the grey axis: a typical step, centred on the colour
    std::unordered_map<std::uint32_t, Mix> mixes;
    std::unordered_map<std::uint32_t, double> offSteps;
    static constexpr std::size_t nearCount = 6;
    std::unordered_map<std::uint32_t, std::vector<std::uint8_t>> near;
};

PaletteReducer::PaletteReducer(std::span<const Colour> palette, int transparentIndex)
    : state_(std::make_unique<State>(palette, transparentIndex))
{ }

PaletteReducer::~PaletteReducer() = default;

void PaletteReducer::prepareOrdered(std::span<const Colour> colours, unsigned threads)
{
    State& state = *state_;
    std::vector<Colour> wanted;
    for (const Colour c : colours)
        if (state.mixes.count(keyOf(c)) == 0)
            wanted.push_back(c);
    std::vector<State::Mix> made(wanted.size());
    const std::size_t n = std::clamp<std::size_t>(threads, 1, 16);
    shareOut(wanted.size(), n, [&](SharedItems& items) {
        PaletteSearch search(state.palette, state.search.transparentIndex());
        for (std::size_t k : items)
            made[k] = state.makeMix(search, wanted[k]);
    });
    for (std::size_t k = 0; k < wanted.size(); ++k)
        state.mixes.emplace(keyOf(wanted[k]), made[k]);
}

std::vector<std::uint8_t> PaletteReducer::reduce(const PixelView& picture, Dither dither,
                                                 std::span<const std::uint8_t> previous)
{
    const int transparentIndex = state_->search.transparentIndex();
    const std::uint8_t transparentCode = transparentIndex >= 0 ? static_cast<std::uint8_t>(transparentIndex) : 0;
    PixelView view = picture;
    if (transparentIndex < 0)
        view.transparent = {};
    return tarvin::reduce<std::uint8_t>(view, dither, transparentCode, previous, *state_);
}

std::vector<std::uint8_t> reduceToPalette(const PixelView& picture, std::span<const Colour> palette,
                                          int transparentIndex, Dither dither)
{
    PaletteReducer reducer(palette, transparentIndex);
    return reducer.reduce(picture, dither);
}

}  // namespace tarvin
