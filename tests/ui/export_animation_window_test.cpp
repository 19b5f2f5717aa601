// "Export animation…": the real main window with scripted dialogs writes what tarvin-cli export --format
// writes, through its own save dialog with the scale beside the name.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QImageReader>
#include <QMenu>
#include <QTimer>
#include <filesystem>
#include <string>
#include <vector>

#include "share/gif_writer.h"
#include "share/share_export.h"
#include "ui/object_names.h"
#include "ui/qt_toolkit.h"
#include "ui_fixture.h"

namespace tarvin::test {
namespace {

class ExportAnimationWindow : public WindowTest {
protected:
    QAction* item() const { return form->findChild<QAction*>(QLatin1String(objectName::exportAnimation)); }
    QStringList entries() const
    {
        return QDir(QString::fromStdString(folder.root().string()))
            .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    }
};

TEST_F(ExportAnimationWindow, FollowsExportAllFramesAndNeedsAFrame)
{
    start();
    ASSERT_NE(item(), nullptr);
    EXPECT_EQ(item()->text(), QString::fromUtf8("Export animation\u2026"));
    const QList<QAction*> edit = form->findChild<QMenu*>(QLatin1String(objectName::editMenu))->actions();
    const auto at = edit.indexOf(item());
    ASSERT_GT(at, 0);
    EXPECT_EQ(edit[at - 1]->objectName(), objectName::exportAllFrames);
    EXPECT_FALSE(item()->isEnabled());
    // Like "Export frame", one frame is enough.
    startWith(animation8(4, 3, false, {0x1F}));
    EXPECT_TRUE(item()->isEnabled());
}

TEST_F(ExportAnimationWindow, WritesTheGifAtTheScaleChosenAndListsIt)
{
    startWith(animation8(4, 3, true, {0x1F, 0xE3, 0x1C}), "anim.sba");
    const std::string gif = folder.path("shared.gif");
    // The filter counts from 1 but the scale is an index from 0, so 2 takes the third entry.
    toolkit.answer(gif, 1, 2);  // "Animated GIF", 3x
    item()->trigger();

    ASSERT_EQ(toolkit.dialogs.size(), 1u);
    const ScriptedToolkit::SeenDialog& seen = toolkit.dialogs.back();
    EXPECT_EQ(seen.kind, FileDialog::Kind::Save);
    EXPECT_EQ(seen.filter, animationExportFilter);
    // The record holds what the dialog offered when it opened: option is 0 below although the
    // script then picks 2.
    EXPECT_EQ(seen.filterIndex, 1);
    EXPECT_EQ(seen.fileName, folder.path("anim.gif"));
    ASSERT_EQ(seen.options.size(), 16u);
    EXPECT_EQ(seen.options.front(), "1x");
    EXPECT_EQ(seen.options.back(), "16x");
    EXPECT_EQ(seen.option, 0);

    ASSERT_EQ(toolkit.boxes.size(), 1u);
    EXPECT_EQ(toolkit.boxes[0].caption, "Exported as:");
    EXPECT_EQ(toolkit.boxes[0].text, gif + "\n\r");
    // The same bytes as the command-line tool's export of the animation.
    EXPECT_EQ(readFile(gif), gifBytes(form->document(), true, 3, gif).bytes);
    QImageReader reader(QString::fromStdString(gif), "gif");
    // 4x3 pixels at scale 3 give 12x9.
    EXPECT_EQ(reader.size(), QSize(12, 9));
    EXPECT_EQ(reader.imageCount(), 3);
    // Qt reports -1 for a GIF that repeats forever.
    EXPECT_EQ(reader.loopCount(), -1);
}

// The names are relative to the test folder, and written keeps the order in which the message box
// lists the files.
struct FilterCase {
    int filterIndex;
    std::string answered;
    std::vector<std::string> written;
};

// GoogleTest finds this by argument lookup and prints the case with it instead of its raw bytes.
void PrintTo(const FilterCase& c, std::ostream* os)
{
    *os << c.filterIndex << " " << c.answered;
}

class ExportAnimationFilters : public ExportAnimationWindow, public testing::WithParamInterface<FilterCase> { };

TEST_P(ExportAnimationFilters, EachFilterWritesItsFormat)
{
    const FilterCase& c = GetParam();
    startWith(animation8(4, 3, false, {0x1F, 0xE3, 0x1C}), "anim.sba");
    toolkit.answer(folder.path(c.answered), c.filterIndex);
    item()->trigger();
    std::string list;
    for (const std::string& name : c.written) {
        EXPECT_TRUE(std::filesystem::is_regular_file(folder.path(name))) << name;
        list += folder.path(name) + "\n\r";
    }
    ASSERT_EQ(toolkit.boxes.size(), 1u);
    EXPECT_EQ(toolkit.boxes[0].text, list);
    EXPECT_EQ(entries().size(), c.written.size() + 1);  // and anim.sba
}

// The bare name "typed" must gain the extension of its filter. The third filter writes a JSON file
// beside its picture, and the fourth writes one picture per frame, numbered from 1, hence three
// files for three frames.
INSTANTIATE_TEST_SUITE_P(Window, ExportAnimationFilters,
                         testing::Values(FilterCase{1, "a.gif", {"a.gif"}}, FilterCase{2, "a.webp", {"a.webp"}},
                                         FilterCase{2, "typed", {"typed.webp"}},
                                         FilterCase{3, "s.png", {"s.png", "s.json"}},
                                         FilterCase{4, "f.png", {"f[1].png", "f[2].png", "f[3].png"}}));

TEST_F(ExportAnimationWindow, TheNextExportProposesTheFormatLastChosen)
{
    startWith(animation8(4, 3, false, {0x1F, 0xE3}), "anim.sba");
    toolkit.answer(folder.path("a.webp"), 2, 1);
    item()->trigger();
    // The second run is cancelled because what matters is the proposal, which is recorded even so.
    toolkit.cancel();
    item()->trigger();
    EXPECT_EQ(toolkit.dialogs.back().filterIndex, 2);
    // The name comes from the animation again, not from "a.webp"; the chosen format supplies just
    // the extension.
    EXPECT_EQ(toolkit.dialogs.back().fileName, folder.path("anim.webp"));
    EXPECT_EQ(toolkit.dialogs.back().option, 1);
}

TEST_F(ExportAnimationWindow, ACancelOrAFailureLeavesTheWindowAndTheFolderAsTheyWere)
{
    startWith(animation8(4, 3, false, {0x1F, 0xE3, 0x1C}), "anim.sba");
    form->showFrame(1);
    // Taken after showFrame, so that the move to frame 1 belongs to the starting state and does
    // not count as a change.
    const std::string proposedSave = form->saveDialog().fileName;
    const WindowSnapshot before = snapshotOf(*form);
    const QStringList files = entries();

    toolkit.cancel();
    item()->trigger();
    EXPECT_TRUE(toolkit.boxes.empty());

    // The sheet's JSON cannot be written: neither file is.
    std::filesystem::create_directory(folder.path("s.json"));
    // A folder now holds the name s.json, so the second of the two files cannot be created.
    toolkit.answer(folder.path("s.png"), 3);
    item()->trigger();
    ASSERT_EQ(toolkit.boxes.size(), 1u);
    EXPECT_EQ(toolkit.boxes[0].caption, applicationTitle);
    EXPECT_FALSE(std::filesystem::exists(folder.path("s.png")));

    // entryList sorts by name and "anim.sba" comes before "s.json", so appending gives the right
    // order.
    EXPECT_EQ(entries(), files + QStringList{"s.json"});
    EXPECT_TRUE(snapshotOf(*form) == before);
    EXPECT_EQ(form->saveDialog().fileName, proposedSave);
}

// The program's own save dialog shows the choice below the name and hands back the entry taken.
TEST(QtToolkitSaveDialog, ShowsTheScaleChoiceAndReturnsIt)
{
    application();
    TempFolder folder;
    QtToolkit toolkit;
    SaveDialog dialog(toolkit, animationExportFilter);
    dialog.optionLabel = "Scale:";
    dialog.options = {"1x", "2x", "3x", "4x"};
    dialog.option = 1;
    dialog.fileName = folder.path("anim.gif");
    // These starting values match no correct result, so a dialog without the combo box fails the
    // checks below.
    int shownIndex = -1;
    int shownCount = 0;
    QTimer answerer;
    // execute() blocks in the dialog's own event loop, so the answer has to come from a timer that
    // fires inside it.
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // The dialog is not up yet; the next tick, 10 ms later, tries again.
        if (shown == nullptr)
            return;
        auto* choice = shown->findChild<QComboBox*>(QStringLiteral("dialogOption"));
        if (choice != nullptr) {
            shownIndex = choice->currentIndex();
            shownCount = choice->count();
            choice->setCurrentIndex(3);
        }
        // accept() is protected in QFileDialog but public in QDialog; being virtual, it still runs
        // the file dialog's version.
        static_cast<QDialog*>(shown)->accept();  // as the Save button does
    });
    answerer.start(10);
    ASSERT_TRUE(dialog.execute());
    EXPECT_EQ(shownCount, 4);
    EXPECT_EQ(shownIndex, 1);
    EXPECT_EQ(dialog.option, 3);
    EXPECT_EQ(dialog.fileName, folder.path("anim.gif"));
}

}  // namespace
}  // namespace tarvin::test
