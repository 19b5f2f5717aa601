// The PNG frames and sprite sheets the export writes, through our encoder and through Qt's PNG writer at
// its default settings (what the export used before): the total size of each, and the time it took.
//
//   png_size FILE.sba...
//
// Every frame of each animation at 1x, 4x and 16x, and its sheet at 1x and 4x. Prints one line per
// animation and scale, and the totals with their ratio.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "document/animation.h"
#include "pictures/qt_picture.h"
#include "sba/sba_file.h"
#include "share/frames.h"
#include "share/png_writer.h"
#include "share/sprite_sheet.h"

using namespace tarvin;

namespace {

struct Quiet : DocumentListener { };

using Clock = std::chrono::steady_clock;

struct Total {
    std::size_t ours = 0, qt = 0;
    double oursSeconds = 0, qtSeconds = 0;
    void add(const Total& other)
    {
        ours += other.ours;
        qt += other.qt;
        oursSeconds += other.oursSeconds;
        qtSeconds += other.qtSeconds;
    }
};

std::size_t qtPngSize(const Picture& picture)
{
    const QImage image = toQImage(picture);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        throw std::runtime_error("Qt wrote no PNG");
    return static_cast<std::size_t>(bytes.size());
}

double since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Alternating which writer goes first from picture to picture, so that neither always finds the caches warm.
Total measure(const Picture& picture, bool oursFirst)
{
    Total total;
    for (int turn = 0; turn < 2; ++turn) {
        const auto start = Clock::now();
        if ((turn == 0) == oursFirst) {
            total.ours = pngBytes(picture, "frame.png").size();
            total.oursSeconds = since(start);
        } else {
            total.qt = qtPngSize(picture);
            total.qtSeconds = since(start);
        }
    }
    return total;
}

void print(const std::string& what, const Total& t)
{
    std::printf("%-44s ours %10zu B %8.1f ms   Qt %10zu B %8.1f ms   size %.3f x  time %.3f x\n", what.c_str(), t.ours,
                1000 * t.oursSeconds, t.qt, 1000 * t.qtSeconds, static_cast<double>(t.ours) / static_cast<double>(t.qt),
                t.oursSeconds / t.qtSeconds);
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        Total frames, sheets;
        bool oursFirst = true;
        for (int a = 1; a < argc; ++a) {
            Animation doc;
            Quiet quiet;
            readAnimation(doc, argv[a], quiet);
            const std::string name = std::string(argv[a]).substr(std::string(argv[a]).find_last_of('/') + 1);
            for (const int scale : {1, 4, 16}) {
                Total each;
                for (int k = 0; k < doc.frameCount(); ++k) {
                    each.add(measure(scaledPicture(decodedFrame(doc, k), scale), oursFirst));
                    oursFirst = !oursFirst;
                }
                print(name + " frames x" + std::to_string(scale), each);
                frames.add(each);
            }
            for (const int scale : {1, 4}) {
                const Picture sheet = sheetPicture(doc, scale, sheetLayout(doc, scale, 16, "sheet.png"));
                const Total one = measure(sheet, oursFirst);
                oursFirst = !oursFirst;
                print(name + " sheet x" + std::to_string(scale), one);
                sheets.add(one);
            }
        }
        print("all frames", frames);
        print("all sheets", sheets);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "png_size: %s\n", e.what());
        return 1;
    }
}
