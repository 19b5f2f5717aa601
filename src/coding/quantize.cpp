#include "coding/quantize.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <tuple>

#include "document/parallel.h"

namespace tarvin {

void ColourHistogram::add(std::span<const Colour> colours, std::span<const std::uint8_t> transparent)
{
    if (!transparent.empty() && transparent.size() != colours.size())
        throw std::invalid_argument("pixels and transparency disagree");
    // Neighbouring pixels are often of one colour: its count is kept at hand (a count's place stays as the
    // table grows), and the table sees the same colours in the same order.
    std::uint32_t last = 0;
    std::uint32_t* count = nullptr;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        if (!transparent.empty() && transparent[i] != 0)
            continue;
        const Colour c = colours[i];
        const std::uint32_t key = (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue;
        if (count == nullptr || key != last) {
            count = &counts_[key];
            last = key;
        }
        ++*count;
    }
}

void ColourHistogram::add(Colour colour, std::uint32_t weight)
{
    if (weight == 0)
        return;
    const std::uint32_t key = (std::uint32_t{colour.red} << 16) | (std::uint32_t{colour.green} << 8) | colour.blue;
    counts_[key] += weight;
}

namespace {

using Point = std::array<double, 3>;

struct WeightedPoint {
    Point at;
    double weight;
};

// More distinct colours than this are merged into bins (keeping their exact means) before clustering, so
// that a photo-like animation is not slow; below it every colour stands for itself.
constexpr std::size_t pointLimit = 12000;

// The least shift of the channels (0..4) that leaves no more than pointLimit bins: the bins of each shift
// counted in one pass, as bits.
int binShift(const ColourHistogram& histogram)
{
    if (histogram.counts().size() <= pointLimit)
        return 0;
    std::array<std::vector<bool>, 5> seen;
    std::array<std::size_t, 5> bins{};
    for (int shift = 1; shift <= 4; ++shift)
        seen[static_cast<std::size_t>(shift)].assign(std::size_t{1} << (3 * (8 - shift)), false);
    for (const auto& [key, count] : histogram.counts()) {
        (void)count;
        for (int shift = 1; shift <= 4; ++shift) {
            const std::uint32_t r = (key >> 16) & 255, g = (key >> 8) & 255, b = key & 255;
            const int bits = 8 - shift;
            const std::size_t bin = ((r >> shift) << (2 * bits)) | ((g >> shift) << bits) | (b >> shift);
            std::vector<bool>& s = seen[static_cast<std::size_t>(shift)];
            if (!s[bin]) {
                s[bin] = true;
                ++bins[static_cast<std::size_t>(shift)];
            }
        }
    }
    for (int shift = 1; shift < 4; ++shift)
        if (bins[static_cast<std::size_t>(shift)] <= pointLimit)
            return shift;
    return 4;
}

std::vector<WeightedPoint> pointsOf(const ColourHistogram& histogram)
{
    std::vector<WeightedPoint> points;
    for (int shift = binShift(histogram); shift <= 4; ++shift) {
        std::unordered_map<std::uint32_t, std::array<double, 4>> bins;
        for (const auto& [key, count] : histogram.counts()) {
            const std::uint32_t r = (key >> 16) & 255;
            const std::uint32_t g = (key >> 8) & 255;
            const std::uint32_t b = key & 255;
            const std::uint32_t bin = ((r >> shift) << 16) | ((g >> shift) << 8) | (b >> shift);
            std::array<double, 4>& sum = bins[bin];
            const double w = count;
            sum[0] += w * r;
            sum[1] += w * g;
            sum[2] += w * b;
            sum[3] += w;
        }
        if (bins.size() > pointLimit && shift < 4)
            continue;
        points.reserve(bins.size());
        for (const auto& [bin, sum] : bins)
            points.push_back({{sum[0] / sum[3], sum[1] / sum[3], sum[2] / sum[3]}, sum[3]});
        break;
    }
    // A fixed order, so that the result does not hang on the hash table's.
    std::sort(points.begin(), points.end(), [](const WeightedPoint& a, const WeightedPoint& b) { return a.at < b.at; });
    return points;
}

class Grid {
public:
    explicit Grid(const QuantizeOptions& options)
        : step_(options.bitsPerChannel == 4 ? 17 : 1), excluded_(options.excluded)
    {
        if (options.bitsPerChannel != 4 && options.bitsPerChannel != 8)
            throw std::invalid_argument("4 or 8 bits a channel");
    }

    bool isExcluded(Colour c) const { return std::find(excluded_.begin(), excluded_.end(), c) != excluded_.end(); }

    // The allowed colour nearest to p: the nearest level of each channel, or when that colour is excluded the
    // nearest of its neighbours one step away.
    Colour snap(const Point& p) const
    {
        Colour best = level(p);
        if (!isExcluded(best))
            return best;
        double bestDistance = -1;
        const Colour centre = best;
        for (std::size_t ch = 0; ch < 3; ++ch) {
            for (int dir : {-1, 1}) {
                std::array<int, 3> v{centre.red, centre.green, centre.blue};
                v[ch] += dir * step_;
                if (v[ch] < 0 || v[ch] > 255)
                    continue;
                const Colour c{static_cast<std::uint8_t>(v[0]), static_cast<std::uint8_t>(v[1]),
                               static_cast<std::uint8_t>(v[2])};
                if (isExcluded(c))
                    continue;
                const double d = distance(p, c);
                if (bestDistance < 0 || d < bestDistance) {
                    bestDistance = d;
                    best = c;
                }
            }
        }
        return best;
    }

    static double distance(const Point& p, Colour c)
    {
        const double dr = p[0] - c.red;
        const double dg = p[1] - c.green;
        const double db = p[2] - c.blue;
        return dr * dr + dg * dg + db * db;
    }

private:
    Colour level(const Point& p) const
    {
        const auto one = [&](double v) {
            const long l = std::lround(std::clamp(v, 0.0, 255.0) / step_);
            return static_cast<std::uint8_t>(std::min<long>(l * step_, 255));
        };
        return Colour{one(p[0]), one(p[1]), one(p[2])};
    }

    int step_;
    std::vector<Colour> excluded_;
};

// find(i) for every point index i, into out, in blocks over the threads (none: here): what is summed from
// it afterwards is summed in order, so that the result does not depend on the threads.
template <typename T, typename Find>
void eachPoint(std::size_t count, RoundThreads* threads, std::vector<T>& out, const Find& find)
{
    out.resize(count);
    constexpr std::size_t block = 1024;
    const auto one = [&](std::size_t b) {
        for (std::size_t i = b * block; i < std::min(count, (b + 1) * block); ++i)
            out[i] = find(i);
    };
    const std::size_t blocks = (count + block - 1) / block;
    if (threads != nullptr && blocks > 1) {
        threads->run(blocks, one);
    } else {
        for (std::size_t b = 0; b < blocks; ++b)
            one(b);
    }
}

// The first palette: boxes of points, the one with the most squared error split each time, along its
// widest channel at the cut that leaves the least squared error on both sides.
std::vector<std::vector<std::size_t>> splitBoxes(const std::vector<WeightedPoint>& points, std::size_t count)
{
    struct Box {
        std::vector<std::size_t> members;
        double error = 0;
    };
    const auto errorOf = [&](const std::vector<std::size_t>& members) {
        double w = 0, s[3] = {0, 0, 0}, q = 0;
        for (std::size_t i : members) {
            const WeightedPoint& p = points[i];
            w += p.weight;
            for (std::size_t ch = 0; ch < 3; ++ch) {
                s[ch] += p.weight * p.at[ch];
                q += p.weight * p.at[ch] * p.at[ch];
            }
        }
        return w > 0 ? q - (s[0] * s[0] + s[1] * s[1] + s[2] * s[2]) / w : 0.0;
    };
    std::vector<Box> boxes(1);
    boxes[0].members.resize(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        boxes[0].members[i] = i;
    boxes[0].error = errorOf(boxes[0].members);
    while (boxes.size() < count) {
        std::size_t worst = 0;
        for (std::size_t b = 1; b < boxes.size(); ++b)
            if (boxes[b].error > boxes[worst].error)
                worst = b;
        if (boxes[worst].error <= 1e-9 || boxes[worst].members.size() < 2)
            break;
        std::vector<std::size_t>& members = boxes[worst].members;
        // The channel of the largest spread.
        std::size_t axis = 0;
        double widest = -1;
        for (std::size_t ch = 0; ch < 3; ++ch) {
            double w = 0, s = 0, q = 0;
            for (std::size_t i : members) {
                w += points[i].weight;
                s += points[i].weight * points[i].at[ch];
                q += points[i].weight * points[i].at[ch] * points[i].at[ch];
            }
            const double spread = q - s * s / w;
            if (spread > widest) {
                widest = spread;
                axis = ch;
            }
        }
        std::sort(members.begin(), members.end(),
                  [&](std::size_t a, std::size_t b) { return points[a].at[axis] < points[b].at[axis]; });
        // Prefix sums give each cut's error on both sides in one pass.
        const std::size_t n = members.size();
        std::vector<std::array<double, 5>> prefix(n + 1);  // weight, three sums, sum of squares
        for (std::size_t k = 0; k < n; ++k) {
            const WeightedPoint& p = points[members[k]];
            prefix[k + 1] = prefix[k];
            prefix[k + 1][0] += p.weight;
            for (std::size_t ch = 0; ch < 3; ++ch) {
                prefix[k + 1][1 + ch] += p.weight * p.at[ch];
                prefix[k + 1][4] += p.weight * p.at[ch] * p.at[ch];
            }
        }
        const auto sideError = [](const std::array<double, 5>& a) {
            return a[0] > 0 ? a[4] - (a[1] * a[1] + a[2] * a[2] + a[3] * a[3]) / a[0] : 0.0;
        };
        std::size_t cut = n / 2;
        double bestError = -1;
        for (std::size_t k = 1; k < n; ++k) {
            if (points[members[k]].at[axis] == points[members[k - 1]].at[axis])
                continue;
            std::array<double, 5> right{};
            for (std::size_t f = 0; f < 5; ++f)
                right[f] = prefix[n][f] - prefix[k][f];
            const double e = sideError(prefix[k]) + sideError(right);
            if (bestError < 0 || e < bestError) {
                bestError = e;
                cut = k;
            }
        }
        Box other;
        other.members.assign(members.begin() + static_cast<std::ptrdiff_t>(cut), members.end());
        members.resize(cut);
        boxes[worst].error = errorOf(members);
        other.error = errorOf(other.members);
        boxes.push_back(std::move(other));
    }
    std::vector<std::vector<std::size_t>> result;
    for (Box& box : boxes)
        result.push_back(std::move(box.members));
    return result;
}

Point meanOf(const std::vector<WeightedPoint>& points, const std::vector<std::size_t>& members)
{
    double w = 0;
    Point s{0, 0, 0};
    for (std::size_t i : members) {
        w += points[i].weight;
        for (std::size_t ch = 0; ch < 3; ++ch)
            s[ch] += points[i].weight * points[i].at[ch];
    }
    for (double& v : s)
        v /= w;
    return s;
}

// The nearest centre of each point, with the centres sorted by red so that the search stops once the red
// difference alone is larger than the best distance found.
class NearestCentre {
public:
    explicit NearestCentre(const std::vector<Colour>& centres) : order_(centres.size())
    {
        for (std::size_t i = 0; i < centres.size(); ++i)
            order_[i] = i;
        std::sort(order_.begin(), order_.end(),
                  [&](std::size_t a, std::size_t b) { return centres[a].red < centres[b].red; });
        for (std::size_t i : order_)
            sorted_.push_back(centres[i]);
    }

    std::size_t of(const Point& p) const
    {
        const auto start = static_cast<std::size_t>(
            std::lower_bound(sorted_.begin(), sorted_.end(), p[0], [](Colour c, double red) { return c.red < red; })
            - sorted_.begin());
        std::size_t best = start < sorted_.size() ? start : sorted_.size() - 1;
        double bestDistance = Grid::distance(p, sorted_[best]);
        for (std::size_t k = start; k < sorted_.size(); ++k) {
            const double dr = sorted_[k].red - p[0];
            if (dr * dr >= bestDistance)
                break;
            const double d = Grid::distance(p, sorted_[k]);
            if (d < bestDistance) {
                bestDistance = d;
                best = k;
            }
        }
        for (std::size_t k = start; k-- > 0;) {
            const double dr = p[0] - sorted_[k].red;
            if (dr * dr >= bestDistance)
                break;
            const double d = Grid::distance(p, sorted_[k]);
            if (d < bestDistance) {
                bestDistance = d;
                best = k;
            }
        }
        return order_[best];
    }

private:
    std::vector<std::size_t> order_;
    std::vector<Colour> sorted_;
};

// The 4096 stored colours as a 16 x 16 x 16 lattice, some of whose points are entries: the nearest two
// entries of a colour are found by searching shells of lattice points around it, which ends as soon as the
// next shell cannot hold anything nearer.
class Lattice {
public:
    static constexpr int side = 16;
    static constexpr int step = 17;

    static int indexOf(Colour c) { return (c.red / step) * side * side + (c.green / step) * side + c.blue / step; }
    static Colour colourOf(int index)
    {
        return Colour{static_cast<std::uint8_t>(index / (side * side) * step),
                      static_cast<std::uint8_t>(index / side % side * step),
                      static_cast<std::uint8_t>(index % side * step)};
    }

    void set(int index, bool on) { on_[static_cast<std::size_t>(index)] = on; }
    bool has(int index) const { return on_[static_cast<std::size_t>(index)]; }

    struct TwoNearest {
        int first = -1, second = -1;
        double firstDistance = 0, secondDistance = 0;
    };
    // entries: the points that are set. Few of them lie far apart, and are looked through one by one.
    TwoNearest nearestTwo(const Point& p, const std::vector<int>& entries) const
    {
        TwoNearest t;
        const auto consider = [&](int index) {
            const double d = Grid::distance(p, colourOf(index));
            if (t.first < 0 || d < t.firstDistance) {
                t.second = t.first;
                t.secondDistance = t.firstDistance;
                t.first = index;
                t.firstDistance = d;
            } else if (t.second < 0 || d < t.secondDistance) {
                t.second = index;
                t.secondDistance = d;
            }
        };
        if (entries.size() <= 128) {
            for (int index : entries)
                consider(index);
            return t;
        }
        int base[3];
        for (std::size_t ch = 0; ch < 3; ++ch)
            base[ch] = std::clamp(static_cast<int>(std::lround(p[ch] / step)), 0, side - 1);
        for (int r = 0; r < side; ++r) {
            for (int dr = -r; dr <= r; ++dr)
                for (int dg = -r; dg <= r; ++dg)
                    for (int db = -r; db <= r; ++db) {
                        if (std::max({std::abs(dr), std::abs(dg), std::abs(db)}) != r)
                            continue;
                        const int a = base[0] + dr, b = base[1] + dg, c = base[2] + db;
                        if (a < 0 || b < 0 || c < 0 || a >= side || b >= side || c >= side)
                            continue;
                        const int index = a * side * side + b * side + c;
                        if (has(index))
                            consider(index);
                    }
            // Every point of the next shell is a whole step further in one channel, less the half step that p
            // may lie off its base point.
            const double reach = (r + 1) * step - step / 2.0;
            if (t.second >= 0 && t.secondDistance <= reach * reach)
                break;
        }
        return t;
    }

private:
    std::array<bool, side * side * side> on_{};
};

// The palette on the 4-bit lattice, from the other end: every stored colour that some colour is nearest to
// is an entry at first (the limit of what 4096 colours give), and the entries whose loss costs least (each
// colour moving to its second-nearest entry) go, a few at a time, until maxColours are left. Flat colours
// and the colours of many pixels keep their own entries; only the cheap ones are merged.
std::vector<Colour> reduceOnLattice(const std::vector<WeightedPoint>& points, std::size_t maxColours, const Grid& grid,
                                    RoundThreads* threads)
{
    Lattice lattice;
    std::vector<int> entries;
    for (const WeightedPoint& p : points) {
        const int index = Lattice::indexOf(grid.snap(p.at));
        if (!lattice.has(index)) {
            lattice.set(index, true);
            entries.push_back(index);
        }
    }
    std::vector<double> cost(Lattice::side * Lattice::side * Lattice::side);
    std::vector<Lattice::TwoNearest> nearest;
    while (entries.size() > maxColours) {
        std::fill(cost.begin(), cost.end(), 0.0);
        eachPoint(points.size(), threads, nearest,
                  [&](std::size_t i) { return lattice.nearestTwo(points[i].at, entries); });
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Lattice::TwoNearest& t = nearest[i];
            cost[static_cast<std::size_t>(t.first)] += points[i].weight * (t.secondDistance - t.firstDistance);
        }
        std::sort(entries.begin(), entries.end(), [&](int a, int b) {
            return cost[static_cast<std::size_t>(a)] < cost[static_cast<std::size_t>(b)]
                   || (cost[static_cast<std::size_t>(a)] == cost[static_cast<std::size_t>(b)] && a < b);
        });
        // An eighth at a time while far from the end; the costs are found afresh after each removal round.
        const std::size_t excess = entries.size() - maxColours;
        const std::size_t remove = std::min(excess, std::max<std::size_t>(1, entries.size() / 8));
        for (std::size_t k = 0; k < remove; ++k)
            lattice.set(entries[k], false);
        entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(remove));
    }
    std::vector<Colour> palette;
    for (int index : entries)
        palette.push_back(Lattice::colourOf(index));
    return palette;
}

void dropDuplicates(std::vector<Colour>& colours)
{
    std::vector<Colour> unique;
    for (Colour c : colours)
        if (std::find(unique.begin(), unique.end(), c) == unique.end())
            unique.push_back(c);
    colours = std::move(unique);
}

}  // namespace

std::vector<Colour> quantize(const ColourHistogram& histogram, const QuantizeOptions& options)
{
    if (options.maxColours < 1)
        throw std::invalid_argument("a palette needs room for a colour");
    const Grid grid(options);
    const auto maxColours = static_cast<std::size_t>(options.maxColours);

    // Few enough colours once they are stored: each is its own entry, as exact as the entries can be.
    std::vector<Colour> palette;
    for (const auto& entry : histogram.counts()) {
        const std::uint32_t key = entry.first;
        palette.push_back(grid.snap({double((key >> 16) & 255), double((key >> 8) & 255), double(key & 255)}));
        if (palette.size() > 4 * maxColours) {
            dropDuplicates(palette);
            if (palette.size() > maxColours)
                break;
        }
    }
    dropDuplicates(palette);
    if (palette.size() <= maxColours) {
        std::sort(palette.begin(), palette.end(), [](Colour a, Colour b) {
            return std::tie(a.red, a.green, a.blue) < std::tie(b.red, b.green, b.blue);
        });
        return palette;
    }

    const std::vector<WeightedPoint> points = pointsOf(histogram);
    palette.clear();
    std::unique_ptr<RoundThreads> threads;
    if (options.threads > 1 && points.size() > 4096)
        threads = std::make_unique<RoundThreads>(options.threads);
    if (options.bitsPerChannel == 4) {
        palette = reduceOnLattice(points, maxColours, grid, threads.get());
    } else {
        for (const std::vector<std::size_t>& box : splitBoxes(points, maxColours))
            palette.push_back(grid.snap(meanOf(points, box)));
        dropDuplicates(palette);
    }

    std::vector<std::size_t> groups;
    for (int round = 0; round < options.iterations; ++round) {
        const NearestCentre nearest(palette);
        eachPoint(points.size(), threads.get(), groups, [&](std::size_t i) { return nearest.of(points[i].at); });
        std::vector<std::array<double, 4>> sums(palette.size(), {0, 0, 0, 0});
        std::vector<double> worst(palette.size(), -1);  // the point of each group furthest from its centre
        std::vector<std::size_t> worstPoint(palette.size(), 0);
        for (std::size_t i = 0; i < points.size(); ++i) {
            const std::size_t g = groups[i];
            const WeightedPoint& p = points[i];
            for (std::size_t ch = 0; ch < 3; ++ch)
                sums[g][ch] += p.weight * p.at[ch];
            sums[g][3] += p.weight;
            const double e = p.weight * Grid::distance(p.at, palette[g]);
            if (e > worst[g]) {
                worst[g] = e;
                worstPoint[g] = i;
            }
        }
        std::vector<Colour> next;
        for (std::size_t g = 0; g < palette.size(); ++g)
            if (sums[g][3] > 0)
                next.push_back(grid.snap({sums[g][0] / sums[g][3], sums[g][1] / sums[g][3], sums[g][2] / sums[g][3]}));
        dropDuplicates(next);
        // Entries left without a group (or merged into another) go to the points that cost the most.
        if (next.size() < maxColours) {
            std::vector<std::size_t> byCost(palette.size());
            for (std::size_t g = 0; g < byCost.size(); ++g)
                byCost[g] = g;
            std::sort(byCost.begin(), byCost.end(), [&](std::size_t a, std::size_t b) { return worst[a] > worst[b]; });
            for (std::size_t g : byCost) {
                if (next.size() >= maxColours || worst[g] <= 0)
                    break;
                const Colour c = grid.snap(points[worstPoint[g]].at);
                if (std::find(next.begin(), next.end(), c) == next.end())
                    next.push_back(c);
            }
        }
        // Settled: the same entries give the same groups again.
        const bool settled = next == palette;
        palette = std::move(next);
        if (settled)
            break;
    }
    // Entries that no colour is nearest to are of no use.
    const NearestCentre nearest(palette);
    eachPoint(points.size(), threads.get(), groups, [&](std::size_t i) { return nearest.of(points[i].at); });
    std::vector<bool> used(palette.size(), false);
    for (const std::size_t g : groups)
        used[g] = true;
    std::vector<Colour> result;
    for (std::size_t g = 0; g < palette.size(); ++g)
        if (used[g])
            result.push_back(palette[g]);
    return result;
}

void bracketPalette(std::vector<Colour>& palette, const ColourHistogram& histogram, const QuantizeOptions& options)
{
    const auto room = static_cast<std::size_t>(std::max(options.maxColours, 0));
    if (options.bitsPerChannel != 4 || palette.empty() || palette.size() >= room)
        return;
    const Grid grid(options);
    const NearestCentre nearest(palette);
    std::unordered_map<std::uint32_t, double> weightOf;
    const auto keyOf = [](Colour c) { return (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue; };
    std::unordered_map<std::uint32_t, bool> inPalette;
    for (Colour c : palette)
        inPalette[keyOf(c)] = true;
    for (const auto& [key, count] : histogram.counts()) {
        const std::array<int, 3> v{int((key >> 16) & 255), int((key >> 8) & 255), int(key & 255)};
        const Colour e = palette[nearest.of({double(v[0]), double(v[1]), double(v[2])})];
        const std::array<int, 3> at{e.red, e.green, e.blue};
        std::array<int, 3> beyond = at;
        for (std::size_t ch = 0; ch < 3; ++ch)
            if (v[ch] != at[ch])
                beyond[ch] = std::clamp(at[ch] + (v[ch] > at[ch] ? Lattice::step : -Lattice::step), 0, 255);
        const Colour b{static_cast<std::uint8_t>(beyond[0]), static_cast<std::uint8_t>(beyond[1]),
                       static_cast<std::uint8_t>(beyond[2])};
        if (b == e || grid.isExcluded(b) || inPalette.count(keyOf(b)) != 0)
            continue;
        weightOf[keyOf(b)] += double(count) * Grid::distance({double(v[0]), double(v[1]), double(v[2])}, e);
    }
    std::vector<std::pair<double, std::uint32_t>> ranked;
    for (const auto& [key, weight] : weightOf)
        ranked.emplace_back(-weight, key);
    std::sort(ranked.begin(), ranked.end());
    for (const auto& [weight, key] : ranked) {
        if (palette.size() >= room)
            break;
        palette.push_back(Colour{static_cast<std::uint8_t>(key >> 16), static_cast<std::uint8_t>(key >> 8),
                                 static_cast<std::uint8_t>(key)});
    }
}

QuantizedPicture quantizePixels(std::span<const Colour> pixels, const QuantizeOptions& options)
{
    ColourHistogram histogram;
    histogram.add(pixels);
    QuantizedPicture result;
    result.palette = quantize(histogram, options);
    result.indices.resize(pixels.size());
    if (result.palette.empty())
        return result;
    const NearestCentre nearest(result.palette);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        result.indices[i] = static_cast<std::uint8_t>(
            nearest.of({double(pixels[i].red), double(pixels[i].green), double(pixels[i].blue)}));
    return result;
}

}  // namespace tarvin
