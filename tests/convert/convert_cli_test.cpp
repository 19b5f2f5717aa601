// tarvin-cli convert, run as the user runs it.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <fcntl.h>

#include <chrono>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "coding/colours.h"
#include "coding/decoder.h"
#include "convert/source_files.h"
#include "document/animation.h"
#include "sba/sba_file.h"
#include "support/format_fixtures.h"

namespace tarvin {
namespace {

using testing::drawFrame;
using testing::savePicture;

// What one run of the tool left behind. The status stays apart from the texts because the tests
// tell success (0), a refused input or output (1) and a usage error (2) by it.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the built program as a separate process on pictures drawn into a temporary folder, so exit
// status, both output streams and the written file are seen as a caller sees them.
class ConvertCliTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // QCoreApplication keeps a reference to argc and the argv pointer, so all three must live
        // as long as the application does; locals without static would dangle once this function
        // returns.
        static int argc = 1;
        static char name[] = "convert_cli_tests";
        static char* argv[] = {name, nullptr};
        if (QCoreApplication::instance() == nullptr)
            static QCoreApplication app(argc, argv);
    }

    // Starts the tool inside the temporary folder, waits up to a minute and then collects both
    // streams. EXPECT does not stop on a timeout, so an outcome is returned even then.
    Outcome run(const QStringList& arguments) const
    {
        QProcess process;
        process.setWorkingDirectory(QString::fromStdString(folder_.root().string()));
        process.start(QStringLiteral(TARVIN_CLI), QStringList{"convert"} + arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        Outcome r;
        // A crash has no meaningful exit code; -1 keeps it from matching the 0, 1 or 2 that the
        // tests expect.
        r.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        r.out = process.readAllStandardOutput().toStdString();
        r.err = process.readAllStandardError().toStdString();
        return r;
    }

    // Saves a 160 x 120 white picture with a 50 x 40 block in the given colour and returns its
    // path. The extension in the name matters: the callers ask for both PNG and JPEG.
    QString picture(const std::string& name, QColor colour = Qt::red) const
    {
        return QString::fromStdString(
            savePicture(folder_, name, drawFrame(160, 120, Qt::white, QRect(40, 30, 50, 40), colour)));
    }
    QString path(const std::string& name) const { return QString::fromStdString(folder_.path(name)); }

    support::TempFolder folder_;
};

TEST_F(ConvertCliTest, WritesTheAnimationAndTellsWhatItDid)
{
    const QString a = picture("a.png"), b = picture("b.jpg", Qt::blue);
    const Outcome r = run({a, b, "--mc60", "-o", path("out.sba"), "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
    EXPECT_EQ(o["model"].toString(), "MC60");
    EXPECT_EQ(o["width"].toInt(), 101);
    EXPECT_EQ(o["height"].toInt(), 80);
    EXPECT_EQ(o["dither"].toString(), "ordered");
    EXPECT_FALSE(o["loop"].toBool());
    EXPECT_EQ(o["mode"].toString(), "palette");
    EXPECT_EQ(o["frames"].toInt(), 2);
    const QJsonArray frames = o["frame_details"].toArray();
    ASSERT_EQ(frames.size(), 2);
    EXPECT_TRUE(frames[1].toObject()["source_file"].toString().endsWith("b.jpg"));
    EXPECT_GT(frames[1].toObject()["psnr"].toDouble(), 25);
    const std::vector<std::uint8_t> bytes = support::readFile(folder_.path("out.sba"));
    EXPECT_EQ(o["total_size"].toInt(), static_cast<int>(bytes.size()));
    Animation doc;
    DocumentListener quiet;
    readAnimation(doc, folder_.path("out.sba"), quiet);
    EXPECT_EQ(doc.frameCount(), 2);
    EXPECT_EQ(static_cast<int>(doc.palette().size()), o["colours"].toInt());
    // Each dither's file size and quality; the chosen one's are the file's.
    const QJsonArray dithers = o["dithers"].toArray();
    ASSERT_EQ(dithers.size(), 3);
    for (const QJsonValue& d : dithers) {
        EXPECT_GT(d.toObject()["total_size"].toInt(), 0);
        EXPECT_GT(d.toObject()["psnr"].toDouble(), 20);
        if (d.toObject()["dither"].toString() == "ordered") {
            EXPECT_EQ(d.toObject()["total_size"].toInt(), static_cast<int>(bytes.size()));
        }
    }
    EXPECT_EQ(dithers[0].toObject()["dither"].toString(), "none");

    const Outcome text = run({a, "--cf62", "--colours", "8bit", "--size", "64x48", "--fit", "contain", "--dither",
                              "none", "--loop", "on", "-o", path("small.sba")});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("64x48, CF62 8bit, 1 frame, loop on"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("dither none"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("a.png"), std::string::npos) << text.out;
}

TEST_F(ConvertCliTest, UsageErrorsWriteNothing)
{
    const QString a = picture("a.png");
    const std::vector<QStringList> cases{
        {a, "-o", path("x.sba")},                      // no model
        {a, "--cf62", "--mc60", "-o", path("x.sba")},  // both
        {a, "--cf62"},                                 // no output
        {"--cf62", "-o", path("x.sba")},               // no input
        {a, "--mc60", "--colours", "8bit", "-o", path("x.sba")},
        {a, "--cf62", "--colours", "24bit", "-o", path("x.sba")},
        {a, "--cf62", "--size", "129x128", "-o", path("x.sba")},
        {a, "--mc60", "--size", "101x81", "-o", path("x.sba")},
        {a, "--cf62", "--size", "0x10", "-o", path("x.sba")},
        {a, "--cf62", "--size", "64", "-o", path("x.sba")},
        {a, "--cf62", "--fit", "fill", "-o", path("x.sba")},
        {a, "--cf62", "--dither", "random", "-o", path("x.sba")},
        {a, "--cf62", "--resample", "cubic", "-o", path("x.sba")},
        {a, "--cf62", "--loop", "yes", "-o", path("x.sba")},
        {a, "--cf62", "--background", "notacolour", "-o", path("x.sba")},
        {a, "--cf62", "--frames", "-o", path("x.sba")},
        {a, "--cf62", "--keep", "all", "-o", path("x.sba")},
        {a, "--cf62", "--from", "1s", "-o", path("x.sba")},
        {a, "--cf62", "--to", "-1", "-o", path("x.sba")},
        {a, "--cf62", "--from", "2", "--to", "1.5", "-o", path("x.sba")},
    };
    for (const QStringList& arguments : cases) {
        const Outcome r = run(arguments);
        EXPECT_EQ(r.status, 2) << arguments.join(' ').toStdString() << ": " << r.err;
        EXPECT_FALSE(r.err.empty());
        EXPECT_FALSE(QFile::exists(path("x.sba")));
    }
}

TEST_F(ConvertCliTest, RefusalsLeaveTheOldFileWhole)
{
    const QString a = picture("a.png");
    const std::vector<std::uint8_t> old{1, 2, 3, 4};
    // Four known bytes stand in for an earlier result; any write, even a truncation, would change
    // them.
    const std::string out = folder_.write("old.sba", old);
    struct Case {
        QString input;
        std::string message;
    };
    const std::vector<Case> cases{
        {path("missing.png"), "File not found"},
        {QString::fromStdString(folder_.write("text.gif", {'G', 'I', 'F', '8'})), "Cannot read the picture"},
    };
    for (const Case& c : cases) {
        // The good picture comes first, so the tool has already accepted one input when it meets
        // the bad one. The old file survives only if nothing is written before every input has
        // loaded.
        const Outcome r = run({a, c.input, "--cf62", "-o", QString::fromStdString(out)});
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.input.toStdString()), std::string::npos) << r.err;
        EXPECT_EQ(support::readFile(out), old);
    }
    // An output in a folder that is not there.
    const Outcome r = run({a, "--cf62", "-o", path("nowhere/out.sba")});
    // A missing folder shows up when the file is written, not when the arguments are parsed, hence
    // 1 and not 2.
    EXPECT_EQ(r.status, 1);
    // A good run replaces the file whole.
    ASSERT_EQ(run({a, "--cf62", "-o", QString::fromStdString(out)}).status, 0);
    // More than 18 bytes cannot be the four old ones.
    EXPECT_GT(support::readFile(out).size(), 18u);
}

// An output that is one of the inputs, by any of its names, is refused before anything is read: the
// picture stays.
TEST_F(ConvertCliTest, AnOutputThatIsOneOfTheInputsIsRefused)
{
    const QString a = picture("a.png");
    const QString b = picture("b.png", Qt::blue);
    ASSERT_EQ(::link(folder_.path("b.png").c_str(), folder_.path("linked.png").c_str()), 0);
    const std::vector<std::uint8_t> pictureA = support::readFile(folder_.path("a.png"));
    const std::vector<std::uint8_t> pictureB = support::readFile(folder_.path("b.png"));
    for (const QString& out : {a, QStringLiteral("./b.png"), path("linked.png")}) {
        SCOPED_TRACE(out.toStdString());
        const Outcome r = run({"a.png", "b.png", "--cf62", "-o", out});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("would replace one of its pictures"), std::string::npos) << r.err;
        EXPECT_EQ(support::readFile(folder_.path("a.png")), pictureA);
        EXPECT_EQ(support::readFile(folder_.path("b.png")), pictureB);
    }
}

// The background fills contain's margins in the colour given, each channel its own, by name or number.
TEST_F(ConvertCliTest, TheBackgroundFillsTheMarginsInItsOwnChannels)
{
    picture("wide.png");
    struct Case {
        QString given;
        Colour colour;
    };
    for (const Case& c : {Case{"#3070c0", Colour{0x30, 0x70, 0xC0}}, Case{"#d02010", Colour{0xD0, 0x20, 0x10}},
                          Case{"orange", Colour{255, 165, 0}}}) {
        SCOPED_TRACE(c.given.toStdString());
        const Outcome r = run(
            {"wide.png", "--cf62", "--size", "32x32", "--fit", "contain", "--background", c.given, "-o", "out.sba"});
        ASSERT_EQ(r.status, 0) << r.err;
        Animation doc;
        DocumentListener quiet;
        readAnimation(doc, folder_.path("out.sba"), quiet);
        const Picture frame = decodeFrame(doc, doc.frame(0).code());
        // The 160 x 120 picture fills 32 x 24: four rows of margin above it and below, whose mean is the
        // colour (a dither may mix two levels for it).
        double red = 0, green = 0, blue = 0;
        int count = 0;
        for (const int y : {0, 1, 2, 3, 28, 29, 30, 31})
            for (int x = 0; x < 32; ++x, ++count) {
                red += frame.pixel(x, y).red;
                green += frame.pixel(x, y).green;
                blue += frame.pixel(x, y).blue;
            }
        EXPECT_NEAR(red / count, c.colour.red, 3);
        EXPECT_NEAR(green / count, c.colour.green, 3);
        EXPECT_NEAR(blue / count, c.colour.blue, 3);
    }
}

// An MC60 animation whose first frames have holes and whose last is opaque keeps a transparent entry and
// the holes; the report counts the source frames from 1.
TEST_F(ConvertCliTest, HolesOfEarlierFramesStayWhenTheLastIsOpaque)
{
    // Index 2 is the GIF's transparent one; the first frame's disposal clears the canvas to transparent.
    std::vector<std::uint8_t> first(16, 0), second(16, 1), last(16, 0);
    first[0] = 2;
    second[5] = 2;
    last[15] = 1;
    fixtures::GifFrame a{0, 0, 4, 4, first, 15, 2, 2};
    fixtures::GifFrame b{0, 0, 4, 4, second, 15, 2, 2};
    fixtures::GifFrame c{0, 0, 4, 4, last, 15, 1, -1};
    const std::string file = folder_.write(
        "holes.gif",
        fixtures::gifBytes(fixtures::GifFile{4, 4, {0xFFFF0000, 0xFF0000FF, 0xFF000000, 0xFF000000}, 0, {a, b, c}}));
    const Outcome r = run({QString::fromStdString(file), "--mc60", "--size", "4x4", "--dither", "none", "-o",
                           path("holes.sba"), "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const QJsonArray frames = QJsonDocument::fromJson(QByteArray::fromStdString(r.out))["frame_details"].toArray();
    ASSERT_EQ(frames.size(), 3);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(frames[k].toObject()["source_frame"].toInt(), k + 1);
    Animation doc;
    DocumentListener quiet;
    readAnimation(doc, folder_.path("holes.sba"), quiet);
    ASSERT_EQ(doc.frameCount(), 3);
    EXPECT_EQ(std::count(doc.palette().begin(), doc.palette().end(), transparencyColour), 1);
    const auto transparentPixels = [&](int k) {
        const Picture frame = decodeFrame(doc, doc.frame(k).code());
        std::vector<int> at;
        for (int p = 0; p < 16; ++p)
            if (frame.pixel(p % 4, p / 4) == transparencyColour)
                at.push_back(p);
        return at;
    };
    EXPECT_EQ(transparentPixels(0), std::vector<int>{0});
    EXPECT_EQ(transparentPixels(1), std::vector<int>{5});
    EXPECT_EQ(transparentPixels(2), std::vector<int>{});
}

TEST_F(ConvertCliTest, FrameLimitWarningAndAllFrames)
{
    const QString a = picture("a.png");
    QStringList ten;
    for (int i = 0; i < 10; ++i)
        ten << a;
    // Ten stills are one more than the full-size limit of 9. The extra frame is dropped with a
    // warning on the error stream, yet the run still counts as a success.
    const Outcome limited = run(ten + QStringList{"--cf62", "-o", path("nine.sba")});
    ASSERT_EQ(limited.status, 0);
    EXPECT_NE(limited.err.find("Warning:"), std::string::npos);
    EXPECT_NE(limited.err.find("less than 9 frames"), std::string::npos) << limited.err;
    EXPECT_NE(limited.out.find("9 frames"), std::string::npos);
    const Outcome all = run(ten + QStringList{"--cf62", "--all-frames", "-o", path("ten.sba")});
    ASSERT_EQ(all.status, 0);
    EXPECT_EQ(all.err.find("Warning:"), std::string::npos);
    // With --all-frames nothing is dropped, so the text is a note without the "Warning:" prefix.
    EXPECT_NE(all.err.find("may not show"), std::string::npos) << all.err;
    EXPECT_NE(all.out.find("10 frames"), std::string::npos);
}

// A long GIF whose frames after those the result shows are damaged: they are never decoded, so the
// result, its warnings and its notes are those of the intact file. Converting all frames reaches them.
TEST_F(ConvertCliTest, FramesPastThoseShownAreNotDecoded)
{
    // 60 frames of 50 ms: the first 9 pauses show frames up to 24; frame 40 cannot be decoded.
    fixtures::GifFile gif{16, 16, {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF}, 0, {}};
    const auto withFrames = [&](int count) {
        gif.frames.clear();
        for (int k = 0; k < count; ++k) {
            fixtures::GifFrame frame;
            frame.width = frame.height = 16;
            for (int p = 0; p < 256; ++p)
                frame.indices.push_back(static_cast<std::uint8_t>((p / 16 + k) % 4));
            frame.delay = 5;
            gif.frames.push_back(frame);
        }
        return fixtures::gifBytes(gif);
    };
    const std::vector<std::uint8_t> intact = withFrames(60);
    std::vector<std::uint8_t> damaged = intact;
    // Frame 40's record starts where a file of 40 frames has its trailer; after its control extension (8
    // bytes), descriptor (10), code size and first block's length come its first codes: beyond any table.
    const std::size_t at = withFrames(40).size() - 1 + 8 + 10 + 2;
    ASSERT_EQ(damaged.at(at - 20), 0x21);
    damaged[at] = damaged[at + 1] = 0xFF;
    folder_.write("intact.gif", intact);
    folder_.write("damaged.gif", damaged);

    const struct {
        const char* name;
        QStringList options;
        bool same;
    } cases[] = {
        {"the first 9 pauses", {"--cf62"}, true},
        {"MC60", {"--mc60"}, true},
        {"all frames", {"--cf62", "--all-frames"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome whole = run(QStringList{"intact.gif", "-o", "intact.sba", "--json"} + c.options);
        const Outcome cut = run(QStringList{"damaged.gif", "-o", "damaged.sba", "--json"} + c.options);
        ASSERT_EQ(whole.status, 0) << whole.err;
        ASSERT_EQ(cut.status, 0) << cut.err;
        const auto facts = [](const Outcome& r) {
            QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
            for (const char* name : {"file", "frame_details"})
                o.remove(QLatin1String(name));
            return o;
        };
        EXPECT_EQ(facts(whole) == facts(cut), c.same) << whole.out << "\n" << cut.out;
        EXPECT_EQ(whole.err == cut.err, c.same) << whole.err << "\n" << cut.err;
        EXPECT_EQ(support::readFile(folder_.path("intact.sba")) == support::readFile(folder_.path("damaged.sba")),
                  c.same);
    }
}

TEST_F(ConvertCliTest, PipesInAndOutAndSourcesBeyondTheLimits)
{
    const std::vector<std::uint8_t> gif =
        fixtures::gifBytes(fixtures::GifFile{4,
                                             4,
                                             {0xFFFF0000, 0xFF0000FF},
                                             0,
                                             {fixtures::GifFrame{0, 0, 4, 4, std::vector<std::uint8_t>(16, 0), 15},
                                              fixtures::GifFrame{1, 1, 2, 2, {1, 1, 1, 1}, 15}}});
    const std::string file = folder_.write("clip.gif", gif);
    ASSERT_EQ(run({QString::fromStdString(file), "--mc60", "-o", path("file.sba")}).status, 0);

    // Standard input in, standard output out as a pipe: the same bytes as from and to files, the report
    // on stderr so that it stays out of the file.
    QProcess process;
    process.start(QStringLiteral(TARVIN_CLI), {"convert", "-", "--mc60", "-o", "/dev/stdout"});
    ASSERT_TRUE(process.waitForStarted());
    process.write(reinterpret_cast<const char*>(gif.data()), static_cast<qint64>(gif.size()));
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(60000));
    const QByteArray err = process.readAllStandardError();
    EXPECT_EQ(process.exitCode(), 0) << err.toStdString();
    const QByteArray out = process.readAllStandardOutput();
    const std::vector<std::uint8_t> expected = support::readFile(folder_.path("file.sba"));
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.end()), expected);
    EXPECT_TRUE(err.contains("2 frames")) << err.toStdString();

    // Twenty frames of 150 ms: the whole loop sampled says how much faster it plays, the first frames
    // how much of the time they keep.
    fixtures::GifFile twenty{2, 2, {0xFF000000, 0xFFFFFFFF}, 0, {}};
    for (int n = 0; n < 20; ++n)
        twenty.frames.push_back(fixtures::GifFrame{0, 0, 2, 2, {std::uint8_t(n % 2), 0, 0, 0}, 15});
    const QString loop = QString::fromStdString(folder_.write("twenty.gif", fixtures::gifBytes(twenty)));
    const Outcome whole = run({loop, "--mc60", "--keep", "whole", "-o", path("whole.sba")});
    EXPECT_EQ(whole.status, 0) << whole.err;
    EXPECT_NE(whole.out.find("9 frames"), std::string::npos) << whole.out;
    EXPECT_NE(whole.err.find(
                  "Kept all 3.00 s of the source (100 %), sampled evenly into 9 frames: it plays 2.22 times as fast."),
              std::string::npos)
        << whole.err;
    const Outcome first = run({loop, "--mc60", "-o", path("first.sba")});
    EXPECT_NE(first.err.find("Kept the first 1.35 s of the source's 3.00 s (45 %) at its speed."), std::string::npos)
        << first.err;

    // A FIFO whose writer gives nothing fails after the wait, naming the file, and writes nothing.
    const std::string fifo = folder_.path("fifo.gif");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int holder = ::open(fifo.c_str(), O_RDWR);
    ASSERT_GE(holder, 0);
    const Outcome stuck = run({QString::fromStdString(fifo), "--mc60", "-o", path("fifo.sba")});
    ::close(holder);
    EXPECT_EQ(stuck.status, 1);
    EXPECT_NE(stuck.err.find("fifo.gif"), std::string::npos) << stuck.err;
    EXPECT_FALSE(QFile::exists(path("fifo.sba")));

    // A few bytes claiming a canvas of 400 megapixels are refused before anything is decoded.
    const std::string huge = folder_.write(
        "huge.gif", fixtures::gifBytes(fixtures::GifFile{
                        20000, 20000, {0xFF000000, 0xFFFFFFFF}, 0, {fixtures::GifFrame{0, 0, 1, 1, {1}}}}));
    const Outcome refused = run({QString::fromStdString(huge), "--cf62", "-o", path("huge.sba")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("Cannot read the picture (its 20000x20000 pixels are beyond the 64-megapixel limit"),
              std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("huge.gif"), std::string::npos) << refused.err;
}

// Many inputs are read a few ahead on other threads, one of them a pipe whose writer gives nothing: a
// damaged picture before it is reported at once, not after the pipe's wait of 5 seconds.
TEST_F(ConvertCliTest, AFailureIsReportedAtOnceWhileAPipeAheadStalls)
{
    const QString still = QString::fromStdString(folder_.write(
        "still.png", fixtures::pngBytes(2, 2, std::vector<std::uint32_t>(4, 0xFF336699), fixtures::PngKind::Rgba8)));
    const QString damaged =
        QString::fromStdString(folder_.write("damaged.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0}));
    const std::string fifo = folder_.path("stalled.png");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int holder = ::open(fifo.c_str(), O_RDWR);
    ASSERT_GE(holder, 0);
    const auto start = std::chrono::steady_clock::now();
    // Taken in turn, the damaged picture fails once the threads ahead have come to the pipe after it.
    const Outcome r =
        run({still, still, damaged, QString::fromStdString(fifo), still, "--cf62", "-o", path("out.sba")});
    const auto took = std::chrono::steady_clock::now() - start;
    ::close(holder);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("damaged.png"), std::string::npos) << r.err;
    EXPECT_LT(took, std::chrono::seconds(3));
    EXPECT_FALSE(QFile::exists(path("out.sba")));
}

TEST_F(ConvertCliTest, NumberedPicturesAndFoldersAsOneAnimation)
{
    std::filesystem::create_directory(folder_.path("seq"));
    for (std::uint32_t n = 1; n <= 3; ++n)
        folder_.write("seq/f0" + std::to_string(n) + ".png",
                      fixtures::pngBytes(4, 4, std::vector<std::uint32_t>(16, 0xFF000000u | (n * 60u) << 16),
                                         fixtures::PngKind::Rgba8));
    folder_.write("seq/.hidden.png", {1, 2, 3});
    struct Case {
        QStringList arguments;
        std::vector<int> sources;  // the picture of each frame, from 1
    };
    const std::vector<Case> cases{
        {{path("seq/f%02d.png"), "--frame-time", "150"}, {1, 2, 3}},
        {{path("seq"), "--frame-time", "300"}, {1, 1, 2, 2, 3, 3}},
        {{path("seq"), "--frame-time", "40"}, {1}},
    };
    for (const Case& c : cases) {
        const Outcome r = run(c.arguments + QStringList{"--cf62", "--json", "-o", path("seq.sba")});
        ASSERT_EQ(r.status, 0) << c.arguments.join(' ').toStdString() << ": " << r.err;
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
        std::vector<int> sources;
        for (const QJsonValue f : o["frame_details"].toArray())
            sources.push_back(f.toObject()["source_frame"].toInt());
        EXPECT_EQ(sources, c.sources) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(o["loop"].toBool());
    }
    // Without a frame time a folder is no picture; a frame time under 20 ms is refused.
    EXPECT_EQ(run({path("seq"), "--cf62", "-o", path("seq.sba")}).status, 1);
    EXPECT_EQ(run({path("seq"), "--cf62", "--frame-time", "5", "-o", path("seq.sba")}).status, 2);
    EXPECT_EQ(run({path("seq/g%02d.png"), "--cf62", "--frame-time", "100", "-o", path("seq.sba")}).status, 1);
}

TEST_F(ConvertCliTest, VideoOnThePhonesStepWithATimeRange)
{
    // Made now by ffmpeg: red for 0.6 s, then blue for 0.6 s, at 25 frames a second.
    const std::string clip = folder_.path("clip.mp4");
    const std::string make = "ffmpeg -loglevel error -y -f lavfi -i color=red:s=160x120:r=25:d=0.6 -f lavfi -i "
                             "color=blue:s=160x120:r=25:d=0.6 -filter_complex '[0][1]concat=n=2' -c:v mpeg4 -q:v 2 "
                             "-pix_fmt yuv420p '"
                             + clip + "' </dev/null >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0) << "ffmpeg (scripts/install-deps installs it)";
    struct Case {
        QStringList options;
        int frames;
        const char* colours;  // r or b for each frame, from the first pixel
    };
    const std::vector<Case> cases{
        {{}, 8, "rrrrbbbb"},
        {{"--from", "0.6"}, 4, "bbbb"},
        {{"--from", "0.3", "--to", "0.9"}, 4, "rrbb"},
        {{"--keep", "ping-pong", "--size", "64x48", "--from", "0.3"}, 6, "rrbbbr"},
    };
    for (const Case& c : cases) {
        const Outcome r = run(QStringList{QString::fromStdString(clip), "--cf62", "-o", path("clip.sba")} + c.options);
        ASSERT_EQ(r.status, 0) << r.err;
        Animation doc;
        DocumentListener quiet;
        readAnimation(doc, folder_.path("clip.sba"), quiet);
        ASSERT_EQ(doc.frameCount(), c.frames) << c.options.join(' ').toStdString();
        const QJsonObject o =
            QJsonDocument::fromJson(QByteArray::fromStdString(run(QStringList{QString::fromStdString(clip), "--cf62",
                                                                              "-o", path("clip.sba"), "--json"}
                                                                  + c.options)
                                                                  .out))
                .object();
        // Each output frame is one 150 ms step of the video: its numbers count the steps.
        std::string seen;
        for (const QJsonValue f : o["frame_details"].toArray())
            seen += f.toObject()["source_frame"].toInt() <= 4 ? 'r' : 'b';
        EXPECT_EQ(seen, c.colours) << c.options.join(' ').toStdString();
    }
}

}  // namespace
}  // namespace tarvin
