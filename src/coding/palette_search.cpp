#include "coding/palette_search.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace tarvin {
namespace {

constexpr std::uint32_t notMade = std::numeric_limits<std::uint32_t>::max();

// The squared distance from v to the nearest and to the furthest point of [low, high] in one channel.
int nearSquare(int v, int low, int high)
{
    const int d = v < low ? low - v : (v > high ? v - high : 0);
    return d * d;
}
int farSquare(int v, int low, int high)
{
    const int d = std::max(v - low, high - v);
    return d * d;
}

}  // namespace

PaletteSearch::PaletteSearch(std::span<const Colour> palette, int transparentIndex)
    : palette_(palette.begin(),
               palette.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(palette.size(), 256))),
      transparentIndex_(transparentIndex)
{
    for (std::size_t i = 0; i < palette_.size(); ++i)
        if (static_cast<int>(i) != transparentIndex)
            entries_.push_back({palette_[i].red, palette_[i].green, palette_[i].blue, static_cast<std::uint32_t>(i)});
    if (entries_.empty())
        throw std::invalid_argument("a palette without an opaque colour");
}

PaletteSearch::Cells::Cells(int cellBits)
    : bits(cellBits), perSide(256 >> cellBits), start(static_cast<std::size_t>(perSide * perSide * perSide), notMade),
      end(static_cast<std::size_t>(perSide * perSide * perSide), 0)
{ }

std::span<const PaletteSearch::Entry> PaletteSearch::Cells::of(int red, int green, int blue,
                                                               std::span<const Entry> from)
{
    const int cr = red >> bits, cg = green >> bits, cb = blue >> bits;
    const auto at = static_cast<std::size_t>((cr * perSide + cg) * perSide + cb);
    if (start[at] == notMade) {
        const int size = (1 << bits) - 1;
        const int r0 = cr << bits, g0 = cg << bits, b0 = cb << bits;
        // No colour of the cell is further from its nearest entry than this.
        int bound = std::numeric_limits<int>::max();
        for (const Entry& e : from)
            bound = std::min(bound, farSquare(e.red, r0, r0 + size) + farSquare(e.green, g0, g0 + size)
                                        + farSquare(e.blue, b0, b0 + size));
        start[at] = static_cast<std::uint32_t>(candidates.size());
        for (const Entry& e : from)
            if (nearSquare(e.red, r0, r0 + size) + nearSquare(e.green, g0, g0 + size)
                    + nearSquare(e.blue, b0, b0 + size)
                <= bound)
                candidates.push_back(e);
        end[at] = static_cast<std::uint32_t>(candidates.size());
    }
    return {candidates.data() + start[at], candidates.data() + end[at]};
}

std::span<const PaletteSearch::Entry> PaletteSearch::cell(int red, int green, int blue)
{
    // A cell made already needs no look at the larger cell around it.
    const int bits = fine_.bits;
    const auto at =
        static_cast<std::size_t>((((red >> bits) * fine_.perSide) + (green >> bits)) * fine_.perSide + (blue >> bits));
    if (fine_.start[at] != notMade)
        return {fine_.candidates.data() + fine_.start[at], fine_.candidates.data() + fine_.end[at]};
    // An entry that can be nearest somewhere in a cell can be so somewhere in the larger cell around it.
    return fine_.of(red, green, blue, coarse_.of(red, green, blue, entries_));
}

std::uint8_t PaletteSearch::nearest(int red, int green, int blue)
{
    red = std::clamp(red, 0, 255);
    green = std::clamp(green, 0, 255);
    blue = std::clamp(blue, 0, 255);
    const std::span<const Entry> list = cell(red, green, blue);
    std::uint32_t best = list.front().index;
    int bestDistance = std::numeric_limits<int>::max();
    for (const Entry& e : list) {
        const int dr = e.red - red, dg = e.green - green, db = e.blue - blue;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = e.index;
        }
    }
    return static_cast<std::uint8_t>(best);
}

}  // namespace tarvin
