// The conversion's figures, side by side with ImageMagick's reductions of the same fitted pictures
// (bench/convert_compare.sh runs both):
//
//   tarvin_convert_bench fixtures DIR   draws the test set and writes it, fitted, for both programs
//   tarvin_convert_bench measure DIR    converts, saves, reads back and compares; prints Markdown tables
//
// Every quality figure is taken on the saved .sba file decoded again, against the fitted source.

#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#ifdef TARVIN_HAVE_IMAGEQUANT
#include <libimagequant.h>
#endif

#include "coding/colour_metrics.h"
#include "coding/colours.h"
#include "coding/dither.h"
#include "coding/encoder.h"
#include "coding/quantize.h"
#include "convert/convert.h"
#include "convert_pictures.h"
#include "pictures/qt_picture.h"
#include "sba/sba_file.h"

namespace {

using namespace tarvin;
using namespace tarvin::convert;
using tarvin::bench::testPictures;

// The DIR argument. main sets it before either command runs, and every path made by at() depends
// on it.
std::string dirOf;

std::string at(const std::string& name)
{
    return dirOf + "/" + name;
}

// Ends the program with status 1 when the picture is missing or can't be read, so callers can use
// the result without testing for a null image.
QImage load(const std::string& name)
{
    QImage image(QString::fromStdString(at(name)));
    if (image.isNull()) {
        std::cerr << "missing " << at(name) << " (run bench/convert_compare.sh)\n";
        std::exit(1);
    }
    return image;
}

// No format is passed, so Qt picks it from the name's suffix. A failed write ends the program,
// which keeps a half-written set from being measured.
void save(const QImage& image, const std::string& name)
{
    if (!image.save(QString::fromStdString(at(name)))) {
        std::cerr << "cannot write " << at(name) << '\n';
        std::exit(1);
    }
}

Sources stills(const std::vector<QImage>& images)
{
    Sources s;
    for (std::size_t i = 0; i < images.size(); ++i) {
        s.inputs.push_back(
            SourceInput{.fileName = "frame" + std::to_string(i), .framesRead = 1, .firstFrame = i, .keptFrames = 1});
        s.frames.push_back(SourceFrame{.image = argbPicture(images[i]), .input = i});
    }
    return s;
}

int fixtures()
{
    for (const char* sub : {"set", "fit", "long", "im", "ours"})
        QDir().mkpath(QString::fromStdString(at(sub)));
    const Options cf62{};
    const Options mc60{.model = Model::MC60};
    for (const auto& picture : testPictures()) {
        save(picture.image, "set/" + picture.name + ".png");
        const SourceFrame frame{.image = argbPicture(picture.image)};
        save(imageOfColours(fitSource(frame, cf62).colours, 128, 128), "fit/" + picture.name + ".cf62.png");
        save(imageOfColours(fitSource(frame, mc60).colours, 101, 80), "fit/" + picture.name + ".mc60.png");
    }
    // The 8-bit colours that a frame can hold opaque, for ImageMagick's -remap.
    std::vector<Colour> colours8;
    for (int code = 0; code < 256; ++code)
        if (code != transparencyCode8 && code != 0x1C)
            colours8.push_back(decodeColour8(static_cast<std::uint8_t>(code)));
    save(imageOfColours(colours8, static_cast<int>(colours8.size()), 1), "colours8.png");
    // Two frames whose source differs by noise of sigma 1.
    std::mt19937 random(42);
    std::normal_distribution<double> noise(0, 1);
    for (const char* model : {"cf62", "mc60"}) {
        const QImage a = load(std::string("fit/photo.") + model + ".png");
        std::vector<Colour> b = coloursOfImage(a);
        for (Colour& c : b) {
            const auto jitter = [&](std::uint8_t v) {
                return static_cast<std::uint8_t>(std::clamp<long>(std::lround(v + noise(random)), 0, 255));
            };
            c = Colour{jitter(c.red), jitter(c.green), jitter(c.blue)};
        }
        save(a, std::string("fit/noise.") + model + ".a.png");
        save(imageOfColours(b, a.width(), a.height()), std::string("fit/noise.") + model + ".b.png");
    }
    for (int n = 0; n < 100; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "long/frame%03d.png", n);
        save(bench::longAnimationFrame(n), name);
    }
    return 0;
}

// One table row's figures. compare() fills the first two and leaves the others at 0; ours() and
// theirs() add what they know, and row() prints a dash for a size or time of 0.
struct Quality {
    double psnr = 0;
    double blurred = 0;
    double size = 0;        // coded bytes per frame
    double msPerFrame = 0;  // 0: not timed here
};

// Quality of frames against their references, from the summed error of all of them.
Quality compare(const std::vector<std::vector<Colour>>& shown, const std::vector<std::vector<Colour>>& reference,
                int width, int height)
{
    // Errors are averaged as MSE and turned into decibels once at the end. Frames with MSE 1 and
    // 100 average to 50.5, about 31 dB, where averaging their decibels would give a flattering 38.
    // An exact frame has infinite PSNR, which the division below turns into an error of 0. At
    // least one frame is needed, and a reference for each, all of one size.
    double mse = 0, blurredMse = 0;
    for (std::size_t k = 0; k < shown.size(); ++k) {
        mse += meanSquaredError(shown[k], reference[k]);
        // blurredPsnr back to its MSE.
        blurredMse += 255.0 * 255.0 / std::pow(10.0, blurredPsnr(shown[k], reference[k], width, height) / 10);
    }
    return {psnrOf(mse / double(shown.size())), psnrOf(blurredMse / double(shown.size())), 0, 0};
}

// Sorts its own copy, so the caller's times keep their order. The list must not be empty; an even
// count gives the upper of the two middle values.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Ours: converted, saved, read back and decoded.
Quality ours(const std::vector<QImage>& frames, const Options& options, const std::string& saveAs,
             std::vector<std::vector<Colour>>* decoded = nullptr)
{
    const Sources sources = stills(frames);
    std::vector<double> times;
    Result result;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        result = convert::convert(sources, options);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    writeAnimation(result.document, at(saveAs), false);
    Animation read;
    DocumentListener quiet;
    readAnimation(read, at(saveAs), quiet);
    std::vector<std::vector<Colour>> shown, reference;
    double size = 0;
    for (std::size_t k = 0; k < frames.size(); ++k) {
        shown.push_back(shownColours(read, k));
        reference.push_back(coloursOfImage(frames[k]));
        size += read.frames()[k].size;
    }
    Quality q = compare(shown, reference, frames[0].width(), frames[0].height());
    q.size = size / double(frames.size());
    q.msPerFrame = median(times) / double(frames.size());
    if (decoded)
        *decoded = shown;
    return q;
}

// Moves each channel to the nearest of the 16 levels 0, 17, ... 255. For example 100 gives 108 /
// 17 = 6 and so 102; 8 goes down to 0, 9 goes up to 17, and 255 stays 255. The sums are done in
// int, so 255 + 8 doesn't wrap.
std::vector<Colour> roundedTo4Bits(std::vector<Colour> colours)
{
    for (Colour& c : colours)
        c = Colour{static_cast<std::uint8_t>((c.red + 8) / 17 * 17), static_cast<std::uint8_t>((c.green + 8) / 17 * 17),
                   static_cast<std::uint8_t>((c.blue + 8) / 17 * 17)};
    return colours;
}

std::string fixed(double v, int digits = 2)
{
    // Frames without any error have infinite PSNR, which is shown as a word instead of printf's
    // inf.
    if (std::isinf(v))
        return "exact";
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", digits, v);
    return text;
}

// The six cells have to match the columns that header() prints. Targets are passed as the note and
// only printed; nothing here tests them.
void row(const std::string& what, const Quality& q, const std::string& note = {})
{
    std::cout << "| " << what << " | " << fixed(q.psnr) << " | " << fixed(q.blurred) << " | "
              << (q.size > 0 ? fixed(q.size, 0) : "-") << " | " << (q.msPerFrame > 0 ? fixed(q.msPerFrame, 3) : "-")
              << " | " << note << " |\n";
}

void header(const std::string& title)
{
    // Starts with a blank line because Markdown needs one to end the table before it.
    std::cout << "\n### " << title << "\n\n| method | PSNR dB | blurred PSNR dB | coded bytes/frame | ms/frame | |\n"
              << "|---|---|---|---|---|---|\n";
}

// ImageMagick's pictures, as if coded (their colours are ours already, or are rounded first).
Quality theirs(const std::vector<std::string>& names, const std::vector<QImage>& references,
               const std::function<std::vector<std::uint8_t>(const std::vector<Colour>&, int, int)>& code,
               bool round4 = false)
{
    std::vector<std::vector<Colour>> shown, reference;
    double size = 0;
    // names[k] is measured against references[k], so both lists have to be in the same order.
    // compare() gets the size of the first reference for all of them.
    for (std::size_t k = 0; k < names.size(); ++k) {
        const QImage image = load(names[k]);
        std::vector<Colour> c = coloursOfImage(image);
        // Rounding comes before coding, so the size and the quality describe the same pixels.
        if (round4)
            c = roundedTo4Bits(c);
        // An empty function means no coded size: the sum stays 0 and the table shows a dash. The
        // code is used only for its length; quality is taken from the picture's own colours.
        if (code)
            size += double(code(c, image.width(), image.height()).size());
        shown.push_back(c);
        reference.push_back(coloursOfImage(references[k]));
    }
    Quality q = compare(shown, reference, references[0].width(), references[0].height());
    q.size = size / double(names.size());
    return q;
}

// Colours are read row by row, so pixel (x, y) is entry y * width + x and the vector needs at
// least width * height entries.
Picture pictureOf(const std::vector<Colour>& colours, int width, int height)
{
    Picture p(width, height, PixelFormat::Rgb32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.setPixel(x, y, colours[static_cast<std::size_t>(y * width + x)]);
    return p;
}

#ifdef TARVIN_HAVE_IMAGEQUANT
// libimagequant's palette for all frames together at 4 bits a channel; frames remapped to the nearest entry.
Quality imagequant(const std::vector<QImage>& frames, int speed, double* msPerFrame)
{
    const auto start = std::chrono::steady_clock::now();
    liq_attr* attr = liq_attr_create();
    liq_set_max_colors(attr, 256);
    // Has the library ignore the 4 lowest bits of each channel, which leaves the 16 levels that
    // roundedTo4Bits() also uses.
    liq_set_min_posterization(attr, 4);
    liq_set_speed(attr, speed);
    liq_histogram* histogram = liq_histogram_create(attr);
    // liq_image_create_rgba keeps a pointer to the pixels and doesn't copy them, so these images
    // have to outlive the liq images. Growing the vector moves the QImage objects but not their
    // pixel data. At 4 bytes a pixel the rows have no padding, so they lie end to end as the
    // library expects.
    std::vector<QImage> rgba;
    std::vector<liq_image*> images;
    for (const QImage& f : frames) {
        rgba.push_back(f.convertToFormat(QImage::Format_RGBA8888));
        images.push_back(liq_image_create_rgba(attr, rgba.back().constBits(), f.width(), f.height(), 0));
        // All frames feed one histogram, so the palette is chosen for the set as a whole, as in
        // the shared-palette rows it stands beside.
        liq_histogram_add_image(histogram, attr, images.back());
    }
    liq_result* result = nullptr;
    if (liq_histogram_quantize(histogram, attr, &result) != LIQ_OK) {
        std::cerr << "libimagequant failed\n";
        std::exit(1);
    }
    // The palette belongs to the result, so its entries are copied out before the result is
    // destroyed. The clock stops after this copy: the time covers converting the frames to RGBA
    // and finding the palette, but not the remapping below.
    const liq_palette* palette = liq_get_palette(result);
    std::vector<Colour> entries;
    for (unsigned i = 0; i < palette->count; ++i)
        entries.push_back(Colour{palette->entries[i].r, palette->entries[i].g, palette->entries[i].b});
    *msPerFrame = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count()
                  / double(frames.size());
    entries = roundedTo4Bits(entries);  // posterized already; rounding changes nothing but makes sure
    std::vector<std::vector<Colour>> shown, reference;
    for (const QImage& f : frames) {
        const std::vector<Colour> source = coloursOfImage(f);
        const std::vector<std::uint8_t> indices =
            reduceToPalette(PixelView{f.width(), f.height(), source, {}}, entries, -1, Dither::None);
        std::vector<Colour> s;
        for (std::uint8_t i : indices)
            s.push_back(entries[i]);
        shown.push_back(s);
        reference.push_back(source);
    }
    // The liq images go while the rgba pixels they point to are still alive.
    for (liq_image* image : images)
        liq_image_destroy(image);
    liq_result_destroy(result);
    liq_histogram_destroy(histogram);
    liq_attr_destroy(attr);
    return compare(shown, reference, frames[0].width(), frames[0].height());
}
#endif

int measure()
{
    const auto pictures = testPictures();
    std::vector<std::string> names;
    for (const auto& p : pictures)
        names.push_back(p.name);
    const auto code8 = [](const std::vector<Colour>& c, int w, int h) { return encodeFrame8(pictureOf(c, w, h)); };
    const auto code16 = [](const std::vector<Colour>& c, int w, int h) { return encodeFrame16(pictureOf(c, w, h)); };
    const auto codePalette = [](const std::vector<Colour>& c, int w, int h) {
        std::vector<Colour> palette;
        return encodeFramePalette(pictureOf(c, w, h), palette);
    };

    // CF62 8-bit and 16-bit, picture by picture and over the set.
    std::vector<QImage> cf62;
    for (const std::string& n : names)
        cf62.push_back(load("fit/" + n + ".cf62.png"));
    std::cout << "\n### CF62 8-bit, per picture (blurred PSNR dB; plain PSNR in brackets)\n\n"
              << "| picture | ours diffuse | ImageMagick FS remap | ours ordered | ours none | ImageMagick remap "
                 "+dither |\n|---|---|---|---|---|---|\n";
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& n = names[i];
        const auto cell = [](const Quality& q) { return fixed(q.blurred) + " (" + fixed(q.psnr) + ")"; };
        const Quality d = ours({cf62[i]}, Options{.colours = Colours::Bits8, .dither = Dither::Diffuse},
                               "ours/" + n + ".8.diffuse.sba");
        const Quality o = ours({cf62[i]}, Options{.colours = Colours::Bits8, .dither = Dither::Ordered},
                               "ours/" + n + ".8.ordered.sba");
        const Quality z =
            ours({cf62[i]}, Options{.colours = Colours::Bits8, .dither = Dither::None}, "ours/" + n + ".8.none.sba");
        const Quality fs = theirs({"im/" + n + ".fs8.png"}, {cf62[i]}, code8);
        const Quality plain = theirs({"im/" + n + ".none8.png"}, {cf62[i]}, code8);
        std::cout << "| " << n << " | " << cell(d) << " | " << cell(fs) << " | " << cell(o) << " | " << cell(z) << " | "
                  << cell(plain) << " |\n";
    }
    std::vector<std::string> fs8, none8;
    for (const std::string& n : names) {
        fs8.push_back("im/" + n + ".fs8.png");
        none8.push_back("im/" + n + ".none8.png");
    }
    header("CF62 8-bit, the whole set (128 x 128)");
    row("ours, diffuse",
        ours(cf62, Options{.colours = Colours::Bits8, .dither = Dither::Diffuse}, "ours/set.8.diffuse.sba"));
    row("ImageMagick -dither FloydSteinberg -remap", theirs(fs8, cf62, code8), "target: ours diffuse blurred >= this");
    row("ours, ordered",
        ours(cf62, Options{.colours = Colours::Bits8, .dither = Dither::Ordered}, "ours/set.8.ordered.sba"));
    row("ours, none", ours(cf62, Options{.colours = Colours::Bits8, .dither = Dither::None}, "ours/set.8.none.sba"));
    row("ImageMagick +dither -remap", theirs(none8, cf62, code8));

    header("CF62 16-bit, the whole set (128 x 128)");
    row("ours, none (nearest level)", ours(cf62, Options{.dither = Dither::None}, "ours/set.16.none.sba"));
    row("ours, ordered", ours(cf62, Options{.dither = Dither::Ordered}, "ours/set.16.ordered.sba"));
    row("ours, diffuse", ours(cf62, Options{.dither = Dither::Diffuse}, "ours/set.16.diffuse.sba"));
    {
        std::vector<std::vector<Colour>> shown, reference;
        double size = 0;
        for (const QImage& f : cf62) {
            std::vector<Colour> c = coloursOfImage(f);
            reference.push_back(c);
            for (Colour& x : c)
                x = decodeColour16(encodeColour16(x));  // the BMP path: >> 3
            size += double(code16(c, 128, 128).size());
            shown.push_back(c);
        }
        Quality t = compare(shown, reference, 128, 128);
        t.size = size / double(cf62.size());
        row("truncation (>> 3, the BMP path)", t, "target: ours none >= this + 2 dB");
    }

    // MC60: the set as one animation with one palette.
    std::vector<QImage> mc60;
    std::vector<std::string> imNone, imFs;
    for (std::size_t i = 0; i < names.size(); ++i) {
        mc60.push_back(load("fit/" + names[i] + ".mc60.png"));
        imNone.push_back("im/mc60.none-" + std::to_string(i) + ".png");
        imFs.push_back("im/mc60.fs-" + std::to_string(i) + ".png");
    }
    header("MC60, the set as one animation of 9 frames sharing one palette (101 x 80)");
    row("ours, none", ours(mc60, Options{.model = Model::MC60, .dither = Dither::None}, "ours/set.mc60.none.sba"));
    row("ours, ordered",
        ours(mc60, Options{.model = Model::MC60, .dither = Dither::Ordered}, "ours/set.mc60.ordered.sba"));
    row("ours, diffuse",
        ours(mc60, Options{.model = Model::MC60, .dither = Dither::Diffuse}, "ours/set.mc60.diffuse.sba"));
    row("ImageMagick +dither +remap, rounded to 4 bits", theirs(imNone, mc60, codePalette, true),
        "target: ours none >= this + 1 dB");
    row("ImageMagick -dither FloydSteinberg +remap, rounded", theirs(imFs, mc60, codePalette, true));
    {
        std::vector<std::vector<Colour>> shown, reference;
        for (const QImage& f : mc60) {
            reference.push_back(coloursOfImage(f));
            shown.push_back(roundedTo4Bits(coloursOfImage(f)));
        }
        row("limit: every pixel rounded to 4 bits (4096 colours)", compare(shown, reference, 101, 80));
    }
#ifdef TARVIN_HAVE_IMAGEQUANT
    for (int speed : {1, 4}) {
        double ms = 0;
        Quality q = imagequant(mc60, speed, &ms);
        q.msPerFrame = ms;
        row("libimagequant posterize 4, speed " + std::to_string(speed) + ", nearest remap", q, "palette time only");
    }
#else
    std::cout << "| libimagequant | not built (libimagequant-dev missing) | | | | |\n";
#endif

    // Flicker: the share of pixels that change between two frames whose source differs by noise of sigma 1.
    std::cout << "\n### Flicker (share of pixels changed by source noise of sigma 1, photo)\n\n"
              << "| coding | none | ordered | diffuse | ordered / diffuse |\n|---|---|---|---|---|\n";
    for (const auto& [label, options] :
         std::vector<std::pair<std::string, Options>>{{"CF62 8-bit", Options{.colours = Colours::Bits8}},
                                                      {"CF62 16-bit", Options{}},
                                                      {"MC60 (one palette for both)", Options{.model = Model::MC60}}}) {
        const std::string model = options.model == Model::MC60 ? "mc60" : "cf62";
        const std::vector<QImage> pair{load("fit/noise." + model + ".a.png"), load("fit/noise." + model + ".b.png")};
        std::map<Dither, double> share;
        for (Dither d : {Dither::None, Dither::Ordered, Dither::Diffuse}) {
            Options o = options;
            o.dither = d;
            std::vector<std::vector<Colour>> shown;
            ours(pair, o, "ours/noise.sba", &shown);
            share[d] = changedShare(shown[0], shown[1]);
        }
        std::cout << "| " << label << " | " << fixed(100 * share[Dither::None], 1) << "% | "
                  << fixed(100 * share[Dither::Ordered], 1) << "% | " << fixed(100 * share[Dither::Diffuse], 1)
                  << "% | " << fixed(share[Dither::Ordered] / share[Dither::Diffuse], 3) << " (target <= 0.2) |\n";
    }
    {
        const std::vector<QImage> pair{load("fit/noise.cf62.a.png"), load("fit/noise.cf62.b.png")};
        const std::vector<Colour> a = coloursOfImage(load("im/noise.fs8.a.png")),
                                  b = coloursOfImage(load("im/noise.fs8.b.png"));
        std::cout << "| ImageMagick FS remap, 8-bit | | | " << fixed(100 * changedShare(a, b), 1) << "% | |\n";
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Has to be set before QGuiApplication is made, since its constructor loads the platform
    // plugin. With offscreen the program runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after the application object is made, because Qt takes its own options out of argc
    // and argv. Testing argc first keeps argv[1] from being read when it isn't there.
    if (argc != 3 || (std::string(argv[1]) != "fixtures" && std::string(argv[1]) != "measure")) {
        std::cerr << "usage: tarvin_convert_bench fixtures|measure DIR\n";
        return 2;
    }
    dirOf = argv[2];
    return std::string(argv[1]) == "fixtures" ? fixtures() : measure();
}
