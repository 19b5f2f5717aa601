#pragma once

// A palette of at most N colours for the pixels of one or many pictures. The colours are counted into a
// histogram (merged into bins that keep their exact means once there are very many), given a first
// palette, and refined by weighted k-means.
//
// With 4 bits a channel every entry is one of the 4096 colours a palette entry stores (multiples of 17):
// the first palette starts from every stored colour that some colour is nearest to, and drops the entries
// whose loss costs least until N are left; each k-means step then moves an entry to the stored colour
// nearest to its group's mean, which is the best stored colour for that group. So the palette is optimised
// among the stored colours rather than rounded after the fact. With 8 bits the first palette comes from
// repeated best splits (each along the widest channel, where the split leaves the least squared error).

#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "document/colour.h"

namespace tarvin {

class ColourHistogram {
public:
    // Pixels whose transparent entry is nonzero are left out (transparent may be empty).
    void add(std::span<const Colour> colours, std::span<const std::uint8_t> transparent = {});
    void add(Colour colour, std::uint32_t weight = 1);

    std::size_t distinctColours() const { return counts_.size(); }
    // colour (0xRRGGBB) -> number of pixels
    const std::unordered_map<std::uint32_t, std::uint32_t>& counts() const { return counts_; }

private:
    std::unordered_map<std::uint32_t, std::uint32_t> counts_;
};

struct QuantizeOptions {
    int maxColours = 256;
    // 4: every entry is a multiple of 17 in each channel (12-bit palette entries); 8: any colour.
    int bitsPerChannel = 8;
    // Colours never given out (for instance the one that a palette entry stores as transparent).
    std::vector<Colour> excluded;
    // k-means rounds at most; they stop early once no colour changes group.
    int iterations = 16;
    // Threads that look for the colours' nearest entries (the palette is the same with any number).
    unsigned threads = 1;
};

// At most maxColours distinct colours, none excluded; fewer when the histogram has fewer. An empty
// histogram gives an empty palette.
std::vector<Colour> quantize(const ColourHistogram& histogram, const QuantizeOptions& options = {});

// With 4 bits a channel, the room left in a palette (up to options.maxColours) filled with the stored colours
// that bracket the histogram's colours, so that a dither has entries on both sides of a colour to mix: for
// each colour off its nearest entry, the stored colour one step beyond it in each channel where it lies off,
// weighted by the colour's pixels and squared distance from the entry, the heaviest first. Colours that fit
// the palette as they are get their neighbours this way; a full palette is left as it is.
void bracketPalette(std::vector<Colour>& palette, const ColourHistogram& histogram, const QuantizeOptions& options);

struct QuantizedPicture {
    std::vector<Colour> palette;
    std::vector<std::uint8_t> indices;  // one per pixel: the nearest entry
};
// One picture's pixels as a palette and indices, without dither (dither.h remaps with one).
QuantizedPicture quantizePixels(std::span<const Colour> pixels, const QuantizeOptions& options = {});

}  // namespace tarvin
