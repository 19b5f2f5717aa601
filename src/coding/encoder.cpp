#include "coding/encoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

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

// A buffer that every step overwrites before it reads it: not cleared when made. Each has room for a
// 16-byte piece read or stored past what it holds; that room is cleared, so that what is copied from
// it is known.
constexpr std::size_t slackBytes = 32;
template <typename T> using Scratch = std::unique_ptr<T[]>;
template <typename T> Scratch<T> scratch(std::size_t n)
{
    constexpr std::size_t slack = slackBytes / sizeof(T);
    Scratch<T> buffer = std::make_unique_for_overwrite<T[]>(n + slack);
    std::fill_n(buffer.get() + n, slack, T{});
    return buffer;
}

// What packCodes wrote to its scratch, as the frame's bytes.
std::vector<std::uint8_t> frameBytes(const std::uint8_t* from, const std::uint8_t* to)
{
    return std::vector<std::uint8_t>(from, to);
}

std::size_t outCapacity(std::size_t codeBytes, std::size_t n)
{
    return frameCapacity(codeBytes == 2 ? ColourMode::Colour16 : ColourMode::Colour8, n);
}

#if TARVIN_SIMD
// Copies n bytes (n may be 0) as 16-byte pieces, the last one reading and storing up to 15 bytes
// past n: only between scratch buffers.
void copyPieces(std::uint8_t* to, const std::uint8_t* from, std::size_t n)
{
    std::size_t k = 0;
    do {
        std::memcpy(to + k, from + k, 16);
        k += 16;
    } while (k < n);
}

// Literal runs of codes [from, to), which may be empty: one run without a loop or a branch on its
// length when it fits in one (then copied in pieces, into the scratch's room).
template <typename Code> std::uint8_t* putLiteral(std::uint8_t* at, const Code* codes, std::size_t from, std::size_t to)
{
    const std::size_t m = to - from;
    if (m > maxRun) [[unlikely]]
        return putLiteralRuns(at, codes, from, to);
    *at = static_cast<std::uint8_t>(256 - m);
    // x86 keeps a 16-bit code low byte first, as its unit is.
    copyPieces(at + 1, reinterpret_cast<const std::uint8_t*>(codes + from), sizeof(Code) * m);
    return at + (m == 0 ? 0 : 1 + sizeof(Code) * m);
}

template <typename Code> std::uint8_t* putRepeat(std::uint8_t* at, Code code, std::size_t count)
{
    if (count > maxRun) [[unlikely]]
        return putRepeatRuns(at, code, count);
    at[0] = static_cast<std::uint8_t>(count);
    std::memcpy(at + 1, &code, sizeof(Code));
    return at + 1 + sizeof(Code);
}

// The runs follow from where the bits of equal neighbours change alone: a stretch of set bits from a
// to b (bit b clear) is the span of codes a to b, and what lies between two spans is a literal
// stretch. With pairs (one-byte units), a stretch also takes the spans of two that come inside it, up
// to the next span of three or more; a span of two that starts where the one before ended is a repeat
// run. Each change is found by a count of bits in a word, so no step waits on the end of the run
// before it to know where to look.
template <typename Code, bool Pairs> std::vector<std::uint8_t> packCodes(const Code* codes, std::size_t n)
{
    if (n == 0)
        return {};
    const Scratch<std::uint8_t> out = scratch<std::uint8_t>(outCapacity(sizeof(Code), n));
    const std::size_t words = simd::equalNextWords(n);
    const Scratch<std::uint64_t> equal = scratch<std::uint64_t>(words);
    simd::equalNext(codes, n, equal.get());
    std::uint8_t* at = out.get();
    std::size_t spanStart = 0;
    std::size_t spanEnd = 0;  // of the last span written
    std::size_t literalStart = 0;
    bool literalOpen = false;  // with pairs: a stretch is taking spans of two along
    bool inSpan = false;
    std::uint64_t carry = 0;  // the last bit of the word before
    // The bit of code n - 1 and all after it are clear: every span ends inside the words.
    for (std::size_t w = 0; w < words; ++w) {
        std::uint64_t changes = equal[w] ^ (equal[w] << 1 | carry);
        carry = equal[w] >> 63;
        while (changes != 0) {
            const std::size_t k = 64 * w + static_cast<std::size_t>(std::countr_zero(changes));
            changes &= changes - 1;
            inSpan = !inSpan;
            if (inSpan) {
                spanStart = k;
                continue;
            }
            // The span of codes spanStart to k.
            if constexpr (Pairs) {
                const bool pair = k - spanStart == 1;
                if (literalOpen) {
                    if (pair)
                        continue;
                    at = putLiteral(at, codes, literalStart, spanStart);
                    literalOpen = false;
                } else if (spanStart > spanEnd) {
                    if (pair) {
                        literalOpen = true;
                        literalStart = spanEnd;
                        continue;
                    }
                    at = putLiteral(at, codes, spanEnd, spanStart);
                }
            } else {
                at = putLiteral(at, codes, spanEnd, spanStart);
            }
            at = putRepeat(at, codes[spanStart], k + 1 - spanStart);
            spanEnd = k + 1;
        }
    }
    at = putLiteralRuns(at, codes, literalOpen ? literalStart : spanEnd, n);
    return frameBytes(out.get(), at);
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
template <typename Code, bool Pairs> std::vector<std::uint8_t> packCodes(const Code* codes, std::size_t n)
{
    if (n == 0)
        return {};
    const Scratch<std::uint8_t> out = scratch<std::uint8_t>(outCapacity(sizeof(Code), n));
    std::uint8_t* at = out.get();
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
    return frameBytes(out.get(), at);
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
Scratch<std::uint8_t> codes8(const Picture& picture)
{
    const std::size_t n = pixelCount(picture);
    const std::uint8_t* words = picture.bits().data();
    Scratch<std::uint8_t> codes = scratch<std::uint8_t>(n);
    std::size_t i = 0;
#if TARVIN_SIMD
    i = simd::codes8(words, n, codes.get());
#endif
    for (; i < n; ++i)
        codes[i] = encodeColour8(unpackRgb32(wordAt(words, i)));
    return codes;
}

Scratch<std::uint16_t> codes16(const Picture& picture)
{
    const std::size_t n = pixelCount(picture);
    const std::uint8_t* words = picture.bits().data();
    Scratch<std::uint16_t> codes = scratch<std::uint16_t>(n);
    std::size_t i = 0;
#if TARVIN_SIMD
    i = simd::codes16(words, n, codes.get());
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
    return packCodes<std::uint8_t, true>(codes8(picture).get(), pixelCount(picture));
}

std::vector<std::uint8_t> encodeFrame16(const Picture& picture)
{
    if (picture.format() != PixelFormat::Rgb32)
        return encodeFrame16(asRgb32(picture));
    return packCodes<std::uint16_t, false>(codes16(picture).get(), pixelCount(picture));
}

std::vector<std::uint8_t> encodeFramePalette(const Picture& picture, std::vector<Colour>& palette,
                                             PaletteChange* change)
{
    if (picture.format() != PixelFormat::Rgb32)
        return encodeFramePalette(asRgb32(picture), palette, change);
    ColourIndex index(palette);
    const std::size_t n = pixelCount(picture);
    const Scratch<std::uint8_t> codes = scratch<std::uint8_t>(n);
    index.indexAll(picture.bits().data(), n, codes.get());
    if (change)
        *change = *change | index.change();
    return packCodes<std::uint8_t, true>(codes.get(), n);
}

std::vector<std::uint8_t> encodeUnits8(std::span<const std::uint8_t> units)
{
    // The packing reads past its codes' end: they go to a scratch first.
    const Scratch<std::uint8_t> codes = scratch<std::uint8_t>(units.size());
    std::copy(units.begin(), units.end(), codes.get());
    return packCodes<std::uint8_t, true>(codes.get(), units.size());
}

std::vector<std::uint8_t> encodeUnits16(std::span<const std::uint16_t> units)
{
    const Scratch<std::uint16_t> codes = scratch<std::uint16_t>(units.size());
    std::copy(units.begin(), units.end(), codes.get());
    return packCodes<std::uint16_t, false>(codes.get(), units.size());
}

std::vector<std::uint8_t> encodeFrame(const Picture& picture, ColourMode mode, std::vector<Colour>& palette,
                                      PaletteChange* change)
{
    switch (mode) {
    case ColourMode::Palette: return encodeFramePalette(picture, palette, change);
    case ColourMode::Colour16: return encodeFrame16(picture);
    case ColourMode::Colour8: break;
    }
    return encodeFrame8(picture);
}

}  // namespace tarvin
