// The command-line tool: usage, help, version, info and export.

#include "cli_fixture.h"

namespace tarvin {
namespace {

using namespace cli_test;

// --- usage -------------------------------------------------------------------------------------

TEST_F(CliTest, UsageErrorsExitWith2AndTouchNothing)
{
    // Both files are valid, so in the cases that name them only the command line itself can be the
    // reason for the failure.
    writeAnimation("anim.sba", animationOf(ColourMode::Colour8, 2, 2, {0x03, 0xE0}), false);
    write("a.bmp", bmpFile(2, 2, 24, plain(pictureColour(1))));
    const auto before = snapshot();

    // Frame numbers of 0 or below, or with other characters in them, are usage errors because no
    // animation could make them right. A number that is merely too high needs the file to be read
    // and is refused with status 1 in the tests further down.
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
        // Each usage error has to point the user to the help, whatever else its message says.
        EXPECT_TRUE(result.err.contains("tarvin-cli --help")) << result.err.toStdString();
    }
    EXPECT_EQ(snapshot(), before);
}

// Options read the usual ways: "--name=value", a short option's value joined to it, and "--" before names
// that start with a dash.
TEST_F(CliTest, OptionsReadInEveryUsualForm)
{
    // Three frames and the loop flag on, so that both a deletion and a switched-off loop can be
    // seen in the result.
    writeAnimation("anim.sba", animationOf(ColourMode::Colour8, 2, 2, {0x03, 0x04, 0x05}), true);
    writeAnimation("-anim.sba", animationOf(ColourMode::Colour8, 2, 2, {0x03, 0x04, 0x05}), true);
    struct Case {
        QStringList arguments;
        QString written;
        int frames;
        bool loop;
    };
    // A deletion leaves 2 of the 3 frames and keeps the loop flag; "loop ... off" keeps all 3 and
    // clears it. The last case shows that the word after -o is taken as its value even when it
    // starts with a dash, with no "--" needed.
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
    // Each case named another output, so the input must still have its three frames after all of
    // them.
    EXPECT_EQ(load("anim.sba").doc.frameCount(), 3);
}

TEST_F(CliTest, HelpShowsEveryCommandWithAnExample)
{
    // The third form asks for help after a command and must give the same full text, not a shorter
    // one for that command.
    for (const QStringList& arguments : {QStringList{"--help"}, QStringList{"-h"}, QStringList{"delete", "--help"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const Result result = run(arguments);
        EXPECT_EQ(result.status, 0);
        for (const char* synopsis : {"info FILE.sba [--json]", "export FILE.sba [--frame N] [--out-dir DIR]",
                                     "new (--cf62 | --mc60) [--loop] -o OUT.sba PICTURE.bmp...",
                                     "add FILE.sba --after N [-o OUT.sba] PICTURE.bmp...",
                                     "delete FILE.sba N [-o OUT.sba]", "loop FILE.sba on|off [-o OUT.sba]"})
            EXPECT_TRUE(result.out.contains(synopsis)) << synopsis;
        // The blank after %1 makes sure that the example goes on with arguments after the
        // command's name.
        for (const char* command : {"info", "export", "new", "add", "delete", "loop"})
            EXPECT_TRUE(result.out.contains(QStringLiteral("Example: tarvin-cli %1 ").arg(command))) << command;
        EXPECT_TRUE(result.out.contains("Licence GPL-3.0-or-later"));
    }
}

// Each line of the help and the version fits a terminal of 80 columns, the tool's and each command's alike.
TEST_F(CliTest, HelpLinesFitEightyColumns)
{
    for (const QStringList& arguments :
         {QStringList{"--help"}, QStringList{"convert", "--help"}, QStringList{"--version"}}) {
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
                                         "Licence GPL-3.0-or-later: GNU GPL version 3 or later\n"
                                         "<https://www.gnu.org/licenses/gpl.html>.\n"
                                         "This is free software: you are free to change and redistribute it.\n"
                                         "There is NO WARRANTY, to the extent permitted by law.\n"));
}

TEST_F(CliTest, AnOutputThatCannotBeWrittenIsAFailure)
{
    writeAnimation("anim.sba", animationOf(ColourMode::Colour8, 2, 2, {0x10}), false);
    for (const QStringList& arguments : {QStringList{"--help"}, QStringList{"info", "anim.sba", "--json"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        // run() is not used because it catches stdout, which has to go to a device here.
        QProcess process;
        process.setWorkingDirectory(dir());
        // On Linux each write to this device fails as if the disk were full. As the failure may
        // only show when buffered text is flushed, the tool has to check its output at the end as
        // well.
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
    // Each of these frames is a run length and a two-byte code, so its size is 3.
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
    // The totals by hand: 18 + 4 + 2 = 24 for the 8-bit file, 18 + 2 * (4 + 3) = 32 for the 16-bit
    // file, and 18 + (4 + 6) + (4 + 2) = 34 for the palette file, whose three colours take two
    // bytes each.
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
        // The default of -1 makes a missing key or a value of the wrong type fail; without it both
        // would read as 0.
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
        // Both keys have to be absent, not just empty, in the modes without a palette.
        EXPECT_EQ(info.contains("palette"), c.mode == "palette");
        EXPECT_EQ(info.contains("colours"), c.mode == "palette");
    }

    const QJsonObject info = QJsonDocument::fromJson(run({"info", "pal.sba", "--json"}).out.toUtf8()).object();
    EXPECT_EQ(info["colours"].toInt(-1), 3);
    // As the file stores them: 4 bits a channel, the transparent entry shown green.
    const QJsonArray expected{QJsonArray{0, 0, 0}, QJsonArray{17, 51, 85}, QJsonArray{0, 255, 0}};
    // Worked through: 20, 50 and 90 keep the 4-bit values 1, 3 and 5, which widen by 17 to 17, 51
    // and 85. In the last entry 250 becomes 15 and so 255, and 3 becomes 0.
    EXPECT_EQ(info["palette"].toArray(), expected);
}

TEST_F(CliTest, InfoPrintsTheFactsForAPerson)
{
    writeAnimation("pal.sba", animationOf(ColourMode::Palette, 7, 3, {1, 0}, {{0, 0, 0}, {255, 0, 0}}), true);
    writeAnimation("c8.sba", animationOf(ColourMode::Colour8, 2, 1, {0xE0}), false);
    // The totals include the record heads: 18 + (4 + 4) + 2 * (4 + 2) = 38 with a palette of two
    // colours, and 18 + 4 + 2 = 24 without one. Each line is searched for by itself, so the order
    // of the lines is not checked.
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
    // Eight of the 18 header bytes, so the reader runs out of data within the header.
    write("short.sba", qBytes(support::Bytes(header.begin(), header.begin() + 8)));
    // The operator is called by its full name because both operands are std::vector, and
    // argument-dependent lookup does not search the support namespace for them.
    write("empty.sba", qBytes(support::operator+(header, {0x00})));  // one stray byte, no record
    // A valid picture of the right size, so that add can only fail because of the animation.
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
    // Each broken file goes through each command that reads an animation, with and without -o for
    // loop, so that the cause and the file name are reported alike everywhere.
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
    // Worked out from where the pixels start, not read from the colour count field, so it shows
    // the table that is really in the file.
    int tableEntries;
    int width;
    int height;
};

// Reads the header bytes directly because QImage does not tell how the file stored them. The
// picture must hold at least the first 30 bytes; read() gives an empty array for a missing file.
BmpHeader headerOf(const QByteArray& bmp)
{
    // BMP numbers are stored low byte first, so the loop starts at the highest byte: 36 04 00 00
    // gives 0x436 = 1078. The final cast makes the height of a top-down picture negative.
    auto at = [&bmp](int offset, int bytes) {
        std::uint32_t v = 0;
        for (int i = bytes - 1; i >= 0; --i)
            v = (v << 8) | static_cast<std::uint8_t>(bmp.at(offset + i));
        return static_cast<std::int32_t>(v);
    };
    const int offset = at(10, 4);
    // Between the 14-byte file header, the info header and the pixels lies the table, 4 bytes an
    // entry: (1078 - 14 - 40) / 4 = 256. With the pixels at 54 the result is 0.
    return BmpHeader{at(28, 2), (offset - 14 - at(14, 4)) / 4, at(18, 4), at(22, 4)};
}

TEST_F(CliTest, ExportWritesEveryFrameAsTheWindowShowsIt)
{
    struct Case {
        Animation doc;
        int bitsPerPixel;
        int tableEntries;
    };
    // An 8-bit animation exports with the full table of 256 colours, a palette animation with just
    // its own 4, and a 16-bit one as 32 bits per pixel without a table.
    const std::vector<Case> cases = {
        {animationOf(ColourMode::Colour8, 3, 2, {0xE0, 0x03, 0xFF}), 8, 256},
        {animationOf(ColourMode::Colour16, 3, 2, {0xF820, 0x003F, 0xE000}), 32, 0},
        {animationOf(ColourMode::Palette, 3, 2, {1, 0, 2}, {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}, {255, 255, 255}}), 8,
         4},
    };
    // In the order of the cases, one colour for each frame. The third 16-bit frame has to come out
    // in the transparency colour, and the palette frames 1, 0, 2 pick their colours from the table
    // above.
    const std::vector<std::vector<Colour>> expected = {{{255, 0, 0}, {0, 0, 255}, {255, 255, 255}},
                                                       {{255, 0, 0}, {0, 0, 255}, transparencyColour},
                                                       {{255, 0, 0}, {0, 0, 0}, {0, 0, 255}}};
    for (std::size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(c);
        const QString name = QStringLiteral("anim%1.sba").arg(c);
        writeAnimation(name, cases[c].doc, false);
        const Result result = run({"export", path(name)});
        ASSERT_EQ(result.status, 0) << result.err.toStdString();
        // Removes ".sba"; the pictures are named after what is left, with the frame number in
        // brackets.
        const QString base = path(name).chopped(4);
        // The names go to stdout in frame order, one a line, with the path as it was given on the
        // command line. A single arg() call fills in each %1.
        EXPECT_EQ(result.out, QStringLiteral("%1[1].bmp\n%1[2].bmp\n%1[3].bmp\n").arg(base));
        for (int k = 0; k < 3; ++k) {
            const QString picture = name.chopped(4) + QStringLiteral("[%1].bmp").arg(k + 1);
            const BmpHeader header = headerOf(read(picture));
            EXPECT_EQ(header.bitsPerPixel, cases[c].bitsPerPixel);
            EXPECT_EQ(header.tableEntries, cases[c].tableEntries);
            EXPECT_EQ(header.width, 3);
            // Both row orders are accepted; a negative height only means that the rows are stored
            // from the top.
            EXPECT_EQ(std::abs(header.height), 2);
            const QImage image(path(picture));
            ASSERT_FALSE(image.isNull()) << picture.toStdString();
            const Colour& want = expected[c][static_cast<std::size_t>(k)];
            // The last pixel of the 3 x 2 picture, so a run that ended too early would show.
            EXPECT_EQ(image.pixel(2, 1), qRgb(want.red, want.green, want.blue)) << picture.toStdString();
        }
    }
}

TEST_F(CliTest, ExportOneFrameIntoAFolder)
{
    writeAnimation("logo.sba", animationOf(ColourMode::Colour8, 2, 2, {0xE0, 0x03, 0xFF}), false);
    ASSERT_TRUE(QDir(dir()).mkdir("out"));
    // Frame 2 is the one coded 0x03, which shows as pure blue. Its file keeps the number 2 even
    // though it is the only one written.
    const Result result = run({"export", "logo.sba", "--frame", "2", "--out-dir", "out"});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    // The path is printed relative, as --out-dir was given, so it can be used from the same
    // working folder.
    EXPECT_EQ(result.out, "out/logo[2].bmp\n");
    EXPECT_EQ(QDir(path("out")).entryList(QDir::Files), QStringList{"logo[2].bmp"});
    EXPECT_EQ(QImage(path("out/logo[2].bmp")).pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_FALSE(exists("logo[2].bmp"));
}

TEST_F(CliTest, ExportRefusesAMissingFrameOrFolder)
{
    // Two frames, so 3 is the first number that is missing. 99999999999 does not fit in 32 bits
    // and must still be refused as a missing frame, not wrapped round to another one.
    writeAnimation("logo.sba", animationOf(ColourMode::Colour8, 2, 2, {0xE0, 0x03}), false);
    write("file", "not a folder");
    ASSERT_TRUE(QDir(dir()).mkdir("taken"));
    // A folder that bears the name of the first picture, so that this name cannot be written as a
    // file.
    ASSERT_TRUE(QDir(path("taken")).mkdir("logo[1].bmp"));
    ASSERT_TRUE(QDir(dir()).mkdir("locked"));
    // Here the second picture is the obstacle. The first could be written, so the case shows
    // whether the tool looks at each target before it writes.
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
    // expectRefused() compares only the files at the top of the test folder, so a stray
    // logo[1].bmp in here has to be looked for separately.
    EXPECT_EQ(QDir(path("locked")).entryList(QDir::Files), QStringList{"logo[2].bmp"});
    EXPECT_FALSE(exists("nowhere"));
}

}  // namespace
}  // namespace tarvin
