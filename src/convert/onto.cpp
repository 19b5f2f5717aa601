#include "convert/onto.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <unordered_set>

#include "coding/colours.h"
#include "coding/encoder.h"
#include "coding/quantize.h"
#include "convert/convert.h"
#include "document/phone_model.h"

namespace tarvin::convert {
namespace {

// The colour a palette entry stores of c: 4 bits a channel.
Colour stored(Colour c)
{
    const std::uint16_t entry = encodePaletteEntry(c);
    return decodePaletteEntry(static_cast<std::uint8_t>(entry), static_cast<std::uint8_t>(entry >> 8));
}

std::uint32_t key(Colour c)
{
    return packRgb32(c) & 0x00FFFFFFu;
}

Resample resampleFor(const ArgbPicture& picture, Size out, const OntoOptions& options)
{
    if (options.resample)
        return *options.resample;
    return picture.width() <= out.width && picture.height() <= out.height ? Resample::Nearest : Resample::Smooth;
}

// The room of the colour table filled with the pictures' colours it lacks: each as the table stores
// it while they fit, else the best choice of that many among them.
std::size_t addColours(std::vector<Colour>& palette, const std::vector<FittedFrame>& frames, std::size_t room)
{
    std::unordered_set<std::uint32_t> there;
    for (const Colour c : palette)
        there.insert(key(stored(c)));
    ColourHistogram missing;
    std::set<std::uint32_t> missingStored;
    for (const FittedFrame& frame : frames)
        for (std::size_t i = 0; i < frame.colours.size(); ++i) {
            if (frame.transparent[i])
                continue;
            const Colour s = stored(frame.colours[i]);
            if (s == transparencyColour || there.count(key(s)) != 0)
                continue;
            missing.add(frame.colours[i]);
            missingStored.insert(key(s));
        }
    if (room == 0 || missingStored.empty())
        return 0;
    std::vector<Colour> added;
    if (missingStored.size() <= room) {
        for (const std::uint32_t colour : missingStored)
            added.push_back(unpackRgb32(colour));
    } else {
        QuantizeOptions q;
        q.maxColours = static_cast<int>(room);
        q.bitsPerChannel = paletteBitsPerChannel;
        q.excluded = {transparencyColour};
        for (const Colour c : palette)
            q.excluded.push_back(stored(c));
        added = quantize(missing, q);
    }
    palette.insert(palette.end(), added.begin(), added.end());
    return added.size();
}

}  // namespace

OntoResult codeOnto(const Animation& doc, const std::vector<ArgbPicture>& pictures, const OntoOptions& options)
{
    OntoResult result;
    result.palette = doc.palette();
    if (pictures.empty())
        return result;
    const Size out{doc.frameWidth(), doc.frameHeight()};
    if (out.width <= 0 || out.height <= 0)
        throw std::invalid_argument("an animation without a frame size");
    std::vector<FittedFrame> fitted;
    fitted.reserve(pictures.size());
    bool anyTransparent = false;
    for (const ArgbPicture& picture : pictures) {
        const FitBox box = fitBox(Size{picture.width(), picture.height()}, out, options.fit);
        fitted.push_back(fitFrame(picture, box, out, resampleFor(picture, out, options), options.background));
        const auto& transparent = fitted.back().transparent;
        anyTransparent = anyTransparent || std::find(transparent.begin(), transparent.end(), 1) != transparent.end();
    }
    const Dither dither = options.dither.value_or(pictures.size() > 1 ? Dither::Ordered : Dither::Diffuse);
    const ColourMode mode = doc.colourMode();

    std::vector<Colour>& palette = result.palette;
    int transparentIndex = -1;
    if (mode == ColourMode::Palette) {
        for (std::size_t k = 0; k < palette.size() && k < paletteColours; ++k)
            if (encodePaletteEntry(palette[k]) == transparentPaletteEntry) {
                transparentIndex = static_cast<int>(k);
                break;
            }
        // Only the first entries are what a frame's index can name.
        const std::size_t used = std::min<std::size_t>(palette.size(), paletteColours);
        const bool needsTransparent = anyTransparent && transparentIndex < 0;
        std::size_t room = paletteColours - used;
        if (needsTransparent && room > 0)
            --room;
        result.addedColours = palette.size() < paletteColours ? addColours(palette, fitted, room) : 0;
        if (needsTransparent && palette.size() < paletteColours) {
            transparentIndex = static_cast<int>(palette.size());
            palette.push_back(transparencyColour);
            ++result.addedColours;
        }
    }
    // A table of nothing but the transparent entry leaves every pixel transparent.
    std::optional<PaletteReducer> reducer;
    const std::size_t entries = std::min<std::size_t>(palette.size(), paletteColours);
    if (mode == ColourMode::Palette && entries > (transparentIndex >= 0 ? 1u : 0u))
        reducer.emplace(std::span<const Colour>(palette.data(), entries), transparentIndex);

    // A pixel as in the picture before keeps that picture's code, so that the dither does not boil.
    std::vector<std::uint16_t> previous;
    for (std::size_t k = 0; k < fitted.size(); ++k) {
        const FittedFrame& frame = fitted[k];
        PixelView view{out.width, out.height, frame.colours, frame.transparent};
        std::vector<std::uint8_t> still;
        if (k > 0) {
            const FittedFrame& before = fitted[k - 1];
            still.resize(view.size());
            for (std::size_t i = 0; i < still.size(); ++i)
                still[i] = before.colours[i] == frame.colours[i] && before.transparent[i] == frame.transparent[i];
            view.still = still;
        }
        const std::vector<std::uint8_t> narrow(previous.begin(), previous.end());
        std::vector<std::uint8_t> data;
        if (mode == ColourMode::Colour16) {
            const std::vector<std::uint16_t> codes = reduceTo16(view, dither, previous);
            data = encodeUnits16(codes);
            previous = codes;
        } else {
            const std::vector<std::uint8_t> codes =
                mode != ColourMode::Palette ? reduceTo8(view, dither, narrow)
                : reducer                   ? reducer->reduce(view, dither, narrow)
                          : std::vector<std::uint8_t>(view.size(), std::uint8_t(std::max(0, transparentIndex)));
            data = encodeUnits8(codes);
            previous.assign(codes.begin(), codes.end());
        }
        result.frames.push_back(CodedFrame::of(std::move(data)));
    }
    return result;
}

ArgbPicture frameImage(const Animation& doc, int index)
{
    const std::vector<Colour> colours = shownColours(doc, static_cast<std::size_t>(index));
    ArgbPicture image(doc.frameWidth(), doc.frameHeight());
    std::uint32_t* pixels = image.pixels();
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const Colour c = colours[i];
        pixels[i] = c == transparencyColour ? 0u : argb(255, c.red, c.green, c.blue);
    }
    return image;
}

}  // namespace tarvin::convert
