// The decoder's bulk loops, included twice by decode_kernels.cpp: once as they are and once with AVX2
// for the whole body, each time in its own namespace that says which (wide). No include guard.
//
// Each run is one piece or a loop of pieces, whatever its length: the only branch that depends on the
// content is literal against repeat.

// The runs of the code's last bytes, from p on, copied with readRoom zero bytes after them: each run
// whose units all are in the code, while it and storeRoom pixels more fit into the picture.
template <std::size_t unitBytes, std::size_t readRoom, std::size_t storeRoom, typename Run>
inline void decodeTail(std::span<const std::uint8_t> code, std::size_t& p, std::size_t& n, std::size_t pixels,
                       const Run& run)
{
    constexpr std::size_t longestTail = 1 + longestRun * unitBytes + readRoom;  // what the loop before left
    const std::size_t left = code.size() - p;
    if (left == 0 || left > longestTail)  // an empty code may have no bytes to copy from at all
        return;
    alignas(32) std::uint8_t tail[longestTail + readRoom] = {};
    std::memcpy(tail, code.data() + p, left);
    const std::uint8_t* at = tail;
    const std::uint8_t* const end = tail + left;
    while (at < end) {
        const unsigned c = *at;
        const std::size_t count = c >= literalRun ? 256 - c : c;
        const std::size_t bytes = 1 + (c >= literalRun ? count : 1) * unitBytes;
        if (bytes > static_cast<std::size_t>(end - at) || n + count + storeRoom > pixels)
            break;
        run(at, n);
    }
    p += static_cast<std::size_t>(at - tail);
}

template <bool nearIdentity>
BulkDecoded decodeBulkBytes(std::span<const std::uint8_t> code, const std::array<std::uint8_t, 256>& map,
                            const NearIdentity& near, std::uint8_t* out, std::size_t pixels)
{
    using Vectors = std::conditional_t<wide && nearIdentity, NearVectors32, NearVectors>;
    const NearVectors k16(near);
    [[maybe_unused]] const Vectors k(k16);
    // The run at at, stored in pieces that may read and store up to a piece past it. The code is walked
    // by a pointer: a load from a register alone comes a cycle sooner, and each literal run waits on one.
    auto run = [&](const std::uint8_t*& at, std::size_t& n) {
        const unsigned c = *at;
        if (c >= literalRun) {
            const std::size_t count = 256 - c;
            const std::uint8_t* from = at + 1;
            if constexpr (nearIdentity) {
                std::size_t i = 0;
                do {
                    if constexpr (wide) {
                        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i));
                        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + n + i), mapNearIdentity32(v, k));
                    } else {
                        store16(out + n + i, mapNearIdentity16(load16(from + i), k16));
                        store16(out + n + i + 16, mapNearIdentity16(load16(from + i + 16), k16));
                    }
                    i += pieceBytes;
                } while (i < count);
            } else {
                for (std::size_t i = 0; i < count; ++i)
                    out[n + i] = map[from[i]];
            }
            at += 1 + count;
            n += count;
        } else {
            const auto entry = static_cast<char>(map[at[1]]);
            std::size_t i = 0;
            if constexpr (wide) {
                const __m256i value = _mm256_set1_epi8(entry);
                do {
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + n + i), value);
                    i += pieceBytes;
                } while (i < c);
            } else {
                const __m128i value = _mm_set1_epi8(entry);
                do {
                    store16(out + n + i, value);
                    store16(out + n + i + 16, value);
                    i += pieceBytes;
                } while (i < c);
            }
            at += 2;
            n += c;
        }
    };
    const std::uint8_t* at = code.data();
    const std::uint8_t* const end = code.data() + code.size();
    auto room = [&] { return static_cast<std::size_t>(end - at); };
    std::size_t n = 0;
    // Eight runs to one look at the room left, while the longest eight would fit.
    while (room() >= batch * (1 + longestRun) + pieceBytes && n + batch * longestRun + pieceBytes <= pixels)
        for (std::size_t r = 0; r < batch; ++r)
            run(at, n);
    while (room() >= 1 + longestRun + pieceBytes && n + longestRun + pieceBytes <= pixels)
        run(at, n);
    std::size_t p = static_cast<std::size_t>(at - code.data());
    decodeTail<1, pieceBytes, pieceBytes>(code, p, n, pixels, run);
    // Every run's pieces end within a piece of its start or of its end, so within one of n.
    return {p, n, std::min(n + pieceBytes, pixels)};
}

// 16-bit codes: a literal run of up to 8 codes (16 with AVX2) is one piece, a longer one the exact
// vector loop; a repeat run is stored eight words at a time, its word decoded in a vector.
inline BulkDecoded decodeBulkColours16(std::span<const std::uint8_t> code, std::uint32_t* out, std::size_t pixels)
{
    constexpr std::size_t piece = pieceBytes / 4;  // words
    constexpr std::size_t shortLiteral = wide ? 16 : 8;
    const Decode16Constants k;
    // The run at units[p]: a short literal reads 2 * shortLiteral bytes from its first unit.
    auto run = [&](const std::uint8_t* units, std::size_t& p, std::size_t& n) {
        const unsigned c = units[p];
        if (c >= literalRun) {
            const std::size_t count = 256 - c;
            const std::uint8_t* from = units + p + 1;
            if constexpr (wide) {
                decodeColours16Avx2(from, out + n, std::max(count, shortLiteral));
            } else if (count > shortLiteral) {
                decodeColours16Sse2(from, out + n, count);
            } else {
                decodeColours8Sse2(from, out + n, k);
            }
            p += 1 + 2 * count;
            n += count;
        } else {
            const __m128i value = decodeRepeated16(units + p + 1, k);
            std::size_t i = 0;
            if constexpr (wide) {
                const __m256i value32 = _mm256_broadcastsi128_si256(value);
                do {
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + n + i), value32);
                    i += piece;
                } while (i < c);
            } else {
                do {
                    store16(out + n + i, value);
                    store16(out + n + i + 4, value);
                    i += piece;
                } while (i < c);
            }
            p += 3;
            n += c;
        }
    };
    // Walked by index, unlike the one-byte units: here that makes the faster loop.
    std::size_t p = 0;
    std::size_t n = 0;
    while (p + 1 + 2 * longestRun + 2 * shortLiteral <= code.size() && n + longestRun + shortLiteral <= pixels)
        run(code.data(), p, n);
    auto runAt = [&](const std::uint8_t*& at, std::size_t& pixel) {
        std::size_t q = 0;
        run(at, q, pixel);
        at += q;
    };
    decodeTail<2, 2 * shortLiteral, shortLiteral>(code, p, n, pixels, runAt);
    // A repeat run's pieces end within a piece of its end, a short literal's within shortLiteral of its
    // start.
    return {p, n, std::min(n + shortLiteral, pixels)};
}
