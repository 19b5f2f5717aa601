// Runs the built tarvin-cli on files made here and checks its exit status, output and the files it leaves.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <sys/stat.h>

#include <functional>
#include <map>

#include "coding/colours.h"
#include "document/animation.h"
#include "sba/sba_file.h"
#include "support/animation_builder.h"
#include "support/bmp_bytes.h"
#include "support/qt_application.h"
#include "support/sba_bytes.h"
#include "support/temp_folder.h"

// Failures show the text, not its UTF-16 units.
static void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace tarvin {
namespace {

struct Result {
    int status = -1;
    QString out;
    QString err;
};

using Pixels = std::function<Colour(int x, int y)>;

// An uncompressed BMP: 24 bits per pixel, or 8 with a table of the colours used (at most 256).
// A top-down picture stores a negative height.
QByteArray qBytes(const support::Bytes& b)
{
    return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}

QByteArray bmpFile(int width, int height, int bitsPerPixel, const Pixels& pixels, bool topDown = false)
{
    return qBytes(support::bmp(width, height, pixels, {.bitsPerPixel = bitsPerPixel, .topDown = topDown}));
}

constexpr int recordHead = static_cast<int>(recordHeadSize);

// A file's size: the header and records of the given bytes.
int recordsAfterHeader(int bytes)
{
    return static_cast<int>(headerSize) + bytes;
}

// Distinct in every coding, and far from the colours that turn transparent.
Colour pictureColour(int k)
{
    return Colour{static_cast<std::uint8_t>((k % 8) * 32), 64, static_cast<std::uint8_t>((k / 8) * 128)};
}

Pixels plain(Colour c)
{
    return [c](int, int) { return c; };
}

// A frame of one colour begins with a repeat run: its pixel unit is the code of that colour.
int firstCode(const Animation& doc, int frame)
{
    const CodedFrame& f = doc.frames().at(static_cast<std::size_t>(frame));
    if (doc.colourMode() == ColourMode::Colour16)
        return f.data.at(1) | (f.data.at(2) << 8);
    return f.data.at(1);
}

struct Loaded {
    Animation doc;
    bool loop = false;
};

class LoopListener : public DocumentListener {
public:
    void loopFlag(bool flag) override { loop = flag; }
    bool loop = false;
};

// The document of an animation with one-colour frames, each given by its code.
Animation animationOf(ColourMode mode, int width, int height, const std::vector<int>& codes,
                      std::vector<Colour> palette = {})
{
    support::AnimationBuilder doc;
    doc.mode(mode).size(width, height).palette(std::move(palette));
    for (int code : codes) {
        // Fewer than 128 pixels: one repeat run.
        std::vector<std::uint8_t> run{static_cast<std::uint8_t>(width * height),
                                      static_cast<std::uint8_t>(code & 0xFF)};
        if (mode == ColourMode::Colour16)
            run.push_back(static_cast<std::uint8_t>(code >> 8));
        doc.frame(std::move(run));
    }
    return doc.build();
}

class CliTest : public ::testing::Test {
protected:
    QString dir() const { return QString::fromStdString(folder_.root().string()); }
    QString path(const QString& name) const { return QDir(dir()).filePath(name); }

    Result run(const QStringList& arguments) const
    {
        QProcess process;
        process.setWorkingDirectory(dir());
        process.start(QStringLiteral(TARVIN_CLI), arguments);
        EXPECT_TRUE(process.waitForFinished(60000)) << arguments.join(' ').toStdString();
        Result result;
        result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
        result.err = QString::fromLocal8Bit(process.readAllStandardError());
        return result;
    }

    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    QByteArray read(const QString& name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool exists(const QString& name) const { return QFile::exists(path(name)); }

    void writeAnimation(const QString& name, const Animation& doc, bool loop) const
    {
        const std::vector<std::uint8_t> bytes = animationBytes(doc, loop);
        write(name, QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    }
    Loaded load(const QString& name) const
    {
        Loaded loaded;
        LoopListener listener;
        readAnimation(loaded.doc, QFile::encodeName(path(name)).toStdString(), listener);
        loaded.loop = listener.loop;
        return loaded;
    }

    // Pictures p0.bmp, p1.bmp, ... of one colour each: pictureColour(first + k).
    QStringList pictures(int count, int width, int height, int bitsPerPixel, int first = 0) const
    {
        QStringList names;
        for (int k = 0; k < count; ++k) {
            const QString name = QStringLiteral("p%1.bmp").arg(first + k);
            write(name, bmpFile(width, height, bitsPerPixel, plain(pictureColour(first + k))));
            names << path(name);
        }
        return names;
    }

    // Every file in the folder with its bytes: what a refused command must leave as it was.
    std::map<QString, QByteArray> snapshot() const
    {
        std::map<QString, QByteArray> files;
        for (const QString& name : QDir(dir()).entryList(QDir::Files | QDir::Hidden))
            files[name] = read(name);
        return files;
    }

    struct Refusal {
        QStringList arguments;
        QString message;
    };
    // Each is refused with exit 1 and its message on stderr, and leaves every file as it was.
    void expectRefused(const std::vector<Refusal>& refusals) const
    {
        const auto before = snapshot();
        for (const Refusal& r : refusals) {
            SCOPED_TRACE(r.arguments.join(' ').toStdString());
            const Result result = run(r.arguments);
            EXPECT_EQ(result.status, 1);
            EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
            EXPECT_TRUE(result.err.contains(r.message)) << result.err.toStdString();
            EXPECT_EQ(snapshot(), before);
        }
    }

    support::TempFolder folder_;
};

// --- usage -------------------------------------------------------------------------------------

TEST_F(CliTest, UsageErrorsExitWith2AndTouchNothing)
{
    writeAnimation("anim.sba", animationOf(ColourMode::Colour8, 2, 2, {0x03, 0xE0}), false);
    write("a.bmp", bmpFile(2, 2, 24, plain(pictureColour(1))));
    const auto before = snapshot();

    const std::vector<QStringList> cases = {
        {},
        {"play", "anim.sba"},
        {"--frobnicate"},
        {"--version", "info"},
        {"info"},
        {"info", "anim.sba", "anim.sba"},
        {"info", "anim.sba", "--bogus"},
        {"info", "anim.sba", "-o", "out.sba"},
        {"export"},
        {"export", "anim.sba", "--frame"},
        {"export", "anim.sba", "--frame", "0"},
        {"export", "anim.sba", "--frame", "x"},
        {"export", "anim.sba", "--frame", "1", "--frame", "2"},
        {"new", "-o", "out.sba", "a.bmp"},
        {"new", "--cf62", "--mc60", "-o", "out.sba", "a.bmp"},
        {"new", "--cf62", "a.bmp"},
        {"new", "--cf62", "-o", "out.sba"},
        {"new", "--mc60", "-o", "out.sba", "-o", "other.sba", "a.bmp"},
        {"new", "--cf62", "--json", "-o", "out.sba", "a.bmp"},
        {"add", "anim.sba", "a.bmp"},
        {"add", "anim.sba", "--after", "1"},
        {"add", "anim.sba", "--after", "0", "a.bmp"},
        {"add", "anim.sba", "--after", "-1", "a.bmp"},
        {"add", "anim.sba", "--after", "one", "a.bmp"},
        {"delete", "anim.sba"},
        {"delete", "anim.sba", "0"},
        {"delete", "anim.sba", "1x"},
        {"delete", "anim.sba", "+1"},
        {"delete", "anim.sba", "1", "2"},
        {"loop", "anim.sba"},
        {"loop", "anim.sba", "yes"},
        {"loop", "anim.sba", "on", "off"},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const Result result = run(arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(result.out.isEmpty());
        EXPECT_TRUE(result.err.contains("tarvin-cli --help")) << result.err.toStdString();
    }
    EXPECT_EQ(snapshot(), before);
}

// Options read the usual ways: "--name=value", a short option's value joined to it, and "--" before names
// that start with a dash.
TEST_F(CliTest, OptionsReadInEveryUsualForm)
{
    writeAnimation("anim.sba", animationOf(ColourMode::Colour8, 2, 2, {0x03, 0x04, 0x05}), true);
    writeAnimation("-anim.sba", animationOf(ColourMode::Colour8, 2, 2, {0x03, 0x04, 0x05}), true);
    struct Case {
        QStringList arguments;
        QString written;
        int frames;
        bool loop;
    };
    const Case cases[] = {
        {{"delete", "anim.sba", "2", "-oa.sba"}, "a.sba", 2, true},
        {{"loop", "-ob.sba", "anim.sba", "off"}, "b.sba", 3, false},
        {{"delete", "--o=c.sba", "anim.sba", "3"}, "c.sba", 2, true},
        {{"loop", "-o", "d.sba", "--", "-anim.sba", "off"}, "d.sba", 3, false},
        {{"delete", "-o", "-e.sba", "anim.sba", "1"}, "-e.sba", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Result result = run(c.arguments);
        ASSERT_EQ(result.status, 0) << result.err.toStdString();
        const Loaded written = load(c.written);
        EXPECT_EQ(written.doc.frameCount(), c.frames);
        EXPECT_EQ(written.loop, c.loop);
    }
    EXPECT_EQ(load("anim.sba").doc.frameCount(), 3);
}

TEST_F(CliTest, HelpShowsEveryCommandWithAnExample)
{
    for (const QStringList& arguments : {QStringList{"--help"}, QStringList{"-h"}, QStringList{"delete", "--help"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const Result result = run(arguments);
        EXPECT_EQ(result.status, 0);
        for (const char* synopsis : {"info FILE.sba [--json]", "export FILE.sba [--frame N] [--out-dir DIR]",
                                     "new (--cf62 | --mc60) [--loop] -o OUT.sba PICTURE.bmp...",
                                     "add FILE.sba --after N [-o OUT.sba] PICTURE.bmp...",
                                     "delete FILE.sba N [-o OUT.sba]", "loop FILE.sba on|off [-o OUT.sba]"})
            EXPECT_TRUE(result.out.contains(synopsis)) << synopsis;
        for (const char* command : {"info", "export", "new", "add", "delete", "loop"})
            EXPECT_TRUE(result.out.contains(QStringLiteral("Example: tarvin-cli %1 ").arg(command))) << command;
        EXPECT_TRUE(result.out.contains("Licence GPL-3.0-or-later"));
    }
}

// Each line of the help fits a terminal of 80 columns, the tool's and each command's alike.
TEST_F(CliTest, HelpLinesFitEightyColumns)
{
    for (const QStringList& arguments : {QStringList{"--help"}, QStringList{"convert", "--help"}}) {
        const Result result = run(arguments);
        ASSERT_EQ(result.status, 0);
        for (const QString& line : result.out.split('\n'))
            EXPECT_LE(line.size(), 80) << line.toStdString();
    }
}

TEST_F(CliTest, VersionIsTheProjectVersion)
{
    const Result result = run({"--version"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, QStringLiteral("tarvin-cli " TARVIN_VERSION "\n"
                                         "Copyright 2026 Tarvin developers.\n"
                                         "Licence GPL-3.0-or-later: GNU GPL version 3 or later "
                                         "<https://www.gnu.org/licenses/gpl.html>.\n"
                                         "This is free software: you are free to change and redistribute it.\n"
                                         "There is NO WARRANTY, to the extent permitted by law.\n"));
}

TEST_F(CliTest, AnOutputThatCannotBeWrittenIsAFailure)
{
    writeAnimation("anim.sba", animationOf(ColourMode::Colour8, 2, 2, {0x10}), false);
    for (const QStringList& arguments : {QStringList{"--help"}, QStringList{"info", "anim.sba", "--json"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        QProcess process;
        process.setWorkingDirectory(dir());
        process.setStandardOutputFile("/dev/full");
        process.start(QStringLiteral(TARVIN_CLI), arguments);
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 1);
        EXPECT_TRUE(process.readAllStandardError().contains("Cannot write the output"));
    }
}

// --- info ----------------------------------------------------------------------------------------

TEST_F(CliTest, InfoJsonDescribesEachColourMode)
{
    // The file format's own examples: an 8-bit frame, a 16-bit pair, a palette of three colours.
    const QByteArray colour8 =
        qBytes(support::sbaFile({.width = 2, .height = 1, .frameCount = 1, .loop = 1}, {{recordFrame8, {0x02, 0xE0}}}));
    Animation highColour = animationOf(ColourMode::Colour16, 3, 2, {0x0020, 0xFFFF});
    Animation palette = animationOf(ColourMode::Palette, 4, 4, {2}, {{0, 0, 0}, {20, 50, 90}, {0, 250, 3}});
    write("c8.sba", colour8);
    writeAnimation("c16.sba", highColour, false);
    writeAnimation("pal.sba", palette, true);

    struct Case {
        QString file;
        int width, height;
        QString mode;
        bool loop;
        QList<int> sizes;
        int totalSize;
    };
    const std::vector<Case> cases = {
        {"c8.sba", 2, 1, "8bit", true, {2}, 24},
        {"c16.sba", 3, 2, "16bit", false, {3, 3}, recordsAfterHeader(2 * (recordHead + 3))},
        {"pal.sba", 4, 4, "palette", true, {2}, recordsAfterHeader(recordHead + 6 + recordHead + 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const Result result = run({"info", c.file, "--json"});
        ASSERT_EQ(result.status, 0) << result.err.toStdString();
        QJsonParseError error;
        const QJsonDocument json = QJsonDocument::fromJson(result.out.toUtf8(), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << result.out.toStdString();
        ASSERT_TRUE(json.isObject());
        const QJsonObject info = json.object();
        EXPECT_EQ(info["width"].toInt(-1), c.width);
        EXPECT_EQ(info["height"].toInt(-1), c.height);
        EXPECT_EQ(info["mode"].toString(), c.mode);
        ASSERT_TRUE(info["loop"].isBool());
        EXPECT_EQ(info["loop"].toBool(), c.loop);
        EXPECT_EQ(info["frames"].toInt(-1), c.sizes.size());
        EXPECT_EQ(info["total_size"].toInt(-1), c.totalSize);
        QList<int> sizes;
        for (const QJsonValue& size : info["frame_sizes"].toArray())
            sizes << size.toInt(-1);
        EXPECT_EQ(sizes, c.sizes);
        EXPECT_EQ(info.contains("palette"), c.mode == "palette");
        EXPECT_EQ(info.contains("colours"), c.mode == "palette");
    }

    const QJsonObject info = QJsonDocument::fromJson(run({"info", "pal.sba", "--json"}).out.toUtf8()).object();
    EXPECT_EQ(info["colours"].toInt(-1), 3);
    // As the file stores them: 4 bits a channel, the transparent entry shown green.
    const QJsonArray expected{QJsonArray{0, 0, 0}, QJsonArray{17, 51, 85}, QJsonArray{0, 255, 0}};
    EXPECT_EQ(info["palette"].toArray(), expected);
}

TEST_F(CliTest, InfoPrintsTheFactsForAPerson)
{
    writeAnimation("pal.sba", animationOf(ColourMode::Palette, 7, 3, {1, 0}, {{0, 0, 0}, {255, 0, 0}}), true);
    writeAnimation("c8.sba", animationOf(ColourMode::Colour8, 2, 1, {0xE0}), false);
    const struct {
        QString file;
        std::vector<const char*> lines;
    } cases[] = {
        {"pal.sba",
         {"pal.sba\n", "Size:        7x3\n", "Mode:        palette, 2 colours\n", "Loop:        on\n",
          "Frames:      2\n", "Total size:  38 bytes\n", "Frame sizes: 2 2 bytes\n", "Palette: #000000 #ff0000\n"}},
        {"c8.sba",
         {"c8.sba\n", "Size:        2x1\n", "Mode:        8bit\n", "Loop:        off\n", "Frames:      1\n",
          "Total size:  24 bytes\n", "Frame sizes: 2 bytes\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const Result result = run({"info", c.file});
        ASSERT_EQ(result.status, 0) << result.err.toStdString();
        for (const char* line : c.lines)
            EXPECT_TRUE(result.out.contains(line)) << line << "in\n" << result.out.toStdString();
    }
}

TEST_F(CliTest, UnreadableAnimationsAreRefusedByEveryCommand)
{
    const support::Bytes header = support::sbaHeader({.width = 2, .height = 1, .frameCount = 1, .loop = 1});
    write("short.sba", qBytes(support::Bytes(header.begin(), header.begin() + 8)));
    write("empty.sba", qBytes(support::operator+(header, {0x00})));  // one stray byte, no record
    write("p.bmp", bmpFile(2, 1, 24, plain(pictureColour(0))));
    QDir(dir()).mkdir("folder.sba");
    const auto before = snapshot();

    struct Case {
        QString file;
        QString cause;
    };
    const std::vector<Case> files = {
        {"missing.sba", "File not found"},
        {"short.sba", "Read beyond end of file"},
        {"empty.sba", "No frame in the file"},
        {"folder.sba", "Invalid file name"},
    };
    for (const Case& c : files) {
        for (const QStringList& command :
             {QStringList{"info", c.file}, QStringList{"info", c.file, "--json"}, QStringList{"export", c.file},
              QStringList{"add", c.file, "--after", "1", "p.bmp"}, QStringList{"delete", c.file, "1"},
              QStringList{"loop", c.file, "on"}, QStringList{"loop", c.file, "off", "-o", "out.sba"}}) {
            SCOPED_TRACE(command.join(' ').toStdString());
            const Result result = run(command);
            EXPECT_EQ(result.status, 1);
            EXPECT_TRUE(result.out.isEmpty());
            EXPECT_TRUE(result.err.contains(c.cause)) << result.err.toStdString();
            EXPECT_TRUE(result.err.contains(c.file)) << result.err.toStdString();
        }
    }
    EXPECT_EQ(snapshot(), before);
}

// --- export --------------------------------------------------------------------------------------

struct BmpHeader {
    int bitsPerPixel;
    int tableEntries;
    int width;
    int height;
};

BmpHeader headerOf(const QByteArray& bmp)
{
    auto at = [&bmp](int offset, int bytes) {
        std::uint32_t v = 0;
        for (int i = bytes - 1; i >= 0; --i)
            v = (v << 8) | static_cast<std::uint8_t>(bmp.at(offset + i));
        return static_cast<std::int32_t>(v);
    };
    const int offset = at(10, 4);
    return BmpHeader{at(28, 2), (offset - 14 - at(14, 4)) / 4, at(18, 4), at(22, 4)};
}

TEST_F(CliTest, ExportWritesEveryFrameAsTheWindowShowsIt)
{
    struct Case {
        Animation doc;
        int bitsPerPixel;
        int tableEntries;
    };
    const std::vector<Case> cases = {
        {animationOf(ColourMode::Colour8, 3, 2, {0xE0, 0x03, 0xFF}), 8, 256},
        {animationOf(ColourMode::Colour16, 3, 2, {0xF820, 0x003F, 0xE000}), 32, 0},
        {animationOf(ColourMode::Palette, 3, 2, {1, 0, 2}, {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}, {255, 255, 255}}), 8,
         4},
    };
    const std::vector<std::vector<Colour>> expected = {{{255, 0, 0}, {0, 0, 255}, {255, 255, 255}},
                                                       {{255, 0, 0}, {0, 0, 255}, transparencyColour},
                                                       {{255, 0, 0}, {0, 0, 0}, {0, 0, 255}}};
    for (std::size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(c);
        const QString name = QStringLiteral("anim%1.sba").arg(c);
        writeAnimation(name, cases[c].doc, false);
        const Result result = run({"export", path(name)});
        ASSERT_EQ(result.status, 0) << result.err.toStdString();
        const QString base = path(name).chopped(4);
        EXPECT_EQ(result.out, QStringLiteral("%1[1].bmp\n%1[2].bmp\n%1[3].bmp\n").arg(base));
        for (int k = 0; k < 3; ++k) {
            const QString picture = name.chopped(4) + QStringLiteral("[%1].bmp").arg(k + 1);
            const BmpHeader header = headerOf(read(picture));
            EXPECT_EQ(header.bitsPerPixel, cases[c].bitsPerPixel);
            EXPECT_EQ(header.tableEntries, cases[c].tableEntries);
            EXPECT_EQ(header.width, 3);
            EXPECT_EQ(std::abs(header.height), 2);
            const QImage image(path(picture));
            ASSERT_FALSE(image.isNull()) << picture.toStdString();
            const Colour& want = expected[c][static_cast<std::size_t>(k)];
            EXPECT_EQ(image.pixel(2, 1), qRgb(want.red, want.green, want.blue)) << picture.toStdString();
        }
    }
}

TEST_F(CliTest, ExportOneFrameIntoAFolder)
{
    writeAnimation("logo.sba", animationOf(ColourMode::Colour8, 2, 2, {0xE0, 0x03, 0xFF}), false);
    ASSERT_TRUE(QDir(dir()).mkdir("out"));
    const Result result = run({"export", "logo.sba", "--frame", "2", "--out-dir", "out"});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, "out/logo[2].bmp\n");
    EXPECT_EQ(QDir(path("out")).entryList(QDir::Files), QStringList{"logo[2].bmp"});
    EXPECT_EQ(QImage(path("out/logo[2].bmp")).pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_FALSE(exists("logo[2].bmp"));
}

TEST_F(CliTest, ExportRefusesAMissingFrameOrFolder)
{
    writeAnimation("logo.sba", animationOf(ColourMode::Colour8, 2, 2, {0xE0, 0x03}), false);
    write("file", "not a folder");
    ASSERT_TRUE(QDir(dir()).mkdir("taken"));
    ASSERT_TRUE(QDir(path("taken")).mkdir("logo[1].bmp"));
    ASSERT_TRUE(QDir(dir()).mkdir("locked"));
    write("locked/logo[2].bmp", "an older picture");
    ASSERT_EQ(::chmod(QFile::encodeName(path("locked/logo[2].bmp")).constData(), 0444), 0);
    // Neither leaves the first picture written when the second cannot be.
    expectRefused({
        {{"export", "logo.sba", "--frame", "3"}, "No frame 3 (the animation has 2 frames): logo.sba"},
        {{"export", "logo.sba", "--frame", "99999999999"}, "No frame"},
        {{"export", "logo.sba", "--out-dir", "nowhere"}, "Folder not found (nowhere)"},
        {{"export", "logo.sba", "--out-dir", "file"}, "Not a folder (file)"},
        {{"export", "logo.sba", "--out-dir", "taken"}, "Invalid file name (Is a directory): taken/logo[1].bmp"},
        {{"export", "logo.sba", "--out-dir", "locked"}, "Access denied: locked/logo[2].bmp"},
    });
    EXPECT_EQ(QDir(path("locked")).entryList(QDir::Files), QStringList{"logo[2].bmp"});
    EXPECT_FALSE(exists("nowhere"));
}

// --- new -----------------------------------------------------------------------------------------

TEST_F(CliTest, NewCodesThePicturesInTheModelsColours)
{
    struct Case {
        QString model;
        int bitsPerPixel;
        ColourMode mode;
        bool loop;
    };
    const std::vector<Case> cases = {
        {"--cf62", 24, ColourMode::Colour16, false},
        {"--cf62", 8, ColourMode::Colour8, true},
        {"--mc60", 24, ColourMode::Palette, true},
        {"--mc60", 8, ColourMode::Palette, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model.toStdString() + " " + std::to_string(c.bitsPerPixel));
        QStringList arguments{"new", c.model, "-o", "new.sba"};
        if (c.loop)
            arguments << "--loop";
        arguments << pictures(3, 5, 4, c.bitsPerPixel);
        const Result result = run(arguments);
        ASSERT_EQ(result.status, 0) << result.err.toStdString();
        EXPECT_TRUE(result.err.isEmpty()) << result.err.toStdString();
        const Loaded loaded = load("new.sba");
        const Animation& doc = loaded.doc;
        EXPECT_EQ(loaded.loop, c.loop);
        EXPECT_EQ(doc.colourMode(), c.mode);
        EXPECT_EQ(doc.frameWidth(), 5);
        EXPECT_EQ(doc.frameHeight(), 4);
        ASSERT_EQ(doc.frameCount(), 3);
        for (int k = 0; k < 3; ++k) {
            const Colour colour = pictureColour(k);
            switch (c.mode) {
            case ColourMode::Colour16: EXPECT_EQ(firstCode(doc, k), encodeColour16(colour)); break;
            case ColourMode::Colour8: EXPECT_EQ(firstCode(doc, k), encodeColour8(colour)); break;
            case ColourMode::Palette:
                EXPECT_EQ(firstCode(doc, k), k);
                EXPECT_EQ(doc.palette().at(static_cast<std::size_t>(k)),
                          decodePaletteEntry(static_cast<std::uint8_t>(encodePaletteEntry(colour) & 0xFF),
                                             static_cast<std::uint8_t>(encodePaletteEntry(colour) >> 8)));
                break;
            }
        }
    }
}

// The window shows "256[cutted!]" in its colours label; here it becomes a warning, and the file is written.
TEST_F(CliTest, NewWarnsWhenTheColourTableIsFull)
{
    write("many.bmp", bmpFile(17, 16, 24, [](int x, int y) {
              return Colour{static_cast<std::uint8_t>(15 * x), static_cast<std::uint8_t>(16 * y), 7};
          }));
    write("few.bmp", bmpFile(17, 16, 24, plain(pictureColour(3))));
    const Result full = run({"new", "--mc60", "-o", "full.sba", "many.bmp"});
    ASSERT_EQ(full.status, 0) << full.err.toStdString();
    EXPECT_TRUE(full.err.startsWith("Warning: Colors: 256[cutted!]\n")) << full.err.toStdString();
    EXPECT_EQ(load("full.sba").doc.palette().size(), 256u);

    const Result fits = run({"new", "--mc60", "-o", "fits.sba", "few.bmp"});
    ASSERT_EQ(fits.status, 0);
    EXPECT_TRUE(fits.err.isEmpty()) << fits.err.toStdString();
}

TEST_F(CliTest, NewKeepsToTheFrameLimits)
{
    const QString fullSize = "Warning: Frame limit exceed:\nFor fullscreen animations there must be\nless than 9 "
                             "frames.\nSome frame(s) was not added\n";
    const QString smaller = "Warning: Frame limit exceed:\nFor non-fullscreen animations\nthere must beless than 6 "
                            "frames.\nSome frame(s) was not added\n";
    struct Case {
        QString model;
        int width, height, pictures, frames;
        QString warning;
    };
    const std::vector<Case> cases = {
        {"--cf62", 128, 128, 10, 9, fullSize}, {"--cf62", 128, 128, 9, 9, ""},
        {"--cf62", 128, 100, 7, 6, smaller},   {"--cf62", 128, 100, 6, 6, ""},
        {"--mc60", 101, 80, 10, 9, fullSize},  {"--mc60", 100, 80, 7, 6, smaller},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model.toStdString() + " " + std::to_string(c.width) + "x" + std::to_string(c.height) + " "
                     + std::to_string(c.pictures));
        const Result result =
            run(QStringList{"new", c.model, "-o", "limit.sba"} + pictures(c.pictures, c.width, c.height, 24));
        ASSERT_EQ(result.status, 0) << result.err.toStdString();
        EXPECT_EQ(result.err, c.warning);
        const Loaded loaded = load("limit.sba");
        ASSERT_EQ(loaded.doc.frameCount(), c.frames);
        if (loaded.doc.colourMode() != ColourMode::Palette) {
            for (int k = 0; k < c.frames; ++k)
                EXPECT_EQ(firstCode(loaded.doc, k), encodeColour16(pictureColour(k))) << k;
        }
    }
}

TEST_F(CliTest, NewRefusesWhatTheWindowRefusesAndWritesNothing)
{
    const QString tooLarge = "Error: Wrong picture dimensions(WxH)!.\n";
    const QString wrongSize = "Error: Wrong picture dimensions(WxH)! No frame was added.\n";
    write("big.bmp", bmpFile(129, 128, 24, plain(pictureColour(0))));
    write("tall.bmp", bmpFile(128, 129, 24, plain(pictureColour(0))));
    write("wide80.bmp", bmpFile(102, 80, 24, plain(pictureColour(0))));
    write("high81.bmp", bmpFile(101, 81, 24, plain(pictureColour(0))));
    write("a.bmp", bmpFile(64, 64, 24, plain(pictureColour(1))));
    write("b.bmp", bmpFile(64, 65, 24, plain(pictureColour(2))));
    write("topdown.bmp", bmpFile(4, 4, 24, plain(pictureColour(3)), true));
    write("text.bmp", "this is no picture at all, but long enough to be probed as one: 0123456789");
    write("existing.sba", "an older animation");
    ASSERT_TRUE(QDir(dir()).mkdir("folder"));
    expectRefused({
        {{"new", "--cf62", "-o", "out.sba", "big.bmp"}, tooLarge},
        {{"new", "--cf62", "-o", "out.sba", "tall.bmp", "a.bmp"}, tooLarge},
        {{"new", "--mc60", "-o", "out.sba", "wide80.bmp"}, tooLarge},
        {{"new", "--mc60", "-o", "out.sba", "high81.bmp"}, tooLarge},
        {{"new", "--cf62", "-o", "out.sba", "a.bmp", "b.bmp"}, wrongSize},
        {{"new", "--mc60", "-o", "out.sba", "a.bmp", "a.bmp", "b.bmp"}, wrongSize},
        {{"new", "--cf62", "-o", "existing.sba", "a.bmp", "b.bmp"}, wrongSize},
        {{"new", "--cf62", "-o", "out.sba", "topdown.bmp"}, wrongSize},
        {{"new", "--cf62", "-o", "out.sba", "a.bmp", "missing.bmp"}, "File not found"},
        {{"new", "--cf62", "-o", "out.sba", "text.bmp"}, "text.bmp"},
        {{"new", "--cf62", "-o", "nowhere/out.sba", "a.bmp"}, "Folder not found (nowhere): nowhere/out.sba"},
        {{"new", "--cf62", "-o", "folder", "a.bmp"}, "folder"},
        {{"new", "--cf62", "-o", "a.bmp", "a.bmp"}, "The output would replace one of its pictures: a.bmp"},
    });
}

// new, export, and new again from the exported pictures: the coding loses nothing it made itself.
TEST_F(CliTest, NewFromExportedFramesGivesTheSameAnimation)
{
    const Pixels varied = [](int x, int y) {
        if ((x + y) % 5 == 0)
            return transparencyColour;
        return Colour{static_cast<std::uint8_t>(37 * x), static_cast<std::uint8_t>(90 + 11 * y),
                      static_cast<std::uint8_t>(255 - 29 * x * y)};
    };
    for (const int bitsPerPixel : {8, 24}) {
        SCOPED_TRACE(bitsPerPixel);
        QStringList first{"new", "--cf62", "--loop", "-o", "first.sba"};
        for (int k = 0; k < 3; ++k) {
            const QString name = QStringLiteral("src%1.bmp").arg(k);
            write(name, bmpFile(9, 7, bitsPerPixel, [&varied, k](int x, int y) { return varied(x + k, y); }));
            first << name;
        }
        ASSERT_EQ(run(first).status, 0);
        const Result exported = run({"export", "first.sba"});
        ASSERT_EQ(exported.status, 0) << exported.err.toStdString();
        const Result again =
            run({"new", "--cf62", "--loop", "-o", "second.sba", "first[1].bmp", "first[2].bmp", "first[3].bmp"});
        ASSERT_EQ(again.status, 0) << again.err.toStdString();
        EXPECT_EQ(load("first.sba").doc.colourMode(), bitsPerPixel == 8 ? ColourMode::Colour8 : ColourMode::Colour16);
        EXPECT_EQ(read("second.sba"), read("first.sba"));
    }
}

// --- add, delete, loop ---------------------------------------------------------------------------

std::vector<int> codes(const Animation& doc)
{
    std::vector<int> result;
    for (int k = 0; k < doc.frameCount(); ++k)
        result.push_back(firstCode(doc, k));
    return result;
}

TEST_F(CliTest, AddInsertsAfterTheNamedFrame)
{
    const int p = encodeColour8(pictureColour(4));
    const int q = encodeColour8(pictureColour(5));
    struct Case {
        QString after;
        std::vector<int> order;
    };
    const std::vector<Case> cases = {
        {"1", {0x10, p, q, 0x20, 0x30}},
        {"2", {0x10, 0x20, p, q, 0x30}},
        {"3", {0x10, 0x20, 0x30, p, q}},
    };
    const QStringList added = pictures(2, 2, 2, 24, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after.toStdString());
        writeAnimation("anim.sba", animationOf(ColourMode::Colour8, 2, 2, {0x10, 0x20, 0x30}), true);
        const Result result = run(QStringList{"add", "anim.sba", "--after", c.after} + added);
        ASSERT_EQ(result.status, 0) << result.err.toStdString();
        EXPECT_TRUE(result.err.isEmpty());
        const Loaded loaded = load("anim.sba");
        EXPECT_EQ(codes(loaded.doc), c.order);
        EXPECT_TRUE(loaded.loop);
    }
}

TEST_F(CliTest, AddToAnotherFileLeavesTheInputAlone)
{
    writeAnimation("pal.sba", animationOf(ColourMode::Palette, 3, 3, {0}, {{255, 255, 255}}), false);
    const QByteArray original = read("pal.sba");
    const Result result =
        run(QStringList{"add", "pal.sba", "--after", "1", "-o", "more.sba"} + pictures(1, 3, 3, 24, 2));
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(read("pal.sba"), original);
    const Loaded loaded = load("more.sba");
    EXPECT_EQ(codes(loaded.doc), (std::vector<int>{0, 1}));
    ASSERT_EQ(loaded.doc.palette().size(), 2u);
    EXPECT_EQ(loaded.doc.palette()[0], (Colour{255, 255, 255}));
    EXPECT_FALSE(loaded.loop);
}

TEST_F(CliTest, AddKeepsToTheFrameLimit)
{
    writeAnimation("five.sba", animationOf(ColourMode::Colour8, 2, 2, {1, 2, 3, 4, 5}), false);
    const Result result = run(QStringList{"add", "five.sba", "--after", "5"} + pictures(3, 2, 2, 24));
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(result.err, "Warning: Frame limit exceed:\nFor non-fullscreen animations\nthere must beless than 6 "
                          "frames.\nSome frame(s) was not added\n");
    EXPECT_EQ(codes(load("five.sba").doc), (std::vector<int>{1, 2, 3, 4, 5, encodeColour8(pictureColour(0))}));
}

TEST_F(CliTest, AddRefusesAndWritesNothing)
{
    writeAnimation("six.sba", animationOf(ColourMode::Colour8, 2, 2, {1, 2, 3, 4, 5, 6}), false);
    writeAnimation("two.sba", animationOf(ColourMode::Colour16, 2, 2, {0x0020, 0xFFFF}), true);
    write("ok.bmp", bmpFile(2, 2, 24, plain(pictureColour(1))));
    write("wide.bmp", bmpFile(3, 2, 24, plain(pictureColour(2))));
    expectRefused({
        {{"add", "two.sba", "--after", "3", "ok.bmp"}, "No frame 3 (the animation has 2 frames): two.sba"},
        {{"add", "two.sba", "--after", "1", "ok.bmp", "wide.bmp"},
         "Error: Wrong picture dimensions(WxH)! No frame was added.\n"},
        {{"add", "two.sba", "--after", "1", "-o", "out.sba", "wide.bmp"}, "Picture refused (3x2): wide.bmp"},
        {{"add", "two.sba", "--after", "1", "ok.bmp", "gone.bmp"}, "File not found: gone.bmp"},
        {{"add", "six.sba", "--after", "2", "ok.bmp"},
         "No frame added (the animation has 6 frames, the limit is 6): six.sba"},
        {{"add", "two.sba", "--after", "1", "-o", "ok.bmp", "ok.bmp"}, "The output would replace one of its pictures"},
        {{"add", "two.sba", "--after", "1", "-o", "no/out.sba", "ok.bmp"}, "Folder not found (no)"},
    });
}

TEST_F(CliTest, DeleteRemovesTheNamedFrame)
{
    struct Case {
        QString frame;
        std::vector<int> left;
    };
    const std::vector<Case> cases = {{"1", {0x20, 0x30}}, {"2", {0x10, 0x30}}, {"3", {0x10, 0x20}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame.toStdString());
        writeAnimation("anim.sba", animationOf(ColourMode::Colour8, 2, 2, {0x10, 0x20, 0x30}), true);
        const QByteArray original = read("anim.sba");
        ASSERT_EQ(run({"delete", "anim.sba", c.frame, "-o", "out.sba"}).status, 0);
        EXPECT_EQ(read("anim.sba"), original);
        ASSERT_EQ(run({"delete", "anim.sba", c.frame}).status, 0);
        EXPECT_EQ(read("anim.sba"), read("out.sba"));
        const Loaded loaded = load("anim.sba");
        EXPECT_EQ(codes(loaded.doc), c.left);
        EXPECT_TRUE(loaded.loop);
        EXPECT_EQ(read("anim.sba").at(8), 2);  // the frame count in the header
    }
}

TEST_F(CliTest, DeleteRefusesTheOnlyFrameAndFramesNotThere)
{
    writeAnimation("one.sba", animationOf(ColourMode::Colour8, 2, 2, {0x10}), false);
    writeAnimation("two.sba", animationOf(ColourMode::Colour8, 2, 2, {0x10, 0x20}), false);
    expectRefused({
        {{"delete", "one.sba", "1"}, "Cannot delete the only frame: one.sba"},
        {{"delete", "two.sba", "3"}, "No frame 3 (the animation has 2 frames): two.sba"},
        {{"delete", "one.sba", "2", "-o", "out.sba"}, "No frame 2 (the animation has 1 frame): one.sba"},
        {{"delete", "two.sba", "1", "-o", "none/out.sba"}, "Folder not found (none): none/out.sba"},
    });
}

TEST_F(CliTest, LoopSetsOnlyTheLoopFlag)
{
    writeAnimation("anim.sba", animationOf(ColourMode::Palette, 2, 2, {0, 1}, {{0, 0, 0}, {255, 255, 255}}), false);
    const QByteArray off = read("anim.sba");
    QByteArray on = off;
    on[static_cast<qsizetype>(loopFlagOffset)] = 1;

    ASSERT_EQ(run({"loop", "anim.sba", "on", "-o", "copy.sba"}).status, 0);
    EXPECT_EQ(read("copy.sba"), on);
    EXPECT_EQ(read("anim.sba"), off);
    ASSERT_EQ(run({"loop", "anim.sba", "on"}).status, 0);
    EXPECT_EQ(read("anim.sba"), on);
    ASSERT_EQ(run({"loop", "anim.sba", "on"}).status, 0);
    EXPECT_EQ(read("anim.sba"), on);
    ASSERT_EQ(run({"loop", "anim.sba", "off"}).status, 0);
    EXPECT_EQ(read("anim.sba"), off);
}

// Without -o the file is replaced through a temporary file: a refused write leaves it whole.
TEST_F(CliTest, AFailedReplacementLeavesTheFileWhole)
{
    writeAnimation("locked.sba", animationOf(ColourMode::Colour8, 2, 2, {0x10, 0x20}), false);
    write("ok.bmp", bmpFile(2, 2, 24, plain(pictureColour(1))));
    ASSERT_EQ(::chmod(QFile::encodeName(path("locked.sba")).constData(), 0444), 0);
    // The snapshot also shows that no temporary file is left behind.
    const QString denied = "Access denied: locked.sba";
    expectRefused({
        {{"delete", "locked.sba", "1"}, denied},
        {{"loop", "locked.sba", "on"}, denied},
        {{"add", "locked.sba", "--after", "1", "ok.bmp"}, denied},
        {{"new", "--cf62", "-o", "locked.sba", "ok.bmp"}, denied},
    });
}

}  // namespace
}  // namespace tarvin
