// The colour reduction on any pixels. Input: width and height (1..16 each), the dither, the most colours
// (1..256), then four bytes a pixel (red, green, blue, and alpha: under 128 is transparent), repeated when
// short. Transparent pixels get the transparent code and opaque ones never do, in every coding; palettes
// keep their size, hold distinct colours and, at 4 bits, only stored colours.

#include <algorithm>
#include <set>
#include <vector>

#include "coding/colours.h"
#include "coding/dither.h"
#include "coding/quantize.h"
#include "fuzz_check.h"

using namespace tarvin;
using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t head = 4;
    if (size < head + 4)
        return 0;
    const int width = data[0] % 16 + 1;
    const int height = data[1] % 16 + 1;
    const auto dither = static_cast<Dither>(data[2] % 3);
    const int maxColours = data[3] + 1;
    const std::size_t n = static_cast<std::size_t>(width * height);
    const std::size_t given = (size - head) / 4;  // whole pixels in the input, at least one
    std::vector<Colour> colours(n);
    std::vector<std::uint8_t> transparent(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* p = data + head + 4 * (i % given);
        colours[i] = Colour{p[0], p[1], p[2]};
        transparent[i] = p[3] < 128 ? 1 : 0;
    }
    const PixelView view{width, height, colours, transparent};

    const std::vector<std::uint8_t> codes8 = reduceTo8(view, dither);
    const std::vector<std::uint16_t> codes16 = reduceTo16(view, dither);
    check(codes8.size() == n && codes16.size() == n, "one code a pixel");
    for (std::size_t i = 0; i < n; ++i) {
        const bool t = transparent[i] != 0;
        check((codes8[i] == transparencyCode8) == t, "8-bit transparency code exactly for transparent pixels");
        check(t || codes8[i] != 0x1C, "no opaque pure green in 8-bit");
        check((codes16[i] == transparencyCode16) == t, "16-bit transparency code exactly for transparent pixels");
        check(t || ((codes16[i] & markerBit16) != 0 && codes16[i] != 0x07E0), "16-bit opaque codes");
    }

    for (int bits : {4, 8}) {
        ColourHistogram histogram;
        histogram.add(colours, transparent);
        QuantizeOptions options;
        options.bitsPerChannel = bits;
        options.maxColours = maxColours;
        if (bits == 4)
            options.excluded = {transparencyColour};
        std::vector<Colour> palette = quantize(histogram, options);
        check(palette.size() <= static_cast<std::size_t>(maxColours), "palette within its size");
        check(palette.empty() == (histogram.distinctColours() == 0), "a palette for any opaque pixel");
        std::set<std::uint32_t> distinct;
        for (Colour c : palette) {
            distinct.insert((std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue);
            if (bits == 4)
                check(c.red % 17 == 0 && c.green % 17 == 0 && c.blue % 17 == 0 && c != transparencyColour,
                      "stored colours only");
        }
        check(distinct.size() == palette.size(), "distinct entries");
        if (palette.empty())
            continue;
        const int transparentIndex = static_cast<int>(palette.size());
        palette.push_back(transparencyColour);
        const std::vector<std::uint8_t> indices = reduceToPalette(view, palette, transparentIndex, dither);
        check(indices.size() == n, "one index a pixel");
        for (std::size_t i = 0; i < n; ++i) {
            check(indices[i] < palette.size(), "index within the palette");
            check((indices[i] == transparentIndex) == (transparent[i] != 0), "the transparent entry exactly");
        }
    }
    return 0;
}
