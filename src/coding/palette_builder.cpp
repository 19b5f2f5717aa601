#include "coding/palette_builder.h"

#include <algorithm>
#include <cstring>
#include <string>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "coding/picture.h"

namespace tarvin {

namespace {

// A colour that the search did not find: appended, the listener told the new count (not for the
// first colour), or, with a full palette, index 0 and the overflow text.
std::uint8_t addMissingColour(std::vector<Colour>& palette, Colour colour, DocumentListener& listener)
{
    if (palette.empty()) {
        palette.push_back(colour);
        return 0;
    }
    if (palette.size() >= 256) {
        listener.coloursText(std::to_string(palette.size()) + "[cutted!]");
        return 0;
    }
    palette.push_back(colour);
    listener.coloursText(std::to_string(palette.size()));
    return static_cast<std::uint8_t>(palette.size() - 1);
}

}  // namespace

std::uint8_t findOrAddColour(std::vector<Colour>& palette, Colour colour, DocumentListener& listener)
{
    // An index is a byte: a longer palette (only a file brings one) is searched in its first 256.
    const auto searched = palette.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(palette.size(), 256));
    const auto found = std::find(palette.begin(), searched, colour);
    if (found != searched)
        return static_cast<std::uint8_t>(found - palette.begin());
    return addMissingColour(palette, colour, listener);
}

ColourIndex::ColourIndex(std::vector<Colour>& palette, DocumentListener& listener)
    : palette_(palette), listener_(listener), free_(freeColour())
{
    entries_.fill(free_);
    // The first of equal entries wins, as in the search from index 0; only the first 256 are reached.
    const std::size_t searched = std::min<std::size_t>(palette.size(), 256);
    for (std::size_t i = 0; i < searched; ++i)
        insert(packRgb32(palette[i]) & colourBits, static_cast<std::uint8_t>(i));
}

std::uint32_t ColourIndex::freeColour() const
{
    const std::size_t searched = std::min<std::size_t>(palette_.size(), 256);
    auto inPalette = [&](std::uint32_t colour) {
        for (std::size_t i = 0; i < searched; ++i)
            if ((packRgb32(palette_[i]) & colourBits) == colour)
                return true;
        return false;
    };
    // At most 256 colours are taken, so one of the first 257 candidates is free.
    std::uint32_t candidate = 0x00A5A5A5;
    while (inPalette(candidate))
        candidate = (candidate + 1) & colourBits;
    return candidate;
}

void ColourIndex::insert(std::uint32_t colour, std::uint8_t index)
{
    std::size_t slot = slotOf(colour);
    for (; entries_[slot] != free_; ++slot) {
        if ((entries_[slot] & colourBits) == colour)
            return;
    }
    entries_[slot] = colour | (std::uint32_t{index} << 24);
}

std::uint8_t ColourIndex::add(std::uint32_t word)
{
    const std::uint32_t colour = word & colourBits;
    const std::size_t before = palette_.size();
    const std::uint8_t index = addMissingColour(palette_, unpackRgb32(colour), listener_);
    if (palette_.size() == before)
        return index;  // the palette is full
    if (colour == free_) {
        // It marked the free slots: another colour does from now on.
        const std::uint32_t old = free_;
        free_ = freeColour();
        for (std::uint32_t& entry : entries_)
            if (entry == old)
                entry = free_;
    }
    insert(colour, index);
    return index;
}

std::size_t ColourIndex::findEach(const std::uint8_t* words, std::size_t from, std::size_t count,
                                  std::uint8_t* out) const
{
    for (std::size_t i = from; i < count; ++i) {
        std::uint32_t word;
        std::memcpy(&word, words + 4 * i, 4);
        const int found = find(word);
        if (found < 0)
            return i;
        out[i] = static_cast<std::uint8_t>(found);
    }
    return count;
}

std::size_t ColourIndex::findAll(const std::uint8_t* words, std::size_t count, std::uint8_t* out) const
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        return findAllAvx2(words, count, out);
#endif
    return findEach(words, 0, count, out);
}

#if defined(__x86_64__) || defined(__i386__)
// Eight pixels at a time: their slots hashed together, and their entries gathered from the first
// slot and the one after it, where nearly every colour sits. A block with a colour elsewhere or not
// there at all goes pixel by pixel.
[[gnu::target("avx2")]] std::size_t ColourIndex::findAllAvx2(const std::uint8_t* words, std::size_t count,
                                                             std::uint8_t* out) const
{
    const __m256i colourMask = _mm256_set1_epi32(static_cast<int>(colourBits));
    const __m256i golden = _mm256_set1_epi32(static_cast<int>(0x9E3779B1u));
    static_assert(slots == 4096);
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i freeColour = _mm256_set1_epi32(static_cast<int>(free_));
    // The top byte of each entry (its index), four to a 128-bit half.
    const __m256i indexBytes = _mm256_setr_epi8(3, 7, 11, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 3, 7, 11,
                                                15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const auto* entries = reinterpret_cast<const int*>(entries_.data());
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i colour =
            _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(words + 4 * i)), colourMask);
        // Eight more of the last pixel's colour (a run, or plain ground): its index again, no lookup.
        if (i > 0) {
            std::uint32_t last;
            std::memcpy(&last, words + 4 * (i - 1), 4);
            const __m256i same = _mm256_cmpeq_epi32(colour, _mm256_set1_epi32(static_cast<int>(last & colourBits)));
            if (_mm256_movemask_epi8(same) == -1) {
                std::memset(out + i, out[i - 1], 8);
                continue;
            }
        }
        // slotOf, eight at a time.
        const __m256i slot =
            _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_xor_si256(colour, _mm256_srli_epi32(colour, 13)), golden), 20);
        __m256i entry = _mm256_i32gather_epi32(entries, slot, 4);
        // The free colour matches free slots: never a hit.
        const __m256i lookedFor = _mm256_andnot_si256(_mm256_cmpeq_epi32(colour, freeColour), _mm256_set1_epi32(-1));
        __m256i hit = _mm256_and_si256(_mm256_cmpeq_epi32(_mm256_and_si256(entry, colourMask), colour), lookedFor);
        if (_mm256_movemask_epi8(hit) != -1) {
            const __m256i second = _mm256_i32gather_epi32(entries, _mm256_add_epi32(slot, one), 4);
            const __m256i hitSecond =
                _mm256_and_si256(_mm256_cmpeq_epi32(_mm256_and_si256(second, colourMask), colour), lookedFor);
            if (_mm256_movemask_epi8(_mm256_or_si256(hit, hitSecond)) != -1) {
                if (const std::size_t found = findEach(words, i, i + 8, out); found < i + 8)
                    return found;
                continue;
            }
            entry = _mm256_blendv_epi8(second, entry, hit);
        }
        const __m256i picked = _mm256_shuffle_epi8(entry, indexBytes);
        const auto low = static_cast<std::uint32_t>(_mm256_extract_epi32(picked, 0));
        const auto high = static_cast<std::uint32_t>(_mm256_extract_epi32(picked, 4));
        std::memcpy(out + i, &low, 4);
        std::memcpy(out + i + 4, &high, 4);
    }
    return findEach(words, i, count, out);
}
#endif

}  // namespace tarvin
