// The command-line tool: new, add, delete and loop.

#include "cli_fixture.h"

namespace tarvin {
namespace {

using namespace cli_test;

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
