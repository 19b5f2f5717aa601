#include "coding/encoder.h"

#include "coding/colours.h"
#include "coding/palette_builder.h"

namespace tarvin {
namespace {

constexpr int maxRun = 127;

struct Span {
    std::uint32_t code;
    std::int32_t count;
};

// Pass one: the picture's codes in scan order, as spans of equal codes.
template <typename CodeOf>
std::vector<Span> scanSpans(const Picture& picture, CodeOf codeOf)
{
    std::vector<Span> spans;
    const int width = picture.width();
    const int height = picture.height();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t code = codeOf(picture.pixel(x, y));
            if (!spans.empty() && spans.back().code == code)
                ++spans.back().count;
            else
                spans.push_back(Span{code, 1});
        }
    }
    return spans;
}

// Pass two: the spans as repeat and literal runs.
template <std::size_t UnitBytes>
std::vector<std::uint8_t> packSpans(const std::vector<Span>& spans, std::size_t pixels)
{
    std::vector<std::uint8_t> out;
    out.reserve(frameCapacity(UnitBytes == 2 ? ColourMode::Colour16 : ColourMode::Colour8, pixels));
    auto putUnit = [&out](std::uint32_t code) {
        out.push_back(static_cast<std::uint8_t>(code));
        if constexpr (UnitBytes == 2)
            out.push_back(static_cast<std::uint8_t>(code >> 8));
    };
    // Spans after the first of a stretch that join it.
    auto joinsStretch = [](std::int32_t count) { return count == 1 || (UnitBytes == 1 && count == 2); };

    std::size_t k = 0;
    while (k < spans.size()) {
        const Span& span = spans[k];
        if (span.count != 1) {
            for (std::int32_t left = span.count; left > 0; left -= maxRun) {
                out.push_back(static_cast<std::uint8_t>(left < maxRun ? left : maxRun));
                putUnit(span.code);
            }
            ++k;
            continue;
        }
        std::size_t control = 0;  // position of the open literal run's control byte
        int units = 0;
        auto literal = [&](std::uint32_t code) {
            if (units == 0 || units == maxRun) {
                if (units == maxRun)
                    out[control] = static_cast<std::uint8_t>(256 - units);
                control = out.size();
                out.push_back(0);
                units = 0;
            }
            putUnit(code);
            ++units;
        };
        literal(span.code);
        for (++k; k < spans.size() && joinsStretch(spans[k].count); ++k)
            for (std::int32_t i = 0; i < spans[k].count; ++i)
                literal(spans[k].code);
        out[control] = static_cast<std::uint8_t>(256 - units);
    }
    return out;
}

std::size_t pixelCount(const Picture& picture)
{
    return picture.isNull() ? 0 : static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(picture.height());
}

}  // namespace

std::size_t frameCapacity(ColourMode mode, std::size_t pixels)
{
    const std::size_t runs = (pixels + maxRun - 1) / maxRun;
    return (mode == ColourMode::Colour16 ? 2 * pixels : pixels) + runs;
}

std::vector<std::uint8_t> encodeFrame8(const Picture& picture)
{
    return packSpans<1>(scanSpans(picture, [](Colour c) { return std::uint32_t{encodeColour8(c)}; }), pixelCount(picture));
}

std::vector<std::uint8_t> encodeFrame16(const Picture& picture)
{
    return packSpans<2>(scanSpans(picture, [](Colour c) { return std::uint32_t{encodeColour16(c)}; }), pixelCount(picture));
}

std::vector<std::uint8_t> encodeFramePalette(const Picture& picture, std::vector<Colour>& palette,
                                             DocumentListener& listener)
{
    return packSpans<1>(
        scanSpans(picture, [&](Colour c) { return std::uint32_t{findOrAddColour(palette, c, listener)}; }),
        pixelCount(picture));
}

std::vector<std::uint8_t> encodeFrame(const Picture& picture, Animation& doc, DocumentListener& listener)
{
    switch (doc.colourMode()) {
    case ColourMode::Palette: return encodeFramePalette(picture, doc.palette, listener);
    case ColourMode::Colour16: return encodeFrame16(picture);
    case ColourMode::Colour8: break;
    }
    return encodeFrame8(picture);
}

}  // namespace tarvin
