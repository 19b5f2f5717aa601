#include "coding/halftone_search.h"

#include <algorithm>
#include <cmath>

#include "document/parallel.h"

namespace tarvin {
namespace {

// Taps of a Gaussian along one axis of n pixels with the edge pixels repeated beyond it: w(q, p), the weight of
// pixel p in the value at q, kept as a band: entry q * (2 radius + 1) + (p - q + radius).
std::vector<float> edgeTaps(int n, int radius, double sigma)
{
    const auto width = static_cast<std::size_t>(2 * radius + 1);
    std::vector<double> g(width);
    double sum = 0;
    for (int k = -radius; k <= radius; ++k)
        sum += g[static_cast<std::size_t>(k + radius)] = std::exp(-k * k / (2 * sigma * sigma));
    std::vector<float> taps(static_cast<std::size_t>(n) * width, 0.0f);
    for (int q = 0; q < n; ++q)
        for (int k = -radius; k <= radius; ++k) {
            const int p = std::clamp(q + k, 0, n - 1);
            taps[static_cast<std::size_t>(q) * width + static_cast<std::size_t>(p - q + radius)] +=
                static_cast<float>(g[static_cast<std::size_t>(k + radius)] / sum);
        }
    return taps;
}

struct Axis {
    int n;
    int radius;
    std::vector<float> taps;
    float at(int q, int p) const
    {
        const int d = p - q;
        if (d < -radius || d > radius)
            return 0.0f;
        return taps[static_cast<std::size_t>(q) * static_cast<std::size_t>(2 * radius + 1)
                    + static_cast<std::size_t>(d + radius)];
    }
};

// Along one axis, how much pixels p and r weigh together in the blurred error: the sum over q of w(q, p) w(q, r).
Axis gram(const Axis& blur)
{
    Axis g{blur.n, 2 * blur.radius, {}};
    const auto width = static_cast<std::size_t>(2 * g.radius + 1);
    g.taps.assign(static_cast<std::size_t>(g.n) * width, 0.0f);
    for (int p = 0; p < g.n; ++p)
        for (int r = std::max(0, p - g.radius); r <= std::min(g.n - 1, p + g.radius); ++r) {
            double s = 0;
            for (int q = std::max(0, std::max(p, r) - blur.radius);
                 q <= std::min(g.n - 1, std::min(p, r) + blur.radius); ++q)
                s += double(blur.at(q, p)) * double(blur.at(q, r));
            g.taps[static_cast<std::size_t>(p) * width + static_cast<std::size_t>(r - p + g.radius)] =
                static_cast<float>(s);
        }
    return g;
}

using Channels = std::array<float, 3>;

// One channel of a plane blurred by taps along x, then y.
std::vector<float> blurred(const std::vector<float>& v, const Axis& x, const Axis& y)
{
    const auto w = static_cast<std::size_t>(x.n);
    std::vector<float> across(v.size(), 0.0f);
    std::vector<float> out(v.size(), 0.0f);
    const auto span = static_cast<std::size_t>(2 * x.radius + 1);
    // Away from the edges every pixel has the same taps, those of the middle.
    const int r = x.radius;
    const float* middle = &x.taps[static_cast<std::size_t>(x.n / 2) * span];
    const bool inside = x.n > 2 * r;
    for (int q = 0; q < x.n; ++q) {
        if (inside && q >= r && q < x.n - r)
            continue;
        const int p0 = std::max(0, q - r), p1 = std::min(x.n - 1, q + r);
        const float* taps = &x.taps[static_cast<std::size_t>(q) * span + static_cast<std::size_t>(p0 - q + r)];
        for (int row = 0; row < y.n; ++row) {
            const float* from = &v[static_cast<std::size_t>(row) * w + static_cast<std::size_t>(p0)];
            float sum = 0;
            for (std::size_t k = 0; k <= static_cast<std::size_t>(p1 - p0); ++k)
                sum += taps[k] * from[k];
            across[static_cast<std::size_t>(row) * w + static_cast<std::size_t>(q)] = sum;
        }
    }
    if (inside)
        for (int row = 0; row < y.n; ++row) {
            float* to = &across[static_cast<std::size_t>(row) * w + static_cast<std::size_t>(r)];
            const float* from = &v[static_cast<std::size_t>(row) * w];
            const auto count = static_cast<std::size_t>(x.n - 2 * r);
            for (std::size_t k = 0; k < span; ++k) {
                const float f = middle[k];
                for (std::size_t q = 0; q < count; ++q)
                    to[q] += f * from[q + k];
            }
        }
    for (int q = 0; q < y.n; ++q)
        for (int p = std::max(0, q - y.radius); p <= std::min(y.n - 1, q + y.radius); ++p) {
            const float f = y.at(q, p);
            const float* from = &across[static_cast<std::size_t>(p) * w];
            float* to = &out[static_cast<std::size_t>(q) * w];
            for (std::size_t col = 0; col < w; ++col)
                to[col] += f * from[col];
        }
    return out;
}

// The weights w(q, p) of pixel p in the values q = p - radius .. p + radius, 0 beyond the edge: entry
// p * (2 radius + 1) + (q - p + radius).
std::vector<float> columns(const Axis& a)
{
    const auto width = static_cast<std::size_t>(2 * a.radius + 1);
    std::vector<float> c(static_cast<std::size_t>(a.n) * width, 0.0f);
    for (int p = 0; p < a.n; ++p)
        for (int q = std::max(0, p - a.radius); q <= std::min(a.n - 1, p + a.radius); ++q)
            c[static_cast<std::size_t>(p) * width + static_cast<std::size_t>(q - p + a.radius)] = a.at(q, p);
    return c;
}

// The structural similarity of a window from its moments (means, variances and covariance of source and shown).
constexpr float c1 = (0.01f * 255) * (0.01f * 255);
constexpr float c2 = (0.03f * 255) * (0.03f * 255);
inline float similarity(float ma, float saa, float mb, float sbb, float sab)
{
    const float va = saa - ma * ma, vb = sbb - mb * mb, cov = sab - ma * mb;
    return ((2 * ma * mb + c1) * (2 * cov + c2)) / ((ma * ma + mb * mb + c1) * (va + vb + c2));
}

// One channel's windows of the structural similarity: the source's and shown picture's moments in each window.
struct Windows {
    std::vector<float> ma, saa, mb, sbb, sab, value;
};

}  // namespace

void refineHalftone(HalftoneField& field, int rounds)
{
    const int width = field.width;
    const int height = field.height;
    if (width <= 0 || height <= 0)
        return;
    const auto w = static_cast<std::size_t>(width);
    const auto n = w * static_cast<std::size_t>(height);
    bool open = false;
    for (std::size_t i = 0; i < n && !open; ++i)
        open = field.start[i + 1] - field.start[i] > 1;
    if (!open)
        return;
    const Axis bx{width, 3, edgeTaps(width, 3, 1.0)}, by{height, 3, edgeTaps(height, 3, 1.0)};
    const Axis gx = gram(bx), gy = gram(by);
    const Axis sx{width, 5, edgeTaps(width, 5, 1.5)}, sy{height, 5, edgeTaps(height, 5, 1.5)};
    const std::vector<float> sxColumns = columns(sx), syColumns = columns(sy);
    const auto index = [w](int x, int y) { return static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x); };

    std::array<std::vector<float>, 3> source, shown, error;
    for (std::size_t ch = 0; ch < 3; ++ch) {
        source[ch].resize(n);
        shown[ch].resize(n);
        error[ch].resize(n);
    }
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t ch = 0; ch < 3; ++ch) {
            source[ch][i] = field.source[i][ch];
            error[ch][i] = field.options[field.start[i] + field.chosen[i]][ch];
            shown[ch][i] = source[ch][i] + error[ch][i];
        }
    // slope = G e: for each pixel, the blurred error's slope with respect to its own colour (halved).
    std::array<std::vector<float>, 3> slope;
    std::array<Windows, 3> windows;
    // The similarity's weight against the blurred squared error: a share of the picture's blurred error per pixel
    // at the start (up to the cap), so that both count alike in a picture whose blurred error is small or large.
    std::array<double, 3> blurredSums{};
    // The channels' planes are made on threads of their own (a third of the time on a large picture).
    const auto prepare = [&](std::size_t ch) {
        slope[ch] = blurred(error[ch], gx, gy);
        // The summed squared blurred error is e . G e.
        for (std::size_t i = 0; i < n; ++i)
            blurredSums[ch] += double(error[ch][i]) * slope[ch][i];
        std::vector<float> aa(n), bb(n), ab(n);
        for (std::size_t i = 0; i < n; ++i) {
            aa[i] = source[ch][i] * source[ch][i];
            bb[i] = shown[ch][i] * shown[ch][i];
            ab[i] = source[ch][i] * shown[ch][i];
        }
        Windows& win = windows[ch];
        win.ma = blurred(source[ch], sx, sy);
        win.saa = blurred(aa, sx, sy);
        win.mb = blurred(shown[ch], sx, sy);
        win.sbb = blurred(bb, sx, sy);
        win.sab = blurred(ab, sx, sy);
        win.value.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            win.value[i] = similarity(win.ma[i], win.saa[i], win.mb[i], win.sbb[i], win.sab[i]);
    };
    if (n >= 4096) {
        shareOut(3, 3, [&](SharedItems& channels) {
            for (const std::size_t ch : channels)
                prepare(ch);
        });
    } else {
        for (std::size_t ch = 0; ch < 3; ++ch)
            prepare(ch);
    }
    const double blurredSum = blurredSums[0] + blurredSums[1] + blurredSums[2];
    const double perPixel = std::min(std::max(blurredSum, 1.0) / static_cast<double>(n), field.similarityCap);
    const float ssimWeight = static_cast<float>(field.similarityWeight * perPixel);
    const auto span = static_cast<std::size_t>(2 * sx.radius + 1);

    // The change of one channel's summed similarity when pixel (x, y) changes by d.
    const auto similarityGain = [&](int x, int y, std::size_t ch, float d) {
        const std::size_t i = index(x, y);
        const float a = source[ch][i], b = shown[ch][i];
        const Windows& win = windows[ch];
        const int x0 = std::max(0, x - sx.radius), x1 = std::min(width - 1, x + sx.radius);
        const float* wx = &sxColumns[static_cast<std::size_t>(x) * span + static_cast<std::size_t>(x0 - x + sx.radius)];
        float gain = 0;
        for (int qy = std::max(0, y - sy.radius); qy <= std::min(height - 1, y + sy.radius); ++qy) {
            const float fy =
                syColumns[static_cast<std::size_t>(y) * span + static_cast<std::size_t>(qy - y + sy.radius)];
            const std::size_t row = index(x0, qy);
            for (std::size_t k = 0; k <= static_cast<std::size_t>(x1 - x0); ++k) {
                const float f = fy * wx[k];
                const std::size_t q = row + k;
                gain += similarity(win.ma[q], win.saa[q], win.mb[q] + f * d, win.sbb[q] + f * d * (2 * b + d),
                                   win.sab[q] + f * a * d)
                        - win.value[q];
            }
        }
        return gain;
    };

    std::vector<std::uint8_t> dirty(n, 1), nextDirty(n, 0);
    // Each channel's costs of the few changes the options ask for, found once each.
    std::array<std::array<std::pair<float, float>, 8>, 3> known{};
    std::array<std::size_t, 3> knownCount{};
    for (int round = 0; round < rounds; ++round) {
        bool changed = false;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::size_t i = index(x, y);
                const std::uint32_t first = field.start[i];
                const std::uint32_t count = field.start[i + 1] - first;
                if (count < 2 || dirty[i] == 0)
                    continue;
                const float blurSelf = gx.at(x, x) * gy.at(y, y);
                knownCount = {0, 0, 0};
                const auto costOf = [&](std::size_t ch, float d) {
                    for (std::size_t k = 0; k < knownCount[ch]; ++k)
                        if (known[ch][k].first == d)
                            return known[ch][k].second;
                    float cost = d * (2 * slope[ch][i] + d * blurSelf);
                    if (ssimWeight > 0)
                        cost -= ssimWeight * similarityGain(x, y, ch, d);
                    if (knownCount[ch] < known[ch].size())
                        known[ch][knownCount[ch]++] = {d, cost};
                    return cost;
                };
                float best = -1e-3f;
                std::uint32_t bestOption = count;
                for (std::uint32_t k = 0; k < count; ++k) {
                    if (k == field.chosen[i])
                        continue;
                    const Channels& then = field.options[first + k];
                    float cost = 0;
                    for (std::size_t ch = 0; ch < 3; ++ch) {
                        const float d = then[ch] - error[ch][i];
                        if (d != 0)
                            cost += costOf(ch, d);
                    }
                    if (cost < best) {
                        best = cost;
                        bestOption = k;
                    }
                }
                if (bestOption == count)
                    continue;
                changed = true;
                field.chosen[i] = static_cast<std::uint8_t>(bestOption);
                for (std::size_t ch = 0; ch < 3; ++ch) {
                    const float d = field.options[first + bestOption][ch] - error[ch][i];
                    if (d == 0)
                        continue;
                    const float a = source[ch][i], b = shown[ch][i];
                    error[ch][i] += d;
                    shown[ch][i] = a + error[ch][i];
                    for (int ry = std::max(0, y - gy.radius); ry <= std::min(height - 1, y + gy.radius); ++ry)
                        for (int rx = std::max(0, x - gx.radius); rx <= std::min(width - 1, x + gx.radius); ++rx)
                            slope[ch][index(rx, ry)] += gy.at(y, ry) * gx.at(x, rx) * d;
                    Windows& win = windows[ch];
                    for (int qy = std::max(0, y - sy.radius); qy <= std::min(height - 1, y + sy.radius); ++qy)
                        for (int qx = std::max(0, x - sx.radius); qx <= std::min(width - 1, x + sx.radius); ++qx) {
                            const float f = sy.at(qy, y) * sx.at(qx, x);
                            const std::size_t q = index(qx, qy);
                            win.mb[q] += f * d;
                            win.sbb[q] += f * d * (2 * b + d);
                            win.sab[q] += f * a * d;
                            win.value[q] = similarity(win.ma[q], win.saa[q], win.mb[q], win.sbb[q], win.sab[q]);
                        }
                }
                // The pixels whose costs this change moved look again in the next round.
                const int reach = std::max(gx.radius, sx.radius);
                for (int ry = std::max(0, y - reach); ry <= std::min(height - 1, y + reach); ++ry)
                    for (int rx = std::max(0, x - reach); rx <= std::min(width - 1, x + reach); ++rx)
                        nextDirty[index(rx, ry)] = 1;
            }
        if (!changed)
            break;
        std::swap(dirty, nextDirty);
        std::fill(nextDirty.begin(), nextDirty.end(), 0);
    }
}

}  // namespace tarvin
