// The convert dialog driven through the real main window: what OK keeps (the command line's bytes), what
// each option does to the preview, Cancel, broken pictures, drops, progress and stopping.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QUrl>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "convert/convert.h"
#include "convert/source_files.h"
#include "convert_dialog_fixture.h"
#include "pictures/qt_picture.h"
#include "sba/sba_file.h"
#include "ui/convert_dialog.h"
#include "ui/preview_picture.h"
#include "ui_fixture.h"

namespace tarvin::test {
namespace {
// Sends a drag carrying these files over the widget and drops it; true when the widget took it.
bool dropFiles(QWidget& widget, const std::vector<std::string>& files)
{
    // Both events below keep only a pointer to this data, so it must live until the second one has
    // been handled.
    QMimeData mime;
    QList<QUrl> urls;
    for (const std::string& file : files)
        urls.push_back(QUrl::fromLocalFile(QString::fromStdString(file)));
    mime.setUrls(urls);
    const QPoint at(40, 40);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &enter);
    // A drop follows only when the drag was accepted, as on a real desktop. A widget that refuses
    // the files never sees the drop event.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &drop);
    return drop.isAccepted();
}

TEST_F(ConvertDialogTest, MenuItemFollowsNewMc60AndOpensAnEmptyDialog)
{
    const QList<QAction*> items = control<QMenu>(*form, "open1")->actions();
    // The item is searched by object name and its neighbour is then taken, so the test fixes the
    // order in the menu and not an absolute position. Both iterators are checked against the end
    // before they are followed.
    const auto at = std::find_if(items.begin(), items.end(),
                                 [](QAction* a) { return a->objectName() == QLatin1String("NewMC601"); });
    ASSERT_NE(at, items.end());
    ASSERT_NE(at + 1, items.end());
    QAction* item = *(at + 1);
    EXPECT_EQ(item->objectName().toStdString(), "Convertpictures1");
    EXPECT_EQ(item->text(), QStringLiteral("Convert pictures\u2026"));
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));

    // Taken before the dialog opens and compared at the end: opening it, adding pictures and
    // converting them must leave the main window alone until OK.
    const WindowSnapshot before = snapshotOf(*form);
    item->trigger();
    auto* dialog = form->findChild<ConvertDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    ASSERT_TRUE(settle(*dialog));
    EXPECT_FALSE(okButton(*dialog)->isEnabled());
    EXPECT_EQ(labelText(*dialog, "Status1"), "Add the pictures to convert.");

    // Add... asks for any number of pictures and reads them.
    toolkit.answerFiles({png("one.png", photo(60, 40)), png("two.png", photo(30, 50))}, 1);
    // The answer had to be queued first, because the file dialog is asked and answered within this
    // click.
    in<QPushButton>(*dialog, "AddSource1")->click();
    ASSERT_EQ(toolkit.dialogs.size(), 1u);
    EXPECT_TRUE(toolkit.dialogs[0].multiSelect);
    EXPECT_EQ(toolkit.dialogs[0].kind, FileDialog::Kind::Open);
    ASSERT_TRUE(settle(*dialog));
    auto* list = in<QListWidget>(*dialog, "SourceList1");
    ASSERT_EQ(list->count(), 2);
    // The text gives the size of the source picture, not the size it is converted to.
    EXPECT_EQ(list->item(0)->text().toStdString(), "one.png: 1 frame, 60x40");
    EXPECT_EQ(list->item(1)->text().toStdString(), "two.png: 1 frame, 30x50");
    EXPECT_TRUE(okButton(*dialog)->isEnabled());
    EXPECT_EQ(snapshotOf(*form), before);
}

// Options set in the dialog, and the same given to the command line.
struct KeptCase {
    const char* name;
    // Only the options: commandLine() adds the inputs and the output file itself.
    std::vector<std::string> cli;
    // Runs on a settled dialog, after the first conversion with the untouched options.
    std::function<void(ConvertDialog&)> set;
    // What Label5 must show once the result is kept, as width x height.
    std::string dimensions;
    std::string colours;  // empty: the palette's size, whatever it is
};

TEST_F(ConvertDialogTest, KeptResultIsWhatTheCommandLineWrites)
{
    const std::string walk = gif("walk.gif", movingBox(14, 100));
    const std::string still = png("still.png", photo(90, 70));
    const std::vector<KeptCase> cases{
        {"MC60 with the engine's choices",
         {"--mc60"},
         [](ConvertDialog& d) { in<QComboBox>(d, "Model1")->setCurrentIndex(2); },
         "101x80",
         ""},
        {"CF62 8-bit, diffuse, contain on red, 100x60",
         {"--cf62", "--colours", "8bit", "--dither", "diffuse", "--fit", "contain", "--background", "#ff0000", "--size",
          "100x60"},
         [](ConvertDialog& d) {
             in<QComboBox>(d, "Model1")->setCurrentIndex(1);
             in<QComboBox>(d, "Dither1")->setCurrentIndex(2);
             in<QComboBox>(d, "Fit1")->setCurrentIndex(1);
             setBackground(d, QColor(255, 0, 0));
             in<QSpinBox>(d, "Width1")->setValue(100);
             in<QSpinBox>(d, "Height1")->setValue(60);
         },
         "100x60",
         "8bit"},
        {"CF62 16-bit, stretch, pixel art, all frames, no loop, no dither",
         {"--cf62", "--fit", "stretch", "--resample", "nearest", "--all-frames", "--loop", "off", "--dither", "none"},
         [](ConvertDialog& d) {
             in<QComboBox>(d, "Fit1")->setCurrentIndex(2);
             in<QComboBox>(d, "Resample1")->setCurrentIndex(1);
             in<QCheckBox>(d, "AllFrames1")->setChecked(true);
             // The engine's choice for a repeating animation, unchecked by the user.
             ASSERT_TRUE(in<QCheckBox>(d, "Loop1")->isChecked());
             in<QCheckBox>(d, "Loop1")->click();
             in<QComboBox>(d, "Dither1")->setCurrentIndex(0);
         },
         "128x128",
         "16bit"},
    };
    // A change to undo before the first conversion: the kept result starts a history of its own.
    startWith(animation8(4, 3, false, {0x11, 0x22, 0x33}));
    control<QAction>(*form, "Delframe1")->trigger();
    ASSERT_TRUE(control<QAction>(*form, "Undo1")->isEnabled());
    for (const KeptCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case from the defaults, not from the options the last one's OK left.
        forgetConvertOptions();
        ConvertDialog* dialog = openDialog({walk, still});
        ASSERT_NE(dialog, nullptr);
        // As a user: the engine's choices are on show before any is changed.
        ASSERT_TRUE(settle(*dialog));
        c.set(*dialog);
        ASSERT_TRUE(settle(*dialog));
        ASSERT_TRUE(okButton(*dialog)->isEnabled()) << labelText(*dialog, "Status1");
        const int frames = static_cast<int>(dialog->result()->frames.size());
        okButton(*dialog)->click();
        EXPECT_FALSE(dialog->isVisible());

        const Bytes expected = commandLine({walk, still}, c.cli);
        const bool loop = control<QCheckBox>(*form, "CheckBox1")->isChecked();
        EXPECT_EQ(animationBytes(form->document(), loop), expected);
        // As a New command leaves the window: the last frame on show, its labels, Save as offered.
        const Animation& doc = form->document();
        EXPECT_EQ(doc.frameCount(), frames);
        EXPECT_EQ(doc.currentFrame(), doc.lastFrame());
        EXPECT_EQ(text(control<QLabel>(*form, "Label5")), c.dimensions);
        EXPECT_EQ(text(control<QLabel>(*form, "Label12")),
                  c.colours.empty() ? std::to_string(doc.palette().size()) : c.colours);
        EXPECT_EQ(text(control<QLabel>(*form, "Label8")), std::to_string(frames) + "/" + std::to_string(frames));
        EXPECT_EQ(text(control<QLabel>(*form, "Label7")),
                  std::to_string(doc.current().size) + "/" + std::to_string(expected.size()) + "b");
        EXPECT_EQ(form->pictureOnShow().width(), doc.frameWidth());
        for (const char* name : {"save1", "AddFrame1", "Exportframe1"})
            EXPECT_TRUE(control<QAction>(*form, name)->isEnabled()) << name;
        EXPECT_EQ(control<QWidget>(*form, "Button1")->isEnabled(), frames > 1);
        EXPECT_FALSE(control<QAction>(*form, "Undo1")->isEnabled());
        EXPECT_FALSE(control<QAction>(*form, "Redo1")->isEnabled());

        // Save as proposes the first picture's name and writes those bytes.
        toolkit.answers.clear();
        toolkit.dialogs.clear();
        const std::string saved = folder.path("walk.sba");
        toolkit.answer(saved, 2);
        control<QAction>(*form, "save1")->trigger();
        ASSERT_EQ(toolkit.dialogs.size(), 1u);
        EXPECT_EQ(toolkit.dialogs[0].fileName, saved);
        EXPECT_EQ(readFile(saved), expected);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// One option changed from a starting point: the preview must differ.
struct OptionCase {
    const char* name;
    std::function<void(ConvertDialog&)> prepare;  // before the first preview
    std::function<void(ConvertDialog&)> change;
};

// What the preview shows: the two pictures as drawn and the texts under them.
struct PreviewState {
    QImage source, result;
    std::string frameInfo, resultInfo;
    // The number of frames on the slider, so that a change of frame count alone makes two states
    // differ.
    int frames;
    // Compares member by member. QImage compares the pixels and not the address, so two separate
    // conversions with the same outcome count as equal.
    friend bool operator==(const PreviewState&, const PreviewState&) = default;
};

PreviewState previewOf(ConvertDialog& dialog)
{
    // The zoomed pictures are taken, not the plain ones: a change of zoom alters only what is
    // drawn and would go unnoticed otherwise. The slider counts from 0, so its maximum plus 1 is
    // the number of frames.
    return PreviewState{control<PreviewPicture>(dialog, "SourcePreview1")->zoomedPicture(),
                        control<PreviewPicture>(dialog, "ResultPreview1")->zoomedPicture(),
                        control<QLabel>(dialog, "FrameInfo1")->text().toStdString(),
                        control<QLabel>(dialog, "ResultInfo1")->text().toStdString(),
                        control<QSlider>(dialog, "FrameSlider1")->maximum() + 1};
}

// Each case has a dialog of its own, so an option is compared with the defaults (or with its
// prepare step) and never with what an earlier case left behind.
TEST_F(ConvertDialogTest, EachOptionChangesThePreview)
{
    // Wider than the square 128x128 result on purpose. Contain scales 160x100 by 0.8 to 128x80 and
    // leaves 48 rows to the background. A square picture would fit without bars or distortion, and
    // the contain, stretch and background cases would see no change.
    const std::string picture = png("photo.png", photo(160, 100));
    // The animation is needed for the cases on all frames and looping, which a still picture alone
    // could not show.
    const std::string walk = gif("walk.gif", movingBox(14, 100));
    // Combo entries are chosen by position, so these cases depend on the order of the entries: a
    // new entry put in between would shift what they test.
    const auto index = [](const char* name, int value) {
        return [name, value](ConvertDialog& d) { in<QComboBox>(d, name)->setCurrentIndex(value); };
    };
    const auto nothing = [](ConvertDialog&) {};
    const std::vector<OptionCase> cases{
        {"CF62 8-bit", nothing, index("Model1", 1)},
        {"MC60", nothing, index("Model1", 2)},
        {"a smaller size", nothing, [](ConvertDialog& d) { in<QSpinBox>(d, "Width1")->setValue(64); }},
        {"contain", nothing, index("Fit1", 1)},
        {"stretch", nothing, index("Fit1", 2)},
        {"the background", index("Fit1", 1), [](ConvertDialog& d) { setBackground(d, QColor(0, 0, 255)); }},
        {"pixel art", nothing, index("Resample1", 1)},
        {"no dither", nothing, index("Dither1", 0)},
        {"diffuse", nothing, index("Dither1", 2)},
        {"all frames", nothing, [](ConvertDialog& d) { in<QCheckBox>(d, "AllFrames1")->setChecked(true); }},
        {"loop", nothing, [](ConvertDialog& d) { in<QCheckBox>(d, "Loop1")->click(); }},
        {"zoom", nothing, [](ConvertDialog& d) { in<QSpinBox>(d, "Zoom1")->setValue(3); }},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        ConvertDialog* dialog = openDialog({picture, walk});
        ASSERT_NE(dialog, nullptr);
        c.prepare(*dialog);
        // The state before the change must be a finished one. Otherwise the first conversion's
        // arrival would itself count as a difference.
        ASSERT_TRUE(settle(*dialog));
        ASSERT_NE(dialog->result(), nullptr);
        const PreviewState before = previewOf(*dialog);
        // Without this an empty preview could pass as the starting point.
        EXPECT_FALSE(before.result.isNull());
        QSignalSpy shown(dialog, &ConvertDialog::previewShown);
        c.change(*dialog);
        ASSERT_TRUE(settle(*dialog));
        // A failed conversion would change the preview too, so the difference below counts only
        // with a result present.
        ASSERT_NE(dialog->result(), nullptr) << labelText(*dialog, "Status1");
        EXPECT_NE(previewOf(*dialog), before);
        cancelButton(*dialog)->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ConvertDialogTest, PreviewShowsEachResultFrameBesideItsSourceAtAnIntegerZoom)
{
    const std::string walk = gif("walk.gif", movingBox(6, 150));
    ConvertDialog* dialog = openDialog({walk});
    ASSERT_NE(dialog, nullptr);
    in<QComboBox>(*dialog, "Model1")->setCurrentIndex(2);
    ASSERT_TRUE(settle(*dialog));
    const convert::Result* result = dialog->result();
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->frames.size(), 6u);
    EXPECT_EQ(in<QComboBox>(*dialog, "Dither1")->currentText().toStdString(), "Ordered");
    EXPECT_TRUE(in<QCheckBox>(*dialog, "Loop1")->isChecked());

    auto* slider = in<QSlider>(*dialog, "FrameSlider1");
    auto* shown = in<PreviewPicture>(*dialog, "ResultPreview1");
    auto* source = in<PreviewPicture>(*dialog, "SourcePreview1");
    EXPECT_EQ(in<QSpinBox>(*dialog, "Zoom1")->value(), 2);
    EXPECT_EQ(slider->maximum(), 5);
    for (int k : {0, 3, 5}) {
        SCOPED_TRACE(k);
        slider->setValue(k);
        const auto frame = static_cast<std::size_t>(k);
        const QImage expected = imageOfColours(convert::shownColours(result->document, frame), 101, 80);
        EXPECT_EQ(shown->picture().convertToFormat(QImage::Format_RGB32), expected);
        // Nearest neighbour at 2x: every phone pixel a 2 x 2 square of its colour.
        const QImage zoomed = shown->zoomedPicture();
        ASSERT_EQ(zoomed.size(), QSize(202, 160));
        for (QPoint p : {QPoint(0, 0), QPoint(50, 40), QPoint(100, 79)})
            for (QPoint d : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)})
                EXPECT_EQ(zoomed.pixel(p * 2 + d), expected.pixel(p));
        EXPECT_EQ(source->picture().size(), QSize(101, 80));
        const std::string info = labelText(*dialog, "FrameInfo1");
        // One animation: its frames are the sources' frames in order.
        const std::size_t sourceFrame = result->frames[frame].source;
        EXPECT_NE(
            info.find("Frame " + std::to_string(k + 1) + "/6 from walk.gif frame " + std::to_string(sourceFrame + 1)),
            std::string::npos)
            << info;
        EXPECT_NE(info.find(std::to_string(result->frames[frame].codedSize) + " bytes"), std::string::npos) << info;
    }
    const std::string summary = labelText(*dialog, "ResultInfo1");
    EXPECT_NE(summary.find(std::to_string(result->colours) + " colours"), std::string::npos) << summary;
    EXPECT_NE(summary.find(std::to_string(animationBytes(result->document, result->loop).size()) + " bytes"),
              std::string::npos)
        << summary;
    // Each dither's file size beside its quality; the one shown is among them with the file's size.
    const std::string choices = labelText(*dialog, "DitherInfo1");
    for (const char* dither : {"None ", "Ordered ", "Diffuse "})
        EXPECT_NE(choices.find(dither), std::string::npos) << choices;
    EXPECT_NE(
        choices.find("Ordered " + std::to_string(animationBytes(result->document, result->loop).size()) + " bytes"),
        std::string::npos)
        << choices;

    // The source list shows the animation's frames and their delays.
    auto* frames = in<QListWidget>(*dialog, "SourceFrames1");
    ASSERT_EQ(frames->count(), 6);
    EXPECT_EQ(frames->item(0)->text().toStdString(), "Frame 1: 150 ms");

    // Play steps through the frames at the phone's pause, round and round, until pressed again.
    slider->setValue(5);
    in<QPushButton>(*dialog, "PlayPreview1")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return slider->value() == 1; }, 5000));
    in<QPushButton>(*dialog, "PlayPreview1")->click();
    const int stopped = slider->value();
    QTest::qWait(400);
    EXPECT_EQ(slider->value(), stopped);
}

TEST_F(ConvertDialogTest, CancelLeavesTheWindowAsItWas)
{
    startWith(animation8(4, 3, true, {0x11, 0x22, 0x33}));
    const WindowSnapshot before = snapshotOf(*form);
    const std::string picture = png("photo.png", photo(60, 60));
    // The second round cancels right after opening, with no wait, so the conversion may still be
    // on its way when the dialog goes.
    for (bool waitForResult : {true, false}) {
        SCOPED_TRACE(waitForResult ? "after the preview" : "while converting");
        ConvertDialog* dialog = openDialog({picture});
        ASSERT_NE(dialog, nullptr);
        if (waitForResult) {
            ASSERT_TRUE(settle(*dialog));
        }
        cancelButton(*dialog)->click();
        EXPECT_FALSE(dialog->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The dialog must really be gone and not just hidden, which is why the deferred deletes
        // are flushed first.
        EXPECT_EQ(form->findChild<ConvertDialog*>(), nullptr);
        EXPECT_EQ(snapshotOf(*form), before);
    }
}

TEST_F(ConvertDialogTest, UnsavedChangesAreAskedForBeforeTheDialog)
{
    startWith(animation8(4, 3, false, {0x11, 0x22, 0x33}));
    control<QAction>(*form, "Delframe1")->trigger();
    // Taken after the frame was deleted: the unsaved change itself must survive a cancelled
    // question.
    const WindowSnapshot before = snapshotOf(*form);
    const std::string picture = png("photo.png", photo(60, 60));

    toolkit.saveAnswers.push_back(SaveAnswer::Cancel);
    // Called directly because openDialog() expects a dialog, and here none may appear.
    form->convertPictures({picture});
    EXPECT_EQ(toolkit.saveQuestions.size(), 1u);
    EXPECT_EQ(form->findChild<ConvertDialog*>(), nullptr);
    EXPECT_EQ(snapshotOf(*form), before);

    toolkit.saveAnswers.push_back(SaveAnswer::Discard);
    ConvertDialog* dialog = openDialog({picture});
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(settle(*dialog));
    okButton(*dialog)->click();
    // One question for the cancelled try and one for this one. OK replaces the document without
    // asking a third time.
    EXPECT_EQ(toolkit.saveQuestions.size(), 2u);
    EXPECT_EQ(text(control<QLabel>(*form, "Label5")), "128x128");
}

TEST_F(ConvertDialogTest, BrokenPicturesAreNamedAndTheOthersStayUsable)
{
    const std::string broken = folder.write("broken.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
    const std::string missing = folder.path("missing.gif");
    const std::string good = png("good.png", photo(50, 50));
    const WindowSnapshot before = snapshotOf(*form);

    // The good picture comes last on purpose: the two failures before it must not stop the
    // reading, and it can be picked as row 2 later.
    ConvertDialog* dialog = openDialog({broken, missing, good});
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(settle(*dialog));
    auto* list = in<QListWidget>(*dialog, "SourceList1");
    ASSERT_EQ(list->count(), 3);
    for (int row : {0, 1}) {
        const std::string name = row == 0 ? "broken.png" : "missing.gif";
        const std::string item = list->item(row)->text().toStdString();
        // rfind with position 0 can match only at the very start, so this means the text begins
        // with the name.
        EXPECT_EQ(item.rfind(name + ": ", 0), 0u) << item;
        // The 2 stands for the colon and the space. Anything longer has a cause after them.
        EXPECT_GT(item.size(), name.size() + 2) << "no cause given";
        list->setCurrentRow(row);
        EXPECT_FALSE(labelText(*dialog, "SourceInfo1").empty());
    }
    ASSERT_NE(dialog->result(), nullptr);
    // One frame, from the good picture alone: the broken sources add no blank frames.
    EXPECT_EQ(dialog->result()->frames.size(), 1u);
    EXPECT_NE(labelText(*dialog, "FrameInfo1").find("from good.png"), std::string::npos);
    EXPECT_TRUE(okButton(*dialog)->isEnabled());
    EXPECT_EQ(snapshotOf(*form), before);

    // Without the good one nothing can be made: OK is off and the reason shows.
    list->setCurrentRow(2);
    in<QPushButton>(*dialog, "RemoveSource1")->click();
    ASSERT_TRUE(settle(*dialog));
    EXPECT_EQ(dialog->result(), nullptr);
    EXPECT_FALSE(okButton(*dialog)->isEnabled());
    EXPECT_FALSE(labelText(*dialog, "Status1").empty());
    // A disabled button ignores click(), so the dialog has to stay open and the window unchanged.
    okButton(*dialog)->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(snapshotOf(*form), before);
}

TEST_F(ConvertDialogTest, SourcesReorderAndRemove)
{
    const std::string red = png("red.png", ::tarvin::testing::drawFrame(20, 20, QColor(255, 0, 0)));
    const std::string blue = png("blue.png", ::tarvin::testing::drawFrame(20, 20, QColor(0, 0, 255)));
    ConvertDialog* dialog = openDialog({red, blue});
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(settle(*dialog));
    auto* list = in<QListWidget>(*dialog, "SourceList1");
    auto* slider = in<QSlider>(*dialog, "FrameSlider1");
    // Goes back to the first frame before reading the text, since the text belongs to the slider's
    // position and that may be elsewhere after a conversion.
    const auto firstFrameFrom = [&] {
        slider->setValue(0);
        return labelText(*dialog, "FrameInfo1");
    };
    EXPECT_NE(firstFrameFrom().find("from red.png"), std::string::npos);
    list->setCurrentRow(0);
    EXPECT_FALSE(in<QPushButton>(*dialog, "MoveSourceUp1")->isEnabled());
    in<QPushButton>(*dialog, "MoveSourceDown1")->click();
    ASSERT_TRUE(settle(*dialog));
    EXPECT_EQ(list->item(0)->text().toStdString().rfind("blue.png", 0), 0u);
    EXPECT_NE(firstFrameFrom().find("from blue.png"), std::string::npos);
    // The selection goes with the moved picture, not with the row. Red is now at row 1, the end of
    // the list, so it cannot move further down, and the next press on MoveSourceUp1 brings the
    // same picture back.
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_FALSE(in<QPushButton>(*dialog, "MoveSourceDown1")->isEnabled());
    in<QPushButton>(*dialog, "MoveSourceUp1")->click();
    ASSERT_TRUE(settle(*dialog));
    EXPECT_NE(firstFrameFrom().find("from red.png"), std::string::npos);
    list->setCurrentRow(0);
    in<QPushButton>(*dialog, "RemoveSource1")->click();
    ASSERT_TRUE(settle(*dialog));
    ASSERT_EQ(list->count(), 1);
    ASSERT_NE(dialog->result(), nullptr);
    EXPECT_EQ(dialog->result()->frames.size(), 1u);
    EXPECT_NE(firstFrameFrom().find("from blue.png"), std::string::npos);
    // The full path is kept, although the list shows only the file name.
    EXPECT_EQ(dialog->firstSourceName(), blue);
}

TEST_F(ConvertDialogTest, DroppedPicturesOpenTheDialogAndADroppedAnimationOpens)
{
    const std::string walk = gif("walk.gif", movingBox(4, 100));
    const WindowSnapshot before = snapshotOf(*form);
    EXPECT_TRUE(dropFiles(*form, {walk}));
    ConvertDialog* dialog = form->findChild<ConvertDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_TRUE(settle(*dialog));
    EXPECT_EQ(dialog->firstSourceName(), walk);
    ASSERT_NE(dialog->result(), nullptr);
    // Frame 3 (200 to 300 ms) falls between two instants of the phone's pause: listed all the same.
    auto* frames = in<QListWidget>(*dialog, "SourceFrames1");
    ASSERT_EQ(frames->count(), 4);
    EXPECT_EQ(frames->item(2)->text().toStdString(), "Frame 3: 100 ms");
    // Without AllFrames1 the animation is sampled. A pause of 150 ms, for example, looks at 0, 150
    // and 300 ms and meets frames 1, 2 and 4, so three of the four frames are left.
    EXPECT_EQ(dialog->result()->frames.size(), 3u);
    EXPECT_EQ(snapshotOf(*form), before);
    // More pictures dropped on the dialog join the list.
    EXPECT_TRUE(dropFiles(*dialog, {png("more.png", photo(30, 30))}));
    // Checked without settle(): the new picture must be in the list at once, before it has been
    // read.
    EXPECT_EQ(in<QListWidget>(*dialog, "SourceList1")->count(), 2);
    cancelButton(*dialog)->click();
    // The old dialog has to be deleted here, or the check after the next drop would find it and
    // fail.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const std::string animation = folder.write("dropped.sba", animation8(4, 3, false, {0x44, 0x55}));
    EXPECT_TRUE(dropFiles(*form, {animation}));
    EXPECT_EQ(form->findChild<ConvertDialog*>(), nullptr);
    EXPECT_EQ(text(control<QLabel>(*form, "Label5")), "4x3");
    EXPECT_EQ(text(control<QLabel>(*form, "Label8")), "1/2");
    // A dropped animation counts as opened through the file dialog, which takes over its name.
    EXPECT_EQ(form->openDialog().fileName, animation);
}

TEST_F(ConvertDialogTest, ChangesWhileConvertingShowOnlyTheNewestResult)
{
    const std::string walk = gif("walk.gif", movingBox(8, 60));
    ConvertDialog* dialog = openDialog({walk});
    ASSERT_NE(dialog, nullptr);
    // Placed before the event loop runs again, so no preview is missed in the count.
    QSignalSpy shown(dialog, &ConvertDialog::previewShown);
    // Once the first job runs, the options change under it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return labelText(*dialog, "Status1") != "Add the pictures to convert."; },
                                settleTimeout));
    // Makes sure that the changes below meet a running job. If it had already ended, the test
    // would show nothing.
    ASSERT_TRUE(dialog->converting());
    in<QComboBox>(*dialog, "Model1")->setCurrentIndex(2);
    in<QComboBox>(*dialog, "Dither1")->setCurrentIndex(2);
    ASSERT_TRUE(settle(*dialog));
    // The first job's outcome must be dropped without being shown, and two changes in a row must
    // end in one preview with both options applied.
    EXPECT_EQ(shown.count(), 1);
    ASSERT_NE(dialog->result(), nullptr);
    okButton(*dialog)->click();
    EXPECT_EQ(animationBytes(form->document(), control<QCheckBox>(*form, "CheckBox1")->isChecked()),
              commandLine({walk}, {"--mc60", "--dither", "diffuse"}));
}

TEST_F(ConvertDialogTest, LongSourceShowsProgressAndStopsOnRequest)
{
    // An animated WebP: ImageMagick takes a tenth of a second for each frame of a GIF.
    const std::string longer = ::tarvin::testing::animatedWebp(folder, "long.webp", movingBox(300, 150, 16));
    // Opened empty, so that the progress delay and AllFrames1 are set before there is anything to
    // convert.
    ConvertDialog* dialog = openDialog({});
    ASSERT_NE(dialog, nullptr);
    // With no delay the progress shows at once and the test need not rely on how slow the machine
    // is.
    dialog->setProgressDelay(std::chrono::milliseconds(0));
    // Keeping all frames makes the conversion long enough to be stopped halfway.
    in<QCheckBox>(*dialog, "AllFrames1")->setChecked(true);
    dialog->addSources({longer});
    auto* progress = in<QProgressBar>(*dialog, "Progress1");
    auto* stop = in<QPushButton>(*dialog, "CancelConversion1");
    // Converting, past the reading.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return progress->isVisible() && labelText(*dialog, "Status1") == "Converting..."; }, settleTimeout));
    EXPECT_TRUE(stop->isVisible());
    stop->click();
    ASSERT_TRUE(settle(*dialog));
    EXPECT_FALSE(progress->isVisible());
    // A stopped conversion leaves no partial result, so OK has nothing to keep.
    EXPECT_EQ(dialog->result(), nullptr);
    EXPECT_FALSE(okButton(*dialog)->isEnabled());
    EXPECT_EQ(labelText(*dialog, "Status1").rfind("Stopped", 0), 0u) << labelText(*dialog, "Status1");

    // What was read stays read: a change converts again at once.
    EXPECT_EQ(in<QListWidget>(*dialog, "SourceList1")->item(0)->text().toStdString(),
              "long.webp: first 256 frames, 32x16");
    // The list still tells of the 256 frames read out of 300. Changing an option is enough to
    // start again, and the pictures need not be added once more.
    in<QCheckBox>(*dialog, "AllFrames1")->setChecked(false);
    ASSERT_TRUE(settle(*dialog));
    ASSERT_NE(dialog->result(), nullptr) << labelText(*dialog, "Status1");
    EXPECT_EQ(dialog->result()->frames.size(), 9u);
    EXPECT_TRUE(okButton(*dialog)->isEnabled());
}

// The job itself, as the dialog's runner starts it: told to stop before it reads, or to stop converting.
TEST(ConversionJob, StopsWhereItIsTold)
{
    // This test has no window fixture, so the Qt application is set up here before pictures are
    // used.
    application();
    support::TempFolder folder;
    const std::string picture = ::tarvin::testing::savePicture(folder, "one.png", photo(40, 30), "PNG");
    // The 7 is an arbitrary key that comes back with what was read for this entry. The null
    // pointer marks a picture that has not been read yet.
    const std::vector<SourceEntry> entries{SourceEntry{7, picture, nullptr}};

    ConversionJob cancelled(entries, {}, 1);
    // The request comes before run(), and run() works in this thread, so the outcome does not
    // depend on timing.
    cancelled.cancel();
    ConversionOutcome outcome = cancelled.run();
    EXPECT_EQ(outcome.state, ConversionOutcome::State::Cancelled);
    EXPECT_TRUE(outcome.read.empty());

    ConversionJob superseded(entries, {}, 2);
    // Unlike a cancelled job, a superseded one still reads its pictures and hands them over, so
    // that the job that takes its place can use them. It only leaves out the conversion.
    superseded.supersede();
    outcome = superseded.run();
    EXPECT_EQ(outcome.state, ConversionOutcome::State::Superseded);
    ASSERT_EQ(outcome.read.size(), 1u);
    EXPECT_EQ(outcome.read[0].first, 7);
    EXPECT_TRUE(outcome.read[0].second->usable());
    EXPECT_FALSE(outcome.result);

    // Given what the others read, a job reads nothing again and converts.
    const std::vector<SourceEntry> read{SourceEntry{7, picture, outcome.read[0].second}};
    ConversionJob done(read, {}, 3);
    outcome = done.run();
    ASSERT_EQ(outcome.state, ConversionOutcome::State::Done) << outcome.failure;
    // Empty because this list holds only what the job read itself, and here the picture was passed
    // in ready.
    EXPECT_TRUE(outcome.read.empty());
    ASSERT_TRUE(outcome.result);
    // The number given to the constructor comes back unchanged with the outcome, which ties a
    // result to the job that made it.
    EXPECT_EQ(outcome.generation, 3u);
    // One preview entry for each result frame, in step with the frames, so the same index serves
    // both.
    EXPECT_EQ(outcome.preview.size(), outcome.result->frames.size());
    EXPECT_EQ(outcome.fileSize, animationBytes(outcome.result->document, outcome.result->loop).size());
    EXPECT_EQ(outcome.preview[0].from, "one.png");
}

}  // namespace
}  // namespace tarvin::test
