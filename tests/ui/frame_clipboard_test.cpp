// Cut, copy, paste and duplicate of the strip's selection, each one undo step, within the frame limits,
// and frames pasted into other windows: as they are in the same coding, brought onto another coding's.

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>

#include "coding/colours.h"
#include "texts/messages.h"
#include "timeline_fixture.h"
#include "ui/frame_clipboard.h"

namespace tarvin::test {
namespace {

class FrameClipboard : public TimelineTest {
protected:
    FrameClipboard() { QGuiApplication::clipboard()->clear(); }
};

TEST_F(FrameClipboard, EachCommandActsOnTheSelectionInOneUndoStep)
{
    MainWindow& f = open(eightBit({10, 20, 30, 40}));
    const Bytes before = saved(f);
    const struct {
        const char* name;
        std::vector<int> selected;
        std::vector<const char*> actions;
        std::vector<int> codes;
        std::vector<int> selection;
        const char* undo;
    } cases[] = {
        {"copy and paste",
         {0, 2},
         {objectName::copyFrames, objectName::pasteFrames},
         {10, 20, 30, 10, 30, 40},
         {3, 4},
         "Paste 2 frames"},
        {"paste one", {1}, {objectName::copyFrames, objectName::pasteFrames}, {10, 20, 20, 30, 40}, {2}, "Paste frame"},
        {"cut apart", {1, 3}, {objectName::cutFrames}, {10, 30}, {1}, "Cut 2 frames"},
        {"cut one", {1}, {objectName::cutFrames}, {10, 30, 40}, {1}, "Cut frame 2"},
        {"duplicate", {0, 1}, {objectName::duplicateFrame}, {10, 20, 10, 20, 30, 40}, {2, 3}, "Duplicate 2 frames"},
        {"duplicate apart",
         {3, 0},
         {objectName::duplicateFrame},
         {10, 20, 30, 40, 10, 40},
         {4, 5},
         "Duplicate 2 frames"},
    };
    for (const auto& c : cases) {
        select(f, c.selected);
        for (const char* name : c.actions)
            action(f, name)->trigger();
        EXPECT_EQ(codes(f), c.codes) << c.name;
        EXPECT_EQ(strip(f)->selection(), c.selection) << c.name;
        EXPECT_EQ(f.document().currentFrame(), c.selection.back()) << c.name;
        EXPECT_EQ(f.document().totalSize(), static_cast<std::int32_t>(saved(f).size())) << c.name;
        EXPECT_EQ(action(f, objectName::undo)->text(), QStringLiteral("Undo ") + QString::fromUtf8(c.undo)) << c.name;
        EXPECT_TRUE(toolkit.boxes.empty()) << c.name;
        const Bytes after = saved(f);
        action(f, objectName::undo)->trigger();
        EXPECT_EQ(saved(f), before) << c.name;
        EXPECT_FALSE(action(f, objectName::undo)->isEnabled()) << c.name;
        action(f, objectName::redo)->trigger();
        EXPECT_EQ(saved(f), after) << c.name;
        action(f, objectName::undo)->trigger();
    }
}

TEST_F(FrameClipboard, TheStandardKeysCutCopyPasteAndDuplicate)
{
    MainWindow& f = open(eightBit({10, 20, 30}));
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    select(f, {1});
    const struct {
        QKeySequence::StandardKey key;
        std::vector<int> codes;
    } steps[] = {
        {QKeySequence::Copy, {10, 20, 30}},
        {QKeySequence::Paste, {10, 20, 20, 30}},
        {QKeySequence::Cut, {10, 20, 30}},
        {QKeySequence::Paste, {10, 20, 30, 20}},  // after the frame that took the cut one's place
    };
    for (const auto& step : steps) {
        const QKeySequence keys = QKeySequence::keyBindings(step.key).value(0);
        ASSERT_FALSE(keys.isEmpty());
        QTest::keySequence(&f, keys);
        EXPECT_EQ(codes(f), step.codes) << keys.toString().toStdString();
    }
    QTest::keyClick(&f, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(codes(f), (std::vector<int>{10, 20, 30, 20, 20}));
}

TEST_F(FrameClipboard, TheFrameLimitsAndAnEmptyOrForeignClipboardAreTold)
{
    MainWindow& f = open(eightBit({10, 20, 30, 40}));
    const auto frames = [](const QByteArray& bytes) {
        auto* mime = new QMimeData;
        mime->setData(QLatin1String(framesMimeType), bytes);
        QGuiApplication::clipboard()->setMimeData(mime);
    };
    const struct {
        const char* name;
        std::function<void()> run;
        std::string box;
        std::vector<int> codes;
    } cases[] = {
        // 4 x 4 frames take 6 at most: the copy of three frames would be 7.
        {"duplicate past the limit",
         [&] {
             select(f, {0, 1, 2});
             action(f, objectName::duplicateFrame)->trigger();
         },
         smallSizeLimitText,
         {10, 20, 30, 40}},
        {"paste past the limit: what fits",
         [&] {
             select(f, {0, 1, 2});
             action(f, objectName::copyFrames)->trigger();
             action(f, objectName::pasteFrames)->trigger();
         },
         smallSizeLimitText,
         {10, 20, 30, 10, 20, 40}},
        {"cut every frame",
         [&] {
             select(f, {0, 1, 2, 3});
             action(f, objectName::cutFrames)->trigger();
         },
         "An animation keeps at least one frame: the frames were copied, not cut.",
         {10, 20, 30, 40}},
        {"an empty clipboard",
         [&] { action(f, objectName::pasteFrames)->trigger(); },
         "The clipboard holds no frames and no picture.",
         {10, 20, 30, 40}},
        {"damaged frames",
         [&] {
             frames(packFrames(clipboardFrames(f.document(), {0})).chopped(1));
             action(f, objectName::pasteFrames)->trigger();
         },
         "The frames on the clipboard cannot be read.",
         {10, 20, 30, 40}},
        {"frames of no size",
         [&] {
             QByteArray bytes = packFrames(clipboardFrames(f.document(), {0}));
             bytes[6] = 0;
             frames(bytes);
             action(f, objectName::pasteFrames)->trigger();
         },
         "The frames on the clipboard cannot be read.",
         {10, 20, 30, 40}},
    };
    for (const auto& c : cases) {
        QGuiApplication::clipboard()->clear();
        toolkit.boxes.clear();
        c.run();
        ASSERT_EQ(toolkit.boxes.size(), 1u) << c.name;
        EXPECT_EQ(toolkit.boxes[0].text, c.box) << c.name;
        EXPECT_EQ(codes(f), c.codes) << c.name;
        if (action(f, objectName::undo)->isEnabled())
            action(f, objectName::undo)->trigger();
        EXPECT_EQ(codes(f), (std::vector<int>{10, 20, 30, 40})) << c.name;
    }
    // Cut every frame still copied them.
    select(f, {0, 1, 2, 3});
    action(f, objectName::cutFrames)->trigger();
    action(f, objectName::deleteFrame)->trigger();
    action(f, objectName::deleteFrame)->trigger();
    toolkit.boxes.clear();
    action(f, objectName::pasteFrames)->trigger();
    EXPECT_EQ(codes(f).size(), 6u);
}

TEST_F(FrameClipboard, FramesPastedIntoAnotherWindowKeepTheirBytesInTheSameCodingAndColoursInAnother)
{
    MainWindow& from = open(eightBit({0xE0, 0x03}));  // red, blue
    select(from, {0, 1});
    action(from, objectName::copyFrames)->trigger();

    // The same coding: the very bytes.
    std::unique_ptr<MainWindow> same = another(eightBit({0xFF}), "same.sba");
    action(*same, objectName::pasteFrames)->trigger();
    ASSERT_EQ(same->document().frameCount(), 3);
    EXPECT_EQ(same->document().frame(1).data, from.document().frame(0).data);
    EXPECT_EQ(same->document().frame(2).data, from.document().frame(1).data);

    // 16-bit and MC60: the colours, which both show exactly; MC60's table takes them as new entries.
    const Colour red{255, 0, 0}, blue{0, 0, 255}, black{0, 0, 0};
    const struct {
        const char* name;
        Animation doc;
        std::size_t entries;  // of the colour table after the paste
    } targets[] = {
        {"16-bit", sixteenBit({0x0000}), 0},
        {"MC60", mc60({black}, {0}), 3},
    };
    for (const auto& target : targets) {
        std::unique_ptr<MainWindow> into = another(target.doc, std::string(target.name) + ".sba");
        const Bytes before = saved(*into);
        action(*into, objectName::pasteFrames)->trigger();
        ASSERT_EQ(into->document().frameCount(), 3) << target.name;
        EXPECT_EQ(into->document().colourMode(), target.doc.colourMode()) << target.name;
        EXPECT_EQ(shown(*into, 1), std::vector<Colour>(side * side, red)) << target.name;
        EXPECT_EQ(shown(*into, 2), std::vector<Colour>(side * side, blue)) << target.name;
        EXPECT_EQ(into->document().palette().size(), target.entries) << target.name;
        EXPECT_EQ(control<QLabel>(*into, objectName::coloursLabel)->text().toStdString(),
                  coloursLabel(into->document()))
            << target.name;
        action(*into, objectName::undo)->trigger();
        EXPECT_EQ(saved(*into), before) << target.name;
        EXPECT_EQ(into->document().palette(), target.doc.palette()) << target.name;
        EXPECT_EQ(control<QLabel>(*into, objectName::coloursLabel)->text().toStdString(), coloursLabel(target.doc))
            << target.name;
    }

    // MC60 frames back into the 8-bit window, whose coding shows their colours too.
    std::unique_ptr<MainWindow> table = another(mc60({black, red, blue}, {2, 1}), "table.sba");
    select(*table, {0, 1});
    action(*table, objectName::copyFrames)->trigger();
    select(from, {1});
    action(from, objectName::pasteFrames)->trigger();
    EXPECT_EQ(codes(from), (std::vector<int>{0xE0, 0x03, 0x03, 0xE0}));
}

TEST_F(FrameClipboard, APictureOnTheClipboardIsPastedAsAFrame)
{
    MainWindow& f = open(mc60({{0, 0, 0}}, {0}));
    // Twice the frames' size, as another program would copy it.
    QImage picture(2 * side, 2 * side, QImage::Format_RGB32);
    picture.fill(qRgb(255, 255, 0));
    QGuiApplication::clipboard()->setImage(picture);
    action(f, objectName::pasteFrames)->trigger();
    ASSERT_EQ(f.document().frameCount(), 2);
    EXPECT_EQ(shown(f, 1), std::vector<Colour>(side * side, Colour{255, 255, 0}));
    EXPECT_EQ(action(f, objectName::undo)->text(), QStringLiteral("Undo Paste picture"));
    // And a copied frame goes to other programs as a picture.
    action(f, objectName::copyFrames)->trigger();
    const QImage copied = qvariant_cast<QImage>(QGuiApplication::clipboard()->mimeData()->imageData());
    ASSERT_EQ(copied.size(), QSize(side, side));
    EXPECT_EQ(copied.pixel(0, 0), qRgb(255, 255, 0));
}

}  // namespace
}  // namespace tarvin::test
