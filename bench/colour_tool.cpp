// Helpers of bench/colour_compare.py, so that every program is measured on the same pictures and files:
//
//   tarvin_colour_tool fit cf62|mc60 PREFIX FILE...     the frames the conversion shows, fitted, as PREFIX-NNN.png
//                                                       (transparent pixels with alpha 0)
//   tarvin_colour_tool shown FILE.sba PREFIX            each frame as the file shows it, as PREFIX-NNN.png
//   tarvin_colour_tool code 8|16|mc60 OUT.sba PNG...    pictures already in the coding's colours made into a
//                                                       file (no dither), whose size is printed

#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "convert/convert.h"
#include "pictures/qt_picture.h"
#include "sba/sba_file.h"

namespace {

using namespace tarvin;
using namespace tarvin::convert;

std::string numbered(const std::string& prefix, std::size_t k)
{
    char n[16];
    std::snprintf(n, sizeof n, "-%03zu.png", k + 1);
    return prefix + n;
}

int fit(const std::string& model, const std::string& prefix, const std::vector<std::string>& files)
{
    const Sources sources = loadSources(files);
    Options options{.model = model == "mc60" ? Model::MC60 : Model::CF62, .dither = Dither::None, .allFrames = true};
    const Result result = convert::convert(sources, options);
    for (std::size_t k = 0; k < result.frames.size(); ++k) {
        const FittedFrame f = fitSource(sources.frames.at(result.frames[k].source), options);
        QImage image = imageOfColours(f.colours, f.size.width, f.size.height).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < f.size.height; ++y)
            for (int x = 0; x < f.size.width; ++x)
                if (f.transparent[static_cast<std::size_t>(y * f.size.width + x)])
                    image.setPixel(x, y, 0);
        image.save(QString::fromStdString(numbered(prefix, k)));
    }
    std::cout << result.frames.size() << '\n';
    return 0;
}

int shown(const std::string& file, const std::string& prefix)
{
    Animation a;
    DocumentListener quiet;
    readAnimation(a, file, quiet);
    for (std::size_t k = 0; k < a.frames().size(); ++k)
        imageOfColours(shownColours(a, k), a.frameWidth(), a.frameHeight())
            .save(QString::fromStdString(numbered(prefix, k)));
    return 0;
}

int code(const std::string& mode, const std::string& out, const std::vector<std::string>& files)
{
    Sources sources;
    for (std::size_t i = 0; i < files.size(); ++i) {
        sources.inputs.push_back(SourceInput{.fileName = files[i], .framesRead = 1, .firstFrame = i, .keptFrames = 1});
        sources.frames.push_back(
            SourceFrame{.image = argbPicture(QImage(QString::fromStdString(files[i]))), .input = i});
    }
    Options options{.model = mode == "mc60" ? Model::MC60 : Model::CF62,
                    .colours = mode == "8" ? Colours::Bits8 : Colours::Bits16,
                    .dither = Dither::None,
                    .allFrames = true};
    const Result result = convert::convert(sources, options);
    writeAnimation(result.document, out, false);
    std::cout << result.document.totalSize() << '\n';
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 4 && args[0] == "fit")
        return fit(args[1], args[2], {args.begin() + 3, args.end()});
    if (args.size() == 3 && args[0] == "shown")
        return shown(args[1], args[2]);
    if (args.size() >= 4 && args[0] == "code")
        return code(args[1], args[2], {args.begin() + 3, args.end()});
    std::cerr << "usage: tarvin_colour_tool fit|shown|code ...\n";
    return 2;
}
