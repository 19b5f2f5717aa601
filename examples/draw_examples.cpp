// tarvin-draw-examples OUT_DIR: draws the pictures of the sample animations (drawings.h) as BMP files,
//   bounce-1.bmp ... bounce-9.bmp    8 bits per pixel with the 8-bit colour table
//   sweep-1.bmp ... sweep-6.bmp      24 bits per pixel
//   ripples-1.bmp ... ripples-9.bmp  24 bits per pixel

#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>

#include "drawings.h"

namespace {

bool save(const QImage& image, const QString& dir, const char* name, int number)
{
    const QString path = QDir(dir).filePath(QStringLiteral("%1-%2.bmp").arg(QLatin1String(name)).arg(number));
    if (image.save(path, "BMP"))
        return true;
    std::fprintf(stderr, "tarvin-draw-examples: cannot write %s\n", qPrintable(path));
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Usage: tarvin-draw-examples OUT_DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "tarvin-draw-examples: cannot make %s\n", argv[1]);
        return 1;
    }
    bool ok = true;
    for (const tarvin::examples::Sample& sample : tarvin::examples::samples)
        for (int i = 0; i < sample.frames; ++i)
            ok = save(sample.draw(i), dir, sample.name, i + 1) && ok;
    return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
