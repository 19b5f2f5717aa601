// tarvin-cli export --format, --scale, --columns and -o, run as users run it: the files it leaves are read
// back with Qt's decoders and compared with the BMP export at the same scale.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "coding/colours.h"
#include "share/share_fixture.h"
#include "support/qt_application.h"
#include "support/sba_bytes.h"
#include "support/temp_folder.h"

namespace tarvin {
namespace {

using namespace share_test;

// Checks an exporting command line program from outside: each test builds its input in a fresh
// temporary folder, starts the real program there through ShareCli::run and judges the exit
// status, both output streams and the folder's contents. The three parameterised fixtures derive
// from ShareCli and add a table of cases each: exports that succeed, option errors that end with
// status 2, and failures that end with status 1. Pixel checks use bmpFrames as the reference, so
// an ordinary BMP export has to work before the other formats can be judged. The order of the
// printed file names matters, because tests index into that list and take frames from it in order.
struct Result {
    int status = -1;
    QString out;
    QString err;
};

// An .sba file of 8-bit frames, each pixel's code given, all literal runs.
support::Bytes sba8(int width, int height, int frames, bool loop, const CodeAt& code)
{
    // Codes are laid out frame by frame, row by row from y = 0, with x running fastest. Width,
    // height and the frame count are each narrowed to one byte in the header, so callers must keep
    // them at 255 or below.
    std::vector<support::SbaRecord> records;
    for (int k = 0; k < frames; ++k) {
        std::vector<std::uint16_t> codes;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                codes.push_back(code(k, x, y));
        records.push_back({recordFrame8, literalCode(codes, false)});
    }
    return support::sbaFile({static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(height),
                             static_cast<std::uint8_t>(frames), static_cast<std::uint8_t>(loop ? 1 : 0)},
                            records);
}

// 16-bit frames of 384 colours each.
support::Bytes manyColours16()
{
    // 24 by 16 pixels gives 384 different (x, y) pairs, and so more than 256 different codes in a
    // frame. Adding k to the second argument makes the two frames differ from each other.
    std::vector<support::SbaRecord> records;
    for (int k = 0; k < 2; ++k) {
        std::vector<std::uint16_t> codes;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x)
                codes.push_back(code16(x, y + k, (x + y) % 32));
        records.push_back({recordFrame16, literalCode(codes, true)});
    }
    return support::sbaFile({24, 16, 2, 0}, records);
}

// GoogleTest constructs a new fixture for every test, so each one starts with its own folder
// holding just a.sba, and files left by one test can't affect the entry counts of another.
class ShareCli : public ::testing::Test {
protected:
    ShareCli()
    {
        // The code x * 9 + y + k is unique within a frame, because y stays below 9: 96 pixels, 96
        // codes. It peaks at 11 * 9 + 7 + 3 = 109, so the mask never wraps it. The + k makes each
        // of the four frames different, so swapped or repeated frames can be told apart.
        folder_.write("a.sba", sba8(12, 8, 4, true, [](int k, int x, int y) { return (x * 9 + y + k) & 0xFF; }));
    }

    QString dir() const { return QString::fromStdString(folder_.root().string()); }
    QString path(const QString& name) const { return QDir(dir()).filePath(name); }
    QStringList entries(const QString& sub = {}) const
    {
        // Hidden entries are listed too, so a leftover dot file would also fail the tests that
        // compare listings. Names come back without the sub folder in front.
        return QDir(path(sub)).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    // Runs the program to its end and collects what it printed. Arguments go over as a list with
    // no shell between, so brackets and spaces in names need no quoting.
    Result run(const QStringList& arguments) const
    {
        QProcess process;
        // Relative names in the arguments, and those the program prints, are relative to this
        // folder. That is why path() can turn a printed name straight into a file to open.
        process.setWorkingDirectory(dir());
        process.start(QStringLiteral(TARVIN_CLI), arguments);
        // The limit is two minutes. This is an EXPECT because the fatal ASSERT macros can't be
        // used in a function that returns a value.
        EXPECT_TRUE(process.waitForFinished(120000)) << arguments.join(' ').toStdString();
        Result result;
        // A crash becomes -1, which can't be mistaken for the statuses 0, 1 and 2 that the tests
        // look for.
        result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
        result.err = QString::fromLocal8Bit(process.readAllStandardError());
        return result;
    }

    // A file that can't be opened gives the same empty array as an empty file, so callers check
    // the names separately.
    QByteArray read(const QString& name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The BMP export of file at scale into the folder out, read by Qt.
    std::vector<QImage> bmpFrames(const QString& file, int scale, const QString& out) const
    {
        // The folder must exist beforehand, as the program refuses a missing --out-dir; see the
        // MissingOutDir case.
        QDir(dir()).mkpath(out);
        const Result result =
            run({"export", file, "--format", "bmp", "--scale", QString::number(scale), "--out-dir", out});
        EXPECT_EQ(result.status, 0) << result.err.toStdString();
        // Frames are taken in the order in which the program lists them. Converting to RGB32 gives
        // palette and true colour images one pixel layout, so that they can be compared.
        std::vector<QImage> frames;
        for (const QString& name : result.out.split('\n', Qt::SkipEmptyParts))
            frames.push_back(QImage(path(name), "bmp").convertToFormat(QImage::Format_RGB32));
        return frames;
    }

    support::TempFolder folder_;
};

TEST_F(ShareCli, TheDefaultFormatIsTheBmpExportAsItWas)
{
    QDir(dir()).mkpath("plain");
    QDir(dir()).mkpath("bmp");
    const Result plain = run({"export", "a.sba", "--out-dir", "plain"});
    const Result bmp = run({"export", "a.sba", "--format", "bmp", "--scale", "1", "--out-dir", "bmp"});
    ASSERT_EQ(plain.status, 0);
    ASSERT_EQ(bmp.status, 0);
    EXPECT_EQ(entries("plain"), (QStringList{"a[1].bmp", "a[2].bmp", "a[3].bmp", "a[4].bmp"}));
    EXPECT_EQ(entries("bmp"), entries("plain"));
    // The listings may differ only in the folder prefix. plain.out is copied first because
    // replace() changes the string in place.
    EXPECT_EQ(bmp.out, QString(plain.out).replace("plain/", "bmp/"));
    for (const QString& name : entries("plain"))
        EXPECT_EQ(read("bmp/" + name), read("plain/" + name)) << name.toStdString();
}

struct NamesCase {
    QStringList arguments;  // after "export a.sba"
    QStringList written;    // as printed, one a line
};

// GoogleTest finds this overload by argument type and shows a failing case as its command line
// instead of as raw bytes.
void PrintTo(const NamesCase& c, std::ostream* os)
{
    *os << c.arguments.join(' ').toStdString();
}

class ShareCliNames : public ShareCli, public testing::WithParamInterface<NamesCase> { };

TEST_P(ShareCliNames, WritesTheNamedFilesAndListsThem)
{
    QDir(dir()).mkpath("out");
    const Result result = run(QStringList{"export", "a.sba"} + GetParam().arguments);
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    // Compares the whole listing, so order and the final newline count: a sheet must print
    // "a.png\na.json\n", image first.
    EXPECT_EQ(result.out, GetParam().written.join('\n') + '\n');
    for (const QString& name : GetParam().written)
        EXPECT_TRUE(QFileInfo(path(name)).isFile()) << name.toStdString();
    // Counting both folders catches files that were written but not listed. For "-o out/s.png" the
    // top level holds a.sba and out, and out holds s.json and s.png: 4 entries, which is 2 written
    // plus 2.
    QStringList everything = entries() + entries("out");
    everything.sort();
    EXPECT_EQ(everything.size(), GetParam().written.size() + 2) << everything.join(' ').toStdString();  // a.sba, out
}

// Frame numbers start at 1, both in --frame and in the brackets of a file name, and a single
// exported frame keeps its own number: --frame 2 gives a[2].png. For a sheet, -o names the image
// and the JSON takes the same stem beside it.
INSTANTIATE_TEST_SUITE_P(
    Share, ShareCliNames,
    testing::Values(NamesCase{{"--format", "gif"}, {"a.gif"}}, NamesCase{{"--format", "webp"}, {"a.webp"}},
                    NamesCase{{"--format", "sheet"}, {"a.png", "a.json"}},
                    NamesCase{{"--format", "png"}, {"a[1].png", "a[2].png", "a[3].png", "a[4].png"}},
                    NamesCase{{"--format", "png", "--frame", "2"}, {"a[2].png"}},
                    NamesCase{{"--format", "bmp", "--scale", "2", "--frame", "4"}, {"a[4].bmp"}},
                    NamesCase{{"--format", "gif", "-o", "out/x.gif"}, {"out/x.gif"}},
                    NamesCase{{"--format", "sheet", "-o", "out/s.png", "--columns", "2"}, {"out/s.png", "out/s.json"}},
                    NamesCase{{"--format", "webp", "--out-dir", "out"}, {"out/a.webp"}},
                    NamesCase{{"--format", "png", "--out-dir", "out", "--frame", "1"}, {"out/a[1].png"}}));

TEST_F(ShareCli, ExamplesExportToEveryFormatWithTheBmpExportsPixels)
{
    for (const auto& entry : std::filesystem::directory_iterator(TARVIN_EXAMPLES)) {
        if (entry.path().extension() != ".sba")
            continue;
        const QString name = QString::fromStdString(entry.path().filename().string());
        const QString stem = QString::fromStdString(entry.path().stem().string());
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(QFile::copy(QString::fromStdString(entry.path().string()), path(name)));
        const std::vector<QImage> expected = bmpFrames(name, 2, "ref-" + stem);
        // Without reference frames the comparison below would have nothing to compare.
        ASSERT_FALSE(expected.empty());
        for (const QString format : {"png", "gif", "webp", "sheet"}) {
            const QString out = stem + "-" + format;
            QDir(dir()).mkpath(out);
            const Result result = run({"export", name, "--format", format, "--scale", "2", "--out-dir", out});
            ASSERT_EQ(result.status, 0) << format.toStdString() << ": " << result.err.toStdString();
            const QStringList written = result.out.split('\n', Qt::SkipEmptyParts);
            std::vector<QImage> got;
            if (format == "png") {
                for (const QString& file : written)
                    got.push_back(QImage(path(file), "png").convertToFormat(QImage::Format_RGB32));
            } else if (format == "sheet") {
                // The listing gives the image first and its JSON second. Each entry of the JSON's
                // "frames" array holds a pixel rectangle, which is cut out of the sheet to recover
                // one frame at the exported scale.
                const QImage sheet(path(written[0]), "png");
                for (const QJsonValue frame : QJsonDocument::fromJson(read(written[1]))["frames"].toArray()) {
                    const QJsonObject r = frame["frame"].toObject();
                    got.push_back(sheet.copy(r["x"].toInt(), r["y"].toInt(), r["w"].toInt(), r["h"].toInt())
                                      .convertToFormat(QImage::Format_RGB32));
                }
            } else {
                // An image may stand for several equal frames in a row, so it is repeated once for
                // each 150 in its delay: a delay of 450 gives three copies. The frame count check
                // below therefore tests the delays as well.
                const ReadBack back = readBack(path(written[0]), format.toLatin1());
                for (std::size_t i = 0; i < back.frames.size(); ++i)
                    for (int t = 0; t < back.delays[i] / 150; ++t)
                        got.push_back(back.frames[i]);
            }
            // This has to be fatal, as the loop below indexes expected with positions taken from
            // got.
            ASSERT_EQ(got.size(), expected.size()) << format.toStdString();
            for (std::size_t k = 0; k < got.size(); ++k)
                EXPECT_EQ(difference(got[k], expected[k]), "") << format.toStdString() << " frame " << k;
        }
    }
}

// The cells of an MC60 sheet without a frame are black, not the table's first entry.
TEST_F(ShareCli, EmptyCellsOfAnMc60SheetAreBlack)
{
    // Entries red, black and blue (0xFF00, 0xF000, 0xF00F, low byte first).
    const std::vector<std::uint8_t> table{0x00, 0xFF, 0x00, 0xF0, 0x0F, 0xF0};
    std::vector<support::SbaRecord> records{{recordPalette, table}};
    for (int k = 0; k < 3; ++k)
        records.push_back({recordFramePalette, literalCode({0, 2, 2, 0}, false)});
    folder_.write("pal.sba", support::sbaFile({2, 2, 3, 0}, records));
    const Result result = run({"export", "pal.sba", "--format", "sheet", "--columns", "2"});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    const QImage sheet = QImage(path("pal.png"), "png").convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(sheet.size(), QSize(4, 4));
    EXPECT_EQ(sheet.pixel(0, 2), qRgb(255, 0, 0));  // the third frame
    for (int y = 2; y < 4; ++y)
        for (int x = 2; x < 4; ++x)
            EXPECT_EQ(sheet.pixel(x, y), qRgb(0, 0, 0)) << x << ", " << y;
}

TEST_F(ShareCli, AGifFrameOfMoreThan256ColoursIsReducedWithANote)
{
    // Both frames exceed the GIF limit, so the note must count 2. The reduction is not a failure:
    // the status stays 0, the note goes to the error stream, and the output stream carries just
    // the file name.
    folder_.write("many.sba", manyColours16());
    const Result result = run({"export", "many.sba", "--format", "gif"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "many.gif\n");
    EXPECT_EQ(result.err,
              "tarvin-cli: GIF holds at most 256 colours a frame: 2 frames reduced to 256 colours: many.gif\n");
    EXPECT_EQ(readBack(path("many.gif"), "gif").frames.size(), 2u);
    // WebP keeps them all.
    EXPECT_EQ(run({"export", "many.sba", "--format", "webp"}).err, "");
}

struct UsageCase {
    QStringList arguments;  // after "export a.sba"
    QString error;          // the start of the message
};

void PrintTo(const UsageCase& c, std::ostream* os)
{
    *os << c.arguments.join(' ').toStdString();
}

class ShareCliUsage : public ShareCli, public testing::WithParamInterface<UsageCase> { };

TEST_P(ShareCliUsage, IsRefusedWithExitTwoAndNothingWritten)
{
    // With out in place, the case that gives both -o and --out-dir can't fail merely because the
    // folder is missing, which would be status 1 instead of 2.
    QDir(dir()).mkpath("out");
    const Result result = run(QStringList{"export", "a.sba"} + GetParam().arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(result.err.startsWith("tarvin-cli: " + GetParam().error)) << result.err.toStdString();
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(entries(), (QStringList{"a.sba", "out"}));
    EXPECT_EQ(entries("out"), QStringList());
}

// Covers values just outside what is accepted, such as scales 0 and 17, and "2x", which must not
// be read as 2. "GIF" shows that format names are case sensitive. -o is refused for png and for
// the default bmp, which write one file per frame.
INSTANTIATE_TEST_SUITE_P(
    Share, ShareCliUsage,
    testing::Values(UsageCase{{"--format", "jpg"}, "Unknown format 'jpg'"},
                    UsageCase{{"--format", "GIF"}, "Unknown format 'GIF'"},
                    UsageCase{{"--format", "gif", "--scale", "0"}, "Bad scale '0'"},
                    UsageCase{{"--format", "gif", "--scale", "17"}, "Bad scale '17'"},
                    UsageCase{{"--format", "png", "--scale", "2x"}, "Bad scale '2x'"},
                    UsageCase{{"--scale", "-1"}, "Bad scale '-1'"},
                    UsageCase{{"--format", "gif", "--columns", "2"}, "--columns is for --format sheet."},
                    UsageCase{{"--format", "sheet", "--columns", "0"}, "Bad column count '0'"},
                    UsageCase{{"--format", "gif", "--frame", "1"}, "--frame is for --format bmp and png."},
                    UsageCase{{"--format", "png", "-o", "x.png"}, "-o names one file"},
                    UsageCase{{"-o", "x.bmp"}, "-o names one file"},
                    UsageCase{{"--format", "gif", "-o", "x.gif", "--out-dir", "out"}, "Give -o or --out-dir"},
                    UsageCase{{"--format", "gif", "--format", "webp"}, ""}));

// A request whose options are well formed but which can't be carried out. The name becomes part of
// the test's name, so it must be unique and made of letters, digits and underscores.
struct RefusalCase {
    const char* name;
    QStringList arguments;  // after "export"
    std::function<void(const QString& dir)> prepare;
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

// Leaves a file with known contents that may not be written to, so that both a replacement and an
// overwrite show up in the later comparison. It returns void because the ASSERT macros need that.
void readOnlyFile(const QString& name)
{
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old");
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(name).constData(), 0444), 0);
}

class ShareCliRefusal : public ShareCli, public testing::WithParamInterface<RefusalCase> { };

TEST_P(ShareCliRefusal, IsAFailureThatWritesNothing)
{
    // Preparation comes before the snapshot, so that files it creates count as already there and
    // not as output.
    GetParam().prepare(dir());
    const QStringList before = entries();
    std::map<QString, QByteArray> contents;
    for (const QString& name : before)
        contents[name] = read(name);
    const Result result = run(QStringList{"export"} + GetParam().arguments);
    EXPECT_EQ(result.status, 1) << result.err.toStdString();
    EXPECT_TRUE(result.err.startsWith("tarvin-cli: ")) << result.err.toStdString();
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(entries(), before);
    // Equal names are not enough, since an existing file could have been overwritten. A folder
    // such as a.gif reads as empty both times, so for it the name check is what counts.
    for (const auto& [name, bytes] : contents)
        EXPECT_EQ(read(name), bytes) << name.toStdString();
}

const RefusalCase refusalCases[] = {
    {"OutputIsTheAnimation", {"a.sba", "--format", "gif", "-o", "a.sba"}, [](const QString&) {}},
    {"SheetJsonIsTheAnimation",
     {"anim.json", "--format", "sheet", "-o", "anim.png"},
     [](const QString& dir) { QFile::copy(dir + "/a.sba", dir + "/anim.json"); }},
    // A sheet named as its own JSON: one file written twice, the sheet lost under the JSON.
    {"SheetNamedAsItsJson",
     {"a.sba", "--format", "sheet", "-o", "a.json"},
     [](const QString& dir) {
         QFile file(dir + "/a.json");
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         file.write("{}");
     }},
    {"SheetNamedAsItsJsonNew", {"a.sba", "--format", "sheet", "-o", "new.json"}, [](const QString&) {}},
    {"MissingOutDir", {"a.sba", "--format", "png", "--out-dir", "none"}, [](const QString&) {}},
    {"MissingFolderOfOutput", {"a.sba", "--format", "webp", "-o", "none/a.webp"}, [](const QString&) {}},
    {"ReadOnlyLastFrame", {"a.sba", "--format", "png"}, [](const QString& dir) { readOnlyFile(dir + "/a[4].png"); }},
    {"ReadOnlyJson", {"a.sba", "--format", "sheet"}, [](const QString& dir) { readOnlyFile(dir + "/a.json"); }},
    {"GifNameIsAFolder", {"a.sba", "--format", "gif"}, [](const QString& dir) { QDir(dir).mkdir("a.gif"); }},
    {"NoSuchAnimation", {"none.sba", "--format", "gif"}, [](const QString&) {}},
    {"NotAnAnimation",
     {"bad.sba", "--format", "webp"},
     [](const QString& dir) {
         QFile file(dir + "/bad.sba");
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         file.write("not an animation");
     }},
    {"NoSuchFrame", {"a.sba", "--format", "png", "--frame", "5"}, [](const QString&) {}},
};

INSTANTIATE_TEST_SUITE_P(Share, ShareCliRefusal, testing::ValuesIn(refusalCases),
                         [](const testing::TestParamInfo<RefusalCase>& p) { return p.param.name; });

}  // namespace
}  // namespace tarvin
