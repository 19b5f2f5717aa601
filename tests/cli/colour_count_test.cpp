// The colour counts at the edges of an 8-bit colour table (a power of two, 255, 256 and 257) through
// every output whose table they fill: the GIF export, the sprite sheet of an MC60 animation, the
// thumbnail and the MC60 conversion. Run as users run tarvin-cli; the pictures are read back with Qt.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "coding/colours.h"
#include "sba/sba_file.h"
#include "share/share_fixture.h"
#include "support/qt_application.h"
#include "support/sba_bytes.h"
#include "support/temp_folder.h"

namespace tarvin {
namespace {

using share_test::code16;
using share_test::literalCode;

constexpr int width = 17;
constexpr int height = 16;  // 272 pixels: room for 257 colours

// Pixel p's colour number.
int colourOf(int p, int colours)
{
    return p % colours;
}

// A 16-bit animation of one frame with the given number of colours (never the green of transparency).
support::Bytes sixteenBit(int colours)
{
    std::vector<std::uint16_t> codes;
    for (int p = 0; p < width * height; ++p) {
        const int c = colourOf(p, colours);
        codes.push_back(code16(c % 32, c / 32, 5));
    }
    return support::sbaFile({width, height, 1, 0}, {{recordFrame16, literalCode(codes, true)}});
}

// An MC60 animation whose table holds the given number of entries (a file may hold more than an index
// reaches), every entry a pixel's.
support::Bytes palette(int colours)
{
    std::vector<std::uint8_t> table;
    for (int c = 0; c < colours; ++c) {
        const std::uint16_t entry = encodePaletteEntry(Colour{static_cast<std::uint8_t>(17 * (c % 16)),
                                                              static_cast<std::uint8_t>(17 * (c / 16 % 16)),
                                                              static_cast<std::uint8_t>(17 * (c / 256 + 3))});
        table.push_back(static_cast<std::uint8_t>(entry & 0xFF));
        table.push_back(static_cast<std::uint8_t>(entry >> 8));
    }
    std::vector<std::uint16_t> indices;
    for (int p = 0; p < width * height; ++p)
        indices.push_back(static_cast<std::uint16_t>(colourOf(p, std::min(colours, 256))));
    return support::sbaFile({width, height, 1, 0},
                            {{recordPalette, table}, {recordFramePalette, literalCode(indices, false)}});
}

class ColourCount : public testing::TestWithParam<int> {
protected:
    QString dir() const { return QString::fromStdString(folder_.root().string()); }
    QString path(const QString& name) const { return QDir(dir()).filePath(name); }

    struct Result {
        int status = -1;
        QString out, err;
    };
    Result run(const QStringList& arguments) const
    {
        QProcess process;
        process.setWorkingDirectory(dir());
        process.start(QStringLiteral(TARVIN_CLI), arguments);
        EXPECT_TRUE(process.waitForFinished(120000)) << arguments.join(' ').toStdString();
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromLocal8Bit(process.readAllStandardOutput()),
                QString::fromLocal8Bit(process.readAllStandardError())};
    }

    // The frame as the BMP export shows it.
    QImage bmpOf(const QString& file) const
    {
        const Result result = run({"export", file, "--out-dir", "bmp"});
        EXPECT_EQ(result.status, 0) << result.err.toStdString();
        return QImage(path(result.out.trimmed()), "bmp").convertToFormat(QImage::Format_RGB32);
    }

    // How many pixels differ; the picture must have the frame's size.
    static int differences(const QImage& got, const QImage& expected)
    {
        EXPECT_EQ(got.size(), expected.size());
        if (got.size() != expected.size())
            return -1;
        int count = 0;
        const QImage rgb = got.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                count += rgb.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
        return count;
    }

    void SetUp() override { ASSERT_TRUE(QDir(dir()).mkpath("bmp")); }

    support::TempFolder folder_;
};

// Up to 256 colours every pixel keeps its colour; of 257 one frame is reduced to 256, and the user is told.
TEST_P(ColourCount, Gif)
{
    const int colours = GetParam();
    folder_.write("a.sba", sixteenBit(colours));
    const Result result = run({"export", "a.sba", "--format", "gif"});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    const QImage gif(path("a.gif"), "gif");
    const QImage expected = bmpOf("a.sba");
    if (colours <= 256) {
        EXPECT_EQ(differences(gif, expected), 0);
        EXPECT_TRUE(result.err.isEmpty()) << result.err.toStdString();
    } else {
        std::set<QRgb> shown;
        const QImage rgb = gif.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < rgb.height(); ++y)
            for (int x = 0; x < rgb.width(); ++x)
                shown.insert(rgb.pixel(x, y));
        EXPECT_EQ(shown.size(), 256u);
        EXPECT_TRUE(result.err.contains("reduced")) << result.err.toStdString();
    }
}

// An MC60 sheet is indexed with the animation's own table, its pixels those of the BMP export.
TEST_P(ColourCount, Mc60Sheet)
{
    const int colours = GetParam();
    folder_.write("a.sba", palette(colours));
    const Result result = run({"export", "a.sba", "--format", "sheet"});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    const QImage sheet(path("a.png"), "png");
    EXPECT_EQ(sheet.format(), QImage::Format_Indexed8);
    EXPECT_LE(sheet.colorCount(), 256);
    EXPECT_EQ(differences(sheet, bmpOf("a.sba")), 0);
    QFile json(path("a.json"));
    ASSERT_TRUE(json.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(json.readAll())["meta"]["format"].toString(), "I8");
}

// The thumbnail keeps every colour: in a table while they fit beside the transparent entry, else in full
// colour.
TEST_P(ColourCount, Thumbnail)
{
    folder_.write("a.sba", sixteenBit(GetParam()));
    const Result result = run({"thumbnail", "a.sba", "a.png", "--size", QString::number(width)});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    const QImage png(path("a.png"), "png");
    ASSERT_EQ(png.size(), QSize(width, width));
    // The frame is centred: one row of the square is left clear.
    EXPECT_EQ(differences(png.copy(0, 0, width, height).convertToFormat(QImage::Format_RGB32), bmpOf("a.sba")), 0);
}

// A picture of that many colours, with see-through pixels or without, converts to an MC60 table of at most
// 256 entries, the transparent one among them.
TEST_P(ColourCount, Mc60Conversion)
{
    const int colours = GetParam();
    for (const bool holes : {false, true}) {
        SCOPED_TRACE(holes ? "with see-through pixels" : "opaque");
        QImage picture(width, height, QImage::Format_ARGB32);
        for (int p = 0; p < width * height; ++p) {
            const int c = colourOf(p, colours);
            picture.setPixel(p % width, p / width, qRgb(17 * (c % 16), 17 * (c / 16 % 16), 17 * (c / 256 + 3)));
        }
        if (holes)
            for (int x = 0; x < width; ++x)
                picture.setPixel(x, 0, qRgba(0, 0, 0, 0));
        ASSERT_TRUE(picture.save(path("in.png"), "png"));
        const Result result = run({"convert", "in.png", "--mc60", "--size", "17x16", "-o", "out.sba"});
        ASSERT_EQ(result.status, 0) << result.err.toStdString();
        const AnimationInfo info = readAnimationInfo(path("out.sba").toStdString());
        EXPECT_LE(info.palette.size(), 256u);
        const auto transparent = std::count(info.palette.begin(), info.palette.end(), transparencyColour);
        EXPECT_EQ(transparent, holes ? 1 : 0);
        if (colours < 256) {
            EXPECT_EQ(info.palette.size(), static_cast<std::size_t>(colours + (holes ? 1 : 0)));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Edges, ColourCount, testing::Values(2, 16, 128, 255, 256, 257),
                         [](const testing::TestParamInfo<int>& p) { return std::to_string(p.param) + "Colours"; });

}  // namespace
}  // namespace tarvin
