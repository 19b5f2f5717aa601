#pragma once

// Source pictures drawn by the tests: stills written through Qt (PNG, WebP, JPEG, BMP), still GIFs and
// animated GIF and WebP made from drawn PNG frames by ImageMagick's convert and the webp tools' img2webp
// (scripts/install-deps installs both; Qt writes no GIF and no animated WebP).

#include <QColor>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "pictures/qt_picture.h"
#include "support/temp_folder.h"

namespace tarvin::testing {

// A picture of one colour with a rectangle of another: flat colours, so that GIF and WebP keep them exactly.
inline QImage drawFrame(int width, int height, QColor background, QRect box = {}, QColor colour = Qt::black)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(background);
    if (!box.isNull()) {
        QPainter painter(&image);
        painter.fillRect(box, colour);
    }
    return image;
}

inline std::string savePicture(const support::TempFolder& folder, const std::string& name, const QImage& image,
                               const char* format = nullptr)
{
    const std::string path = folder.path(name);
    if (!image.save(QString::fromStdString(path), format))
        throw std::runtime_error("cannot write the fixture " + path);
    return path;
}

inline void runTool(const std::string& command)
{
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
        throw std::runtime_error("fixture tool failed (run scripts/install-deps): " + command);
}

struct TimedFrame {
    QImage image;
    int delay;  // ms; a GIF keeps hundredths of a second
};

// loop: the file's loop count (0 forever, 1 once, n times); negative leaves it to the tool.
inline std::string animatedGif(const support::TempFolder& folder, const std::string& name,
                               const std::vector<TimedFrame>& frames, int loop = 0, bool optimize = false)
{
    std::string command = "convert";
    if (loop >= 0)
        command += " -loop " + std::to_string(loop);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const std::string png = savePicture(folder, name + "." + std::to_string(i) + ".png", frames[i].image);
        command += " -delay " + std::to_string(frames[i].delay / 10) + " " + png;
    }
    if (optimize)
        command += " -layers optimize";
    const std::string path = folder.path(name);
    runTool(command + " " + path);
    return path;
}

inline std::string animatedWebp(const support::TempFolder& folder, const std::string& name,
                                const std::vector<TimedFrame>& frames, int loop = 0)
{
    std::string command = "img2webp -lossless -loop " + std::to_string(loop);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const std::string png = savePicture(folder, name + "." + std::to_string(i) + ".png", frames[i].image);
        command += " -d " + std::to_string(frames[i].delay) + " " + png;
    }
    const std::string path = folder.path(name);
    runTool(command + " -o " + path);
    return path;
}

inline std::string stillGif(const support::TempFolder& folder, const std::string& name, const QImage& image)
{
    const std::string png = savePicture(folder, name + ".png", image);
    const std::string path = folder.path(name);
    runTool("convert " + png + " " + path);
    return path;
}

}  // namespace tarvin::testing
