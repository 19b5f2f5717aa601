// Sprite sheets as a source, run as the user runs tarvin-cli: an animation exported as a sheet, edited as
// a paint program would (decoded, painted on, saved again), and converted back gives the frames as edited,
// pixel for pixel, whether the sheet is found by its JSON or by a grid.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>

#include <optional>
#include <string>
#include <vector>

#include "convert/convert.h"
#include "document/animation.h"
#include "sba/sba_file.h"
#include "support/format_fixtures.h"
#include "support/temp_folder.h"

namespace tarvin {
namespace {

class SheetSource : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "sheet_source_tests";
        static char* argv[] = {name, nullptr};
        if (QCoreApplication::instance() == nullptr)
            static QCoreApplication app(argc, argv);
    }
    // tarvin-cli with these arguments; its standard error when it fails.
    std::string run(const QStringList& arguments) const
    {
        QProcess process;
        process.start(QStringLiteral(TARVIN_CLI), arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
            return {};
        const std::string err = process.readAllStandardError().toStdString();
        return err.empty() ? "failed" : err;
    }
    QString path(const std::string& name) const { return QString::fromStdString(folder_.path(name)); }
    static Animation read(const QString& file)
    {
        Animation doc;
        DocumentListener quiet;
        readAnimation(doc, file.toStdString(), quiet);
        return doc;
    }

    support::TempFolder folder_;
};

struct SheetCase {
    const char* name;
    QString model;
    QSize size;
    QStringList exportOptions;
    int scale, columns;
    QStringList source;  // the convert's input and options, with sheet.png and sheet.json in the test's folder
};

TEST_F(SheetSource, ExportedEditedAndConvertedBackIsWhatWasPainted)
{
    const std::vector<SheetCase> cases{
        {"MC60 by its JSON", "--mc60", {101, 80}, {}, 1, 3, {"sheet.json"}},
        {"CF62 16-bit at twice the size in two columns, by its JSON",
         "--cf62",
         {128, 128},
         {"--scale", "2", "--columns", "2"},
         2,
         2,
         {"sheet.json"}},
        {"MC60 by a grid", "--mc60", {101, 80}, {}, 1, 3, {"sheet.png", "--grid", "3x1"}},
        {"CF62 16-bit by its cells", "--cf62", {128, 128}, {}, 1, 3, {"sheet.png", "--cell", "128x128"}},
    };
    for (const SheetCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Three frames of a box moving over a ground, in colours each coding holds exactly.
        const int w = c.size.width(), h = c.size.height();
        fixtures::GifFile gif{w, h, {0xFF113355u, 0xFFEE8800u, 0xFF00CC66u, 0xFF000000u}, 0, {}};
        for (int k = 0; k < 3; ++k) {
            std::vector<std::uint8_t> indices(std::size_t(w) * std::size_t(h), 0);
            for (int y = 20; y < 40; ++y)
                for (int x = 10 + 20 * k; x < 30 + 20 * k; ++x)
                    indices[std::size_t(y) * std::size_t(w) + std::size_t(x)] = std::uint8_t(1 + k % 2);
            gif.frames.push_back(fixtures::GifFrame{0, 0, w, h, indices, 15});
        }
        folder_.write("source.gif", fixtures::gifBytes(gif));
        ASSERT_EQ(run({"convert", path("source.gif"), c.model, "-o", path("anim.sba")}), "");
        ASSERT_EQ(run(QStringList{"export", path("anim.sba"), "--format", "sheet", "-o", path("sheet.png")}
                      + c.exportOptions),
                  "");

        // Painted on the second frame, saved as a paint program saves: in true colour.
        QImage sheet(path("sheet.png"));
        ASSERT_FALSE(sheet.isNull());
        sheet = sheet.convertToFormat(QImage::Format_RGB32);
        {
            QPainter painter(&sheet);
            const QPoint cell((1 % c.columns) * w * c.scale, (1 / c.columns) * h * c.scale);
            painter.fillRect(QRect(cell + QPoint(50, 50) * c.scale, QSize(7, 5) * c.scale), Qt::white);
        }
        ASSERT_TRUE(sheet.save(path("sheet.png"), "PNG"));

        QStringList convert{"convert"};
        for (const QString& part : c.source)
            convert.push_back(part.startsWith(QLatin1String("sheet")) ? path(part.toStdString()) : part);
        ASSERT_EQ(run(convert + QStringList{c.model, "-o", path("back.sba")}), "");
        const Animation back = read(path("back.sba"));
        ASSERT_EQ(back.frameCount(), 3);
        ASSERT_EQ(back.frameWidth(), w);
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            const std::vector<Colour> shown = convert::shownColours(back, static_cast<std::size_t>(k));
            int differing = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const QRgb painted = sheet.pixel((k % c.columns) * w * c.scale + x * c.scale,
                                                     (k / c.columns) * h * c.scale + y * c.scale);
                    const Colour got = shown[std::size_t(y) * std::size_t(w) + std::size_t(x)];
                    differing += got
                                 != Colour{std::uint8_t(qRed(painted)), std::uint8_t(qGreen(painted)),
                                           std::uint8_t(qBlue(painted))};
                }
            EXPECT_EQ(differing, 0);
        }
        // The white square is there: the edit came through, not the exported frames alone.
        const std::vector<Colour> second = convert::shownColours(back, 1);
        EXPECT_EQ(second[std::size_t(52) * std::size_t(w) + 52], (Colour{255, 255, 255}));
    }
}

TEST_F(SheetSource, ASheetThatDoesNotHoldItsFramesIsRefused)
{
    folder_.write("sheet.png", fixtures::pngBytes(40, 20, fixtures::card(40, 20), fixtures::PngKind::Rgba8));
    const std::string outside =
        R"({"frames": [{"frame": {"x": 0, "y": 0, "w": 20, "h": 20}}, {"frame": {"x": 30, "y": 0, "w": 20, "h": 20}}],
            "meta": {"image": "sheet.png"}})";
    folder_.write("outside.json", std::vector<std::uint8_t>(outside.begin(), outside.end()));
    const std::string other = R"({"name": "not a sheet"})";
    folder_.write("other.json", std::vector<std::uint8_t>(other.begin(), other.end()));
    const struct {
        QStringList arguments;
        const char* says;
    } cases[] = {
        {{path("outside.json")}, "frame 2 lies outside the sheet's 40x20 pixels"},
        {{path("other.json")}, "not a sprite sheet's JSON"},
        {{path("sheet.png"), "--cell", "50x10"}, "holds no cell of that grid"},
        {{path("sheet.png"), "--grid", "2x0"}, "Bad grid '2x0'"},
        {{path("sheet.png"), "--grid", "2x1", "--cell", "20x20"}, "Give one of --grid and --cell."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        const std::string err =
            run(QStringList{"convert"} + c.arguments + QStringList{"--mc60", "-o", path("out.sba")});
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
}

// A JPEG large enough to be decoded at a fraction of its size for the output is read whole as a sheet:
// its cells are in its stored pixels.
TEST_F(SheetSource, ALargeJpegSheetIsReadAtItsFullSize)
{
    constexpr int cell = 256, columns = 4, rows = 2;
    const auto colourOf = [](int k) {
        return 0xFF000000u | std::uint32_t(40 + 25 * k) << 16 | std::uint32_t(200 - 20 * k) << 8 | 90u;
    };
    std::vector<std::uint32_t> pixels(std::size_t(cell * columns) * std::size_t(cell * rows));
    for (int y = 0; y < cell * rows; ++y)
        for (int x = 0; x < cell * columns; ++x)
            pixels[std::size_t(y) * std::size_t(cell * columns) + std::size_t(x)] =
                colourOf(y / cell * columns + x / cell);
    folder_.write("photo.jpg", fixtures::jpegBytes(cell * columns, cell * rows, pixels));
    std::string json = R"({"frames": [)";
    for (int k = 0; k < columns * rows; ++k)
        json += std::string(k > 0 ? "," : "") + R"({"frame": {"x": )" + std::to_string(k % columns * cell)
                + R"(, "y": )" + std::to_string(k / columns * cell) + R"(, "w": 256, "h": 256}})";
    json += R"(], "meta": {"image": "photo.jpg"}})";
    folder_.write("photo.json", std::vector<std::uint8_t>(json.begin(), json.end()));
    const struct {
        const char* name;
        std::string file;
        std::optional<convert::SheetGrid> grid;
    } cases[] = {
        {"by its JSON", folder_.path("photo.json"), std::nullopt},
        {"by its cells", folder_.path("photo.jpg"), convert::SheetGrid{.cellWidth = cell, .cellHeight = cell}},
        {"by its grid", folder_.path("photo.jpg"), convert::SheetGrid{.columns = columns, .rows = rows}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const convert::Sources sources = convert::loadSources({c.file}, convert::LoadOptions{.sheet = c.grid});
        ASSERT_EQ(sources.frames.size(), std::size_t(columns * rows));
        for (std::size_t k = 0; k < sources.frames.size(); ++k) {
            const ArgbPicture& frame = sources.frames[k].image;
            ASSERT_EQ(frame.width(), cell);
            ASSERT_EQ(frame.height(), cell);
            // JPEG is lossy: near the cell's colour, at its middle.
            const std::uint32_t got = frame.pixel(cell / 2, cell / 2), want = colourOf(int(k));
            for (int shift : {0, 8, 16})
                EXPECT_NEAR(int(got >> shift & 0xFF), int(want >> shift & 0xFF), 4) << k;
        }
    }
}

}  // namespace
}  // namespace tarvin
