#include "coding/encoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "coding/colours.h"
#include "coding/palette_builder.h"
#if TARVIN_SIMD
#include "coding/simd/encode_kernels.h"
#endif

namespace tarvin {
namespace {

// The longest run written, in pixels: repeat runs 0x01..0x7F, literal runs 0xFF (1) .. 0x81 (127).
constexpr std::size_t maxRun = 127;

std::size_t pixelCount(const Picture& picture)
{
    return picture.isNull() ? 0
                            : static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(picture.height());
}

// Pixel i of an Rgb32 picture, whose rows have no padding: the pixels are one run of words.
std::uint32_t wordAt(const std::uint8_t* words, std::size_t i)
{
    std::uint32_t word;
    std::memcpy(&word, words + 4 * i, 4);
    return word;
}

// A code as its unit: one byte, or two bytes low first.
template <typename Code> std::uint8_t* putUnit(std::uint8_t* at, Code code)
{
    *at++ = static_cast<std::uint8_t>(code);
    if constexpr (sizeof(Code) == 2)
        *at++ = static_cast<std::uint8_t>(code >> 8);
    return at;
}

template <typename Code> std::uint8_t* putUnits(std::uint8_t* at, const Code* codes, std::size_t count)
{
#if TARVIN_SIMD
    // x86 keeps a 16-bit code low byte first, as its unit is.
    simd::copyShort(at, reinterpret_cast<const std::uint8_t*>(codes), count * sizeof(Code));
    return at + count * sizeof(Code);
#else
    for (std::size_t k = 0; k < count; ++k)
        at = putUnit(at, codes[k]);
    return at;
#endif
}

// Codes [i, stop) as literal runs of at most 127 units.
template <typename Code>
std::uint8_t* putLiteralRuns(std::uint8_t* at, const Code* codes, std::size_t i, std::size_t stop)
{
    while (i < stop) {
        const std::size_t m = std::min(stop - i, maxRun);
        *at++ = static_cast<std::uint8_t>(256 - m);
        at = putUnits(at, codes + i, m);
        i += m;
    }
    return at;
}

// count pixels of code as repeat runs of at most 127.
template <typename Code> std::uint8_t* putRepeatRuns(std::uint8_t* at, Code code, std::size_t count)
{
    for (std::size_t left = count; left > 0; left -= std::min(left, maxRun)) {
        *at++ = static_cast<std::uint8_t>(std::min(left, maxRun));
        at = putUnit(at, code);
    }
    return at;
}

#if TARVIN_SIMD
// 64 bits from bit at on.
std::uint64_t bitsAt(const std::vector<std::uint64_t>& bits, std::size_t at)
{
    const std::size_t word = at / 64;
    const unsigned shift = at % 64;
    const std::uint64_t low = bits[word] >> shift;
    return shift == 0 ? low : low | bits[word + 1] << (64 - shift);
}

// The runs of packCodes, found by bits: where each code equals the next, and where a literal
// stretch stops (the next span that does not join it). A span's end and a stretch's end are then one
// count of bits each, whatever their lengths, instead of a loop over the codes.
template <typename Code, bool Pairs> std::vector<std::uint8_t> packCodes(const std::vector<Code>& codeList)
{
    const std::size_t n = codeList.size();
    if (n == 0)
        return {};
    std::vector<std::uint8_t> out(frameCapacity(sizeof(Code) == 2 ? ColourMode::Colour16 : ColourMode::Colour8, n));
    const Code* codes = codeList.data();
    const std::vector<std::uint64_t> equal = simd::equalNext(codes, n);
    std::vector<std::uint64_t> stops = equal;
    if constexpr (Pairs) {
        // Three equal codes in a row: this code equals the next, and that one the one after it.
        for (std::size_t w = 0; w + 1 < stops.size(); ++w)
            stops[w] = equal[w] & (equal[w] >> 1 | equal[w + 1] << 63);
    }
    std::uint8_t* at = out.data();
    std::size_t i = 0;
    while (i < n) {
        std::size_t end = i + 1;
        for (;;) {
            const int same = std::countr_zero(~bitsAt(equal, end - 1));
            end += static_cast<std::size_t>(same);
            if (same < 64)
                break;
        }
        if (end - i == 1) {
            std::size_t stop = i + 1;
            for (;;) {
                if (stop >= n) {
                    stop = n;
                    break;
                }
                const std::uint64_t ahead = bitsAt(stops, stop);
                if (ahead != 0) {
                    stop += static_cast<std::size_t>(std::countr_zero(ahead));
                    break;
                }
                stop += 64;
            }
            at = putLiteralRuns(at, codes, i, stop);
            i = stop;
            continue;
        }
        at = putRepeatRuns(at, codes[i], end - i);
        i = end;
    }
    out.resize(static_cast<std::size_t>(at - out.data()));
    return out;
}
#else
// The end of the span that begins at i: the first index after it with another code, or n.
template <typename Code> std::size_t spanEnd(const Code* codes, std::size_t i, std::size_t n)
{
    std::size_t j = i + 1;
    while (j < n && codes[j] == codes[i])
        ++j;
    return j;
}

// The end of the literal stretch that begins with a span of count 1 at i: the start of the first
// later span that does not join it, or n. With pairs (one-byte units) that is a span of 3 or more,
// which starts at the first three equal codes in a row; else a span of 2 or more, at the first two.
template <typename Code, bool Pairs> std::size_t stretchEnd(const Code* codes, std::size_t i, std::size_t n)
{
    constexpr std::size_t ahead = Pairs ? 2 : 1;
    std::size_t k = i + 1;
    for (; k + ahead < n; ++k) {
        if (codes[k] == codes[k + 1] && (!Pairs || codes[k + 1] == codes[k + 2]))
            return k;
    }
    return n;
}

// The codes, in scan order, as runs. With pairs, a literal stretch also takes the spans of count 2
// that follow it; the units of a stretch are its codes as they stand.
template <typename Code, bool Pairs> std::vector<std::uint8_t> packCodes(const std::vector<Code>& codeList)
{
    const std::size_t n = codeList.size();
    if (n == 0)
        return {};
    std::vector<std::uint8_t> out(frameCapacity(sizeof(Code) == 2 ? ColourMode::Colour16 : ColourMode::Colour8, n));
    const Code* codes = codeList.data();
    std::uint8_t* at = out.data();
    std::size_t i = 0;
    while (i < n) {
        const std::size_t end = spanEnd(codes, i, n);
        if (end - i == 1) {
            // A literal stretch, in literal runs of at most 127 units.
            const std::size_t stop = stretchEnd<Code, Pairs>(codes, i, n);
            at = putLiteralRuns(at, codes, i, stop);
            i = stop;
            continue;
        }
        // A span of 2 or more, in repeat runs of at most 127 pixels.
        at = putRepeatRuns(at, codes[i], end - i);
        i = end;
    }
    out.resize(static_cast<std::size_t>(at - out.data()));
    return out;
}

#endif

// Indexed pictures are coded by the colours of their entries, as Rgb32.
Picture asRgb32(const Picture& picture)
{
    Picture words(picture.width(), picture.height(), PixelFormat::Rgb32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            words.setPixel(x, y, picture.pixel(x, y));
    return words;
}

// The 8-bit codes of an Rgb32 picture's pixels, in scan order.
std::vector<std::uint8_t> codes8(const Picture& picture)
{
    const std::size_t n = pixelCount(picture);
    const std::uint8_t* words = picture.bits().data();
    std::vector<std::uint8_t> codes(n);
    std::size_t i = 0;
#if TARVIN_SIMD
    i = simd::codes8(words, n, codes.data());
#endif
    for (; i < n; ++i)
        codes[i] = encodeColour8(unpackRgb32(wordAt(words, i)));
    return codes;
}

std::vector<std::uint16_t> codes16(const Picture& picture)
{
    const std::size_t n = pixelCount(picture);
    const std::uint8_t* words = picture.bits().data();
    std::vector<std::uint16_t> codes(n);
    std::size_t i = 0;
#if TARVIN_SIMD
    i = simd::codes16(words, n, codes.data());
#endif
    for (; i < n; ++i)
        codes[i] = encodeColour16(unpackRgb32(wordAt(words, i)));
    return codes;
}

}  // namespace

std::size_t frameCapacity(ColourMode mode, std::size_t pixels)
{
    const std::size_t runs = (pixels + maxRun - 1) / maxRun;
    return (mode == ColourMode::Colour16 ? 2 * pixels : pixels) + runs;
}

std::vector<std::uint8_t> encodeFrame8(const Picture& picture)
{
    if (picture.format() != PixelFormat::Rgb32)
        return encodeFrame8(asRgb32(picture));
    return packCodes<std::uint8_t, true>(codes8(picture));
}

std::vector<std::uint8_t> encodeFrame16(const Picture& picture)
{
    if (picture.format() != PixelFormat::Rgb32)
        return encodeFrame16(asRgb32(picture));
    return packCodes<std::uint16_t, false>(codes16(picture));
}

std::vector<std::uint8_t> encodeFramePalette(const Picture& picture, std::vector<Colour>& palette,
                                             DocumentListener& listener)
{
    if (picture.format() != PixelFormat::Rgb32)
        return encodeFramePalette(asRgb32(picture), palette, listener);
    ColourIndex index(palette, listener);
    const std::size_t n = pixelCount(picture);
    const std::uint8_t* words = picture.bits().data();
    std::vector<std::uint8_t> codes(n);
    // Every pixel is looked up, many at a time; only a colour that is not there yet stops that, to be
    // added (or refused) in scan order. New colours come in bunches (the first pixels of a picture):
    // after one, pixels go one at a time until eight in a row were there.
    std::size_t i = 0;
    while (i < n) {
        i += index.findAll(words + 4 * i, n - i, codes.data() + i);
        for (std::size_t known = 0; i < n && known < 8; ++i) {
            const int found = index.find(wordAt(words, i));
            known = found >= 0 ? known + 1 : 0;
            codes[i] = found >= 0 ? static_cast<std::uint8_t>(found) : index.add(wordAt(words, i));
        }
    }
    return packCodes<std::uint8_t, true>(codes);
}

std::vector<std::uint8_t> encodeFrame(const Picture& picture, ColourMode mode, std::vector<Colour>& palette,
                                      DocumentListener& listener)
{
    switch (mode) {
    case ColourMode::Palette: return encodeFramePalette(picture, palette, listener);
    case ColourMode::Colour16: return encodeFrame16(picture);
    case ColourMode::Colour8: break;
    }
    return encodeFrame8(picture);
}

}  // namespace tarvin
