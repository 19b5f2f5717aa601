#include "convert/convert.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <thread>

#include "coding/colour_metrics.h"
#include "coding/colours.h"
#include "coding/decoder.h"
#include "coding/encoder.h"
#include "coding/quantize.h"
#include "convert/timeline.h"
#include "document/parallel.h"
#include "document/phone_model.h"
#include "sba/sba_file.h"

namespace tarvin::convert {

const PhoneModel& phoneOf(Model model)
{
    return phoneFor(model == Model::MC60);
}

Size fullSize(Model model)
{
    const PhoneModel& phone = phoneOf(model);
    return Size{phone.width, phone.height};
}

Size outputSize(const Options& options)
{
    const Size full = fullSize(options.model);
    if (!options.size)
        return full;
    const Size s = *options.size;
    if (s.width < 1 || s.height < 1 || s.width > full.width || s.height > full.height)
        throw OptionError("The size must be from 1x1 to " + std::to_string(full.width) + "x"
                          + std::to_string(full.height) + " for " + phoneOf(options.model).name + ".");
    return s;
}

std::size_t frameLimit(const Options& options)
{
    if (options.allFrames)
        return options.model == Model::MC60 ? maxFrames - 1 : maxFrames;
    return outputSize(options) == fullSize(options.model) ? fullSizeFrameLimit : smallFrameLimit;
}

FittedFrame fitSource(const SourceFrame& frame, const Options& options)
{
    const Size out = outputSize(options);
    const FitBox box = fitBox(Size{frame.image.width(), frame.image.height()}, out, options.fit);
    return fitFrame(frame.image, box, out, options.resample, options.background);
}

ArgbPicture fittedPicture(ArgbView image, const Options& options)
{
    const Size out = outputSize(options);
    const FittedFrame fitted = fitFrame(image, fitBox(Size{image.width, image.height}, out, options.fit), out,
                                        options.resample, options.background);
    ArgbPicture picture(out.width, out.height);
    std::uint32_t* pixels = picture.pixels();
    for (std::size_t i = 0; i < fitted.colours.size(); ++i) {
        const Colour c = fitted.colours[i];
        pixels[i] = fitted.transparent[i] ? 0u : argb(255, c.red, c.green, c.blue);
    }
    return picture;
}

std::vector<Colour> fittedColours(const FittedFrame& frame)
{
    // Colours under the transparency mask are replaced, so that psnr compares transparent pixels
    // with what shownColours gives for them and not with hidden colours.
    std::vector<Colour> shown = frame.colours;
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (frame.transparent[i])
            shown[i] = transparencyColour;
    return shown;
}

std::vector<Colour> shownColours(const Animation& document, std::size_t k)
{
    // The palette as the file stores it and reads it back.
    std::vector<Colour> palette;
    for (const Colour c : document.palette()) {
        const std::uint16_t entry = encodePaletteEntry(c);
        palette.push_back(decodePaletteEntry(static_cast<std::uint8_t>(entry), static_cast<std::uint8_t>(entry >> 8)));
    }
    const ColourMode mode = document.colourMode();
    Picture picture = framePicture(mode, document.frameWidth(), document.frameHeight(), palette);
    decodeFrameInto(document.frames().at(k).data, mode, palette, picture);
    std::vector<Colour> colours;
    colours.reserve(static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(picture.height()));
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            colours.push_back(picture.pixel(x, y));
    // An indexed picture shows a palette entry of (219, 0, 0) as transparency, and so does the window.
    if (mode == ColourMode::Palette)
        for (Colour& c : colours)
            if (c == shownTransparent)
                c = transparencyColour;
    return colours;
}

namespace {

// The BMP commands' rule of each coding for a colour that stands for transparency.
bool isKeyGreen(Colour c, const Options& options)
{
    // The model is tested first because MC60 uses a palette whatever options.colours says. Here
    // any colour that encodes to the transparent entry counts, not just the exact one.
    if (options.model == Model::MC60)
        return encodePaletteEntry(c) == transparentPaletteEntry;
    if (options.colours == Colours::Bits16)
        return c == transparencyColour;
    // These ranges are the colours whose top bits pack to the 8-bit code 0x1C: red 0 to 31, green
    // 224 to 255, blue 0 to 63.
    return c.red < 32 && c.green >= 224 && c.blue < 64;
}

Picture pictureOf(Size size, const std::vector<Colour>& colours)
{
    Picture picture(size.width, size.height, PixelFormat::Rgb32);
    // colours must hold width * height entries, row by row.
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            picture.setPixel(x, y, colours[static_cast<std::size_t>(y * size.width + x)]);
    return picture;
}

void report(const Progress& progress, double done)
{
    // An empty callback is skipped. One that returns false ends the conversion by an exception, so
    // the caller gets no partial result.
    if (progress && !progress(done))
        throw Cancelled();
}

}  // namespace

Result convert(const Sources& sources, const Options& options, const Progress& progress)
{
    const Size size = outputSize(options);
    const std::size_t limit = frameLimit(options);
    if (sources.frames.empty())
        throw std::invalid_argument("no source frames");

    // The timeline: an animation re-timed onto the pause, a still one frame; (input, frame number) each.
    Result result;
    result.size = size;
    std::vector<std::pair<std::size_t, int>> timeline;
    std::vector<std::map<int, std::size_t>> kept(sources.inputs.size());
    bool cut = false;
    bool repeats = false;
    bool lengthKnown = true;
    bool anyAnimated = false;
    std::size_t wholeLength = 0;  // output frames of every input's whole timeline
    for (std::size_t i = 0; i < sources.inputs.size(); ++i) {
        const SourceInput& in = sources.inputs[i];
        cut = cut || !in.complete;
        for (std::size_t f = in.firstFrame; f < in.firstFrame + in.keptFrames; ++f)
            kept[i][sources.frames.at(f).number] = f;
        const std::size_t length = in.complete ? (in.animated ? retime(in.delays).size() : 1) : in.timelineFrames;
        lengthKnown = lengthKnown && length > 0;
        wholeLength += length;
        if (!in.animated) {
            // A still not read (past the frames the result holds) has no place in the timeline.
            if (in.keptFrames > 0)
                timeline.emplace_back(i, sources.frames.at(in.firstFrame).number);
            else if (!in.delays.empty())
                timeline.emplace_back(i, 0);
            continue;
        }
        repeats = repeats || in.repeats;
        anyAnimated = true;
        for (std::size_t number : retime(in.delays))
            timeline.emplace_back(i, static_cast<int>(number));
    }
    std::vector<std::size_t> order;
    for (const std::size_t k : chooseFrames(timeline.size(), limit, options.timing)) {
        const auto& [input, number] = timeline[k];
        const auto frame = kept[input].find(number);
        if (frame == kept[input].end())
            throw std::invalid_argument("the sources were loaded for another choice of time");
        order.push_back(frame->second);
    }
    if (order.empty())
        throw std::invalid_argument("no source frames");
    if (options.timing.keep == Keep::First && rangeLength(timeline.size(), options.timing) > limit)
        cut = true;
    // The cut of the plain first frames keeps the New commands' warning; the other choices cut nothing
    // by the frame limit.
    if (!options.timing.isPlain() && options.timing.keep != Keep::First)
        cut = false;
    // Stills have no time of their own to speak of.
    if (lengthKnown && anyAnimated) {
        result.timelineFrames = wholeLength;
        result.kept = keptTime(wholeLength, limit, options.timing);
    }
    result.cut = cut;
    result.frameLimit = limit;
    result.allFrames = options.allFrames;
    result.fullSize = size == fullSize(options.model);
    result.loop = options.loop.value_or(repeats);
    result.dither = options.dither.value_or(order.size() > 1 ? Dither::Ordered : Dither::Diffuse);

    // Each source frame that is shown, fitted once, a share of them on each of a few threads (the frames do
    // not depend on each other); the progress is told between rounds of them.
    std::vector<std::size_t> toFit;
    for (std::size_t source : order)
        if (std::find(toFit.begin(), toFit.end(), source) == toFit.end())
            toFit.push_back(source);
    std::vector<FittedFrame> fittedFrames(toFit.size());
    const auto fitOne = [&](std::size_t n) {
        FittedFrame frame = fitSource(sources.frames.at(toFit[n]), options);
        if (options.greenIsTransparent)
            for (std::size_t i = 0; i < frame.colours.size(); ++i)
                if (isKeyGreen(frame.colours[i], options))
                    frame.transparent[i] = 1;
        fittedFrames[n] = std::move(frame);
    };
    const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
    const std::size_t round = 16 * threads;
    for (std::size_t first = 0; first < toFit.size(); first += round) {
        const std::size_t last = std::min(toFit.size(), first + round);
        shareOut(last - first, threads, [&](SharedItems& items) {
            for (std::size_t n : items)
                fitOne(first + n);
        });
        report(progress, 0.3 * double(last) / double(toFit.size()));
    }
    std::map<std::size_t, FittedFrame> fitted;
    for (std::size_t n = 0; n < toFit.size(); ++n)
        fitted.emplace(toFit[n], std::move(fittedFrames[n]));

    const bool paletteMode = phoneOf(options.model).paletteCoding;
    const bool highColour = options.colours == Colours::Bits16;
    std::vector<Colour> palette;

    // MC60: one palette for the whole animation, from every shown frame's colours.
    int transparentIndex = -1;
    std::vector<Colour> histogramColours;
    if (paletteMode) {
        ColourHistogram histogram;
        bool anyTransparent = false;
        for (std::size_t source : order) {
            const FittedFrame& frame = fitted.at(source);
            histogram.add(frame.colours, frame.transparent);
            anyTransparent = anyTransparent || std::count(frame.transparent.begin(), frame.transparent.end(), 1) > 0;
        }
        QuantizeOptions q;
        q.bitsPerChannel = paletteBitsPerChannel;
        q.maxColours = anyTransparent ? paletteColours - 1 : paletteColours;
        // The one stored colour that a palette entry cannot hold opaque.
        q.excluded = {transparencyColour};
        q.threads = static_cast<unsigned>(threads);
        palette = quantize(histogram, q);
        bracketPalette(palette, histogram, q);
        histogramColours.reserve(histogram.counts().size());
        for (const auto& [key, count] : histogram.counts())
            histogramColours.push_back(Colour{static_cast<std::uint8_t>(key >> 16), static_cast<std::uint8_t>(key >> 8),
                                              static_cast<std::uint8_t>(key)});
        if (anyTransparent) {
            transparentIndex = static_cast<int>(palette.size());
            palette.push_back(transparencyColour);
        }
        report(progress, 0.5);
    }

    // Reduced and coded once per source frame; a frame shown twice is the same frame twice. A pixel whose
    // source is as in the frame before keeps that frame's code, so that the dither does not boil.
    std::map<std::size_t, CodedFrame> coded;
    std::map<std::size_t, std::vector<Colour>> shownOf;  // each source frame reduced, as shown
    std::vector<std::size_t> reduced;                    // those source frames, in the order reduced
    // Each source frame's codes as reduced: 16-bit ones, palette indices and 8-bit codes.
    std::map<std::size_t, std::vector<std::uint16_t>> codesOf;
    std::map<std::size_t, std::vector<std::uint8_t>> bytesOf;
    std::vector<CodedFrame> frames;
    std::vector<bool> used(1 << 16, false);
    std::size_t usedCount = 0;
    const auto use = [&](std::uint16_t code) {
        if (!used[code]) {
            used[code] = true;
            ++usedCount;
        }
    };
    std::optional<PaletteReducer> reducer;
    if (paletteMode && palette.size() > (transparentIndex >= 0 ? 1u : 0u)) {
        reducer.emplace(palette, transparentIndex);
        if (result.dither == Dither::Ordered)
            reducer->prepareOrdered(histogramColours, static_cast<unsigned>(threads));
    }
    for (std::size_t k = 0; k < order.size(); ++k) {
        const std::size_t source = order[k];
        if (shownOf.count(source) == 0) {
            const FittedFrame& frame = fitted.at(source);
            PixelView view{size.width, size.height, frame.colours, frame.transparent};
            std::vector<std::uint8_t> still;
            std::span<const std::uint16_t> previous;
            std::span<const std::uint8_t> previousBytes;
            if (k > 0) {
                const FittedFrame& before = fitted.at(order[k - 1]);
                still.resize(view.size());
                for (std::size_t i = 0; i < still.size(); ++i)
                    still[i] = before.colours[i] == frame.colours[i] && before.transparent[i] == frame.transparent[i];
                if (!paletteMode && highColour)
                    previous = codesOf.at(order[k - 1]);
                else
                    previousBytes = bytesOf.at(order[k - 1]);
                view.still = still;
            }
            std::vector<Colour> shown(view.size());
            if (paletteMode) {
                std::vector<std::uint8_t>& indices = bytesOf[source];
                indices = reducer ? reducer->reduce(view, result.dither, previousBytes)
                                  : std::vector<std::uint8_t>(view.size(), static_cast<std::uint8_t>(transparentIndex));
                for (std::size_t i = 0; i < indices.size(); ++i)
                    shown[i] = palette[indices[i]];
            } else if (highColour) {
                std::vector<std::uint16_t>& codes = codesOf[source];
                codes = reduceTo16(view, result.dither, previous);
                for (std::size_t i = 0; i < codes.size(); ++i) {
                    shown[i] = decodeColour16(codes[i]);
                    use(codes[i]);
                }
            } else {
                std::vector<std::uint8_t>& codes = bytesOf[source];
                codes = reduceTo8(view, result.dither, previousBytes);
                for (std::size_t i = 0; i < codes.size(); ++i) {
                    shown[i] = decodeColour8(codes[i]);
                    use(codes[i]);
                }
            }
            shownOf.emplace(source, std::move(shown));
            reduced.push_back(source);
        }
        report(progress, 0.5 + 0.4 * double(k + 1) / double(order.size()));
    }
    // Each frame coded on its own, a share of them on each thread.
    std::vector<std::vector<std::uint8_t>> data(reduced.size());
    const std::map<std::size_t, std::vector<Colour>>& shownFrames = shownOf;
    shareOut(reduced.size(), threads, [&](SharedItems& items) {
        for (const std::size_t n : items) {
            const Picture picture = pictureOf(size, shownFrames.at(reduced[n]));
            // Every colour is in the palette already: the encoder only looks the indices up.
            data[n] = paletteMode  ? encodeFramePalette(picture, palette)
                      : highColour ? encodeFrame16(picture)
                                   : encodeFrame8(picture);
        }
    });
    for (std::size_t n = 0; n < reduced.size(); ++n)
        coded.emplace(reduced[n], CodedFrame::of(std::move(data[n])));
    for (const std::size_t source : order)
        frames.push_back(coded.at(source));
    report(progress, 1.0);
    result.colours = paletteMode ? static_cast<int>(palette.size()) : static_cast<int>(usedCount);
    Animation& doc = result.document;
    doc.startAnimation(static_cast<std::uint8_t>(size.width), static_cast<std::uint8_t>(size.height),
                       paletteMode  ? ColourMode::Palette
                       : highColour ? ColourMode::Colour16
                                    : ColourMode::Colour8);
    doc.setPalette(std::move(palette));
    for (CodedFrame& frame : frames)
        doc.appendFrame(std::move(frame));
    doc.setCurrentFrame(0);

    // The figures are taken from the frames as the file holds them, decoded again (each frame on its own, a
    // share of them on each thread).
    std::vector<double> psnrs(order.size());
    shareOut(order.size(), threads, [&](SharedItems& items) {
        for (std::size_t k : items)
            psnrs[k] = psnr(shownColours(doc, k), fittedColours(fitted.at(order[k])));
    });
    for (std::size_t k = 0; k < order.size(); ++k) {
        OutputFrame out;
        out.source = order[k];
        out.codedSize = doc.frame(static_cast<int>(k)).size;
        out.psnr = psnrs[k];
        result.frames.push_back(out);
    }
    return result;
}

double overallPsnr(const Result& result)
{
    if (result.frames.empty())
        return std::numeric_limits<double>::infinity();
    double mse = 0;
    for (const OutputFrame& f : result.frames)
        if (!std::isinf(f.psnr))
            mse += 255.0 * 255.0 / std::pow(10.0, f.psnr / 10);
    return psnrOf(mse / static_cast<double>(result.frames.size()));
}

std::vector<DitherFigures> eachDither(const Sources& sources, const Options& options, const Result& chosen,
                                      const Progress& progress)
{
    std::vector<DitherFigures> figures;
    const Dither all[] = {Dither::None, Dither::Ordered, Dither::Diffuse};
    double done = 0;
    for (const Dither d : all) {
        if (d == chosen.dither) {
            figures.push_back({d, animationBytes(chosen.document, chosen.loop).size(), overallPsnr(chosen)});
            continue;
        }
        Options o = options;
        o.dither = d;
        const Result r = convert(sources, o, [&](double part) { return !progress || progress((done + part) / 2); });
        figures.push_back({d, animationBytes(r.document, r.loop).size(), overallPsnr(r)});
        done += 1;
    }
    return figures;
}

}  // namespace tarvin::convert
