#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>
#include <stdexcept>

#include "document/file_error.h"
#include "ui/object_names.h"
#include "ui/qt_toolkit.h"
#include "ui/settings.h"
#include "ui_fixture.h"

namespace tarvin::test {
namespace {

TEST(FileDialog, ExecuteTakesTheAnswerAndKeepsItsSettings)
{
    ScriptedToolkit toolkit;
    OpenDialog dialog(toolkit, "Animations (*.sba)|*.sba|Images (*.bmp)|*.bmp");
    dialog.multiSelect = true;
    dialog.fileName = "proposed.bmp";
    toolkit.answers.push_back(DialogAnswer{{"/p/b.bmp", "/p/a.bmp"}, 2});
    ASSERT_TRUE(dialog.execute());
    EXPECT_EQ(dialog.fileName, "/p/b.bmp");
    EXPECT_EQ(dialog.fileNames, (std::vector<std::string>{"/p/b.bmp", "/p/a.bmp"}));
    EXPECT_EQ(dialog.filterIndex, 2);
    EXPECT_EQ(toolkit.dialogs.at(0).fileName, "proposed.bmp");
    EXPECT_TRUE(toolkit.dialogs.at(0).multiSelect);

    // A cancelled run returns false and leaves the fields from the last answer, so the second
    // dialog opened with /p/b.bmp as its proposal.
    toolkit.cancel();
    EXPECT_FALSE(dialog.execute());
    EXPECT_EQ(dialog.fileName, "/p/b.bmp");
    EXPECT_EQ(dialog.filterIndex, 2);
    EXPECT_EQ(toolkit.dialogs.at(1).fileName, "/p/b.bmp");
}

TEST(FileDialog, DefaultExtensionGoesOnlyToNamesWithout)
{
    // The extension is added only if the last part of the path has none: in the fourth case the
    // dot belongs to the folder, so .sba is still added, while .bmp in the third is kept.
    const std::vector<std::pair<const char*, const char*>> cases{{"/p/out", "/p/out.sba"},
                                                                 {"/p/out.sba", "/p/out.sba"},
                                                                 {"/p/out.bmp", "/p/out.bmp"},
                                                                 {"/p.d/out", "/p.d/out.sba"}};
    for (const auto& [typed, chosen] : cases) {
        ScriptedToolkit toolkit;
        SaveDialog dialog(toolkit, "Bitmap (*.bmp)|*.bmp|Animations (*.sba)|*.sba");
        dialog.defaultExt = "sba";
        toolkit.answer(typed, 2);
        ASSERT_TRUE(dialog.execute());
        EXPECT_EQ(dialog.fileName, chosen) << typed;
    }
}

TEST(QtNameFilters, PairsBecomeQtFilters)
{
    EXPECT_EQ(qtNameFilters("Animations (*.sba)|*.sba|Images (*.bmp)|*.bmp"),
              (QStringList{"Animations (*.sba)", "Images (*.bmp)"}));
    EXPECT_EQ(qtNameFilters("Pictures|*.bmp;*.dib"), QStringList{"Pictures (*.bmp *.dib)"});
    EXPECT_EQ(qtNameFilters(""), QStringList{});
}

TEST(RunCommand, ErrorsEndTheCommandInTheStandardBox)
{
    ScriptedToolkit toolkit;
    int steps = 0;
    runCommand(toolkit, [&] {
        ++steps;
        throw FileError(FileError::Cause::DiskFull, "/p/out.sba");
    });
    runCommand(toolkit, [&] { throw std::out_of_range("frame 3"); });
    // An int carries no message, so for this one only the caption of the box is checked below.
    runCommand(toolkit, [&] { throw 42; });
    runCommand(toolkit, [&] { ++steps; });
    // The first and the last command count, which shows that a failed command does not stop a
    // later one.
    EXPECT_EQ(steps, 2);
    ASSERT_EQ(toolkit.boxes.size(), 3u);
    EXPECT_EQ(toolkit.boxes[0].caption, "Tarvin by Ostrel.");
    EXPECT_EQ(toolkit.boxes[0].text, "Disk full: /p/out.sba");
    EXPECT_EQ(toolkit.boxes[1].text, "frame 3");
    EXPECT_EQ(toolkit.boxes[2].caption, "Tarvin by Ostrel.");
}

// The message boxes that the real toolkit brings up while body runs, each closed at once: the text it
// holds, and whether its label shows that text as it is.
struct ShownBox {
    std::string text;
    bool plain;
};
std::vector<ShownBox> boxesShownBy(const std::function<void()>& body)
{
    std::vector<ShownBox> shown;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&shown] {
        // The box runs its own event loop inside body, where this timer still fires. A tick
        // without a message box does nothing and the next one looks again 10 ms later.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        EXPECT_NE(label, nullptr);
        // Both formats must be plain text, as the label is what paints; with automatic detection a
        // name with tags in it could be drawn as rich text.
        shown.push_back({box->text().toStdString(), box->textFormat() == Qt::PlainText && label != nullptr
                                                        && label->textFormat() == Qt::PlainText});
        box->accept();
    });
    closer.start(10);
    body();
    return shown;
}

// File names that look like markup are shown as they are, in the error box and in the list of exports.
TEST(QtToolkitMessageBox, ShowsFileNamesAsTheyAre)
{
    application();
    TempFolder folder;
    // "<b>x</b>..." needs a folder named "<b>x<".
    std::filesystem::create_directory(folder.path("<b>x<"));
    const std::string missing = folder.path("<b>x</b>.sba");
    const std::string animation = folder.write("<b>x</b>&lt;.sba", animation8(2, 1, false, {1, 2}));

    QtToolkit toolkit;
    const QStringList arguments{QStringLiteral("tarvin"), QString::fromStdString(missing)};
    std::unique_ptr<MainWindow> window;
    const std::vector<ShownBox> error =
        boxesShownBy([&] { window = std::make_unique<MainWindow>(toolkit, arguments); });
    ASSERT_EQ(error.size(), 1u);
    EXPECT_EQ(error[0].text, "File not found: " + missing);
    EXPECT_TRUE(error[0].plain);

    toolkit.setParentWindow(window.get());
    window->show();
    window->openAnimation(animation);
    ASSERT_EQ(window->document().frameCount(), 2);
    const std::vector<ShownBox> exported =
        boxesShownBy([&] { control<QAction>(*window, objectName::exportAllFrames)->trigger(); });
    const std::string base = folder.path("<b>x</b>&lt;");
    ASSERT_EQ(exported.size(), 1u);
    EXPECT_EQ(exported[0].text, base + "[1].bmp\n" + base + "[2].bmp\n");
    EXPECT_TRUE(exported[0].plain);
}

// What the real file dialog shows when it comes up: its folder and the name selected in it.
struct ShownDialog {
    QString folder;
    QStringList selected;
};

// Runs the dialog through the real toolkit; when it shows, choose (a name in its folder) is typed and
// confirmed, or, empty, the dialog is cancelled.
ShownDialog runQtFileDialog(FileDialog& dialog, const QString& choose)
{
    ShownDialog shown;
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* qt = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (qt == nullptr)
            return;
        shown = {qt->directory().absolutePath(), qt->selectedFiles()};
        if (choose.isEmpty()) {
            qt->reject();
        } else {
            qt->selectFile(choose);
            static_cast<QDialog*>(qt)->accept();
        }
    });
    answerer.start(10);
    dialog.execute();
    return shown;
}

// Each dialog starts in the folder the last one chose a file in, in this run or an earlier one, unless
// its proposed name has a folder of its own; a cancelled dialog changes nothing.
class LastFolder : public WindowTest { };

TEST_F(LastFolder, FileDialogsStartWhereTheLastOneChose)
{
    const std::string other = folder.path("other");
    std::filesystem::create_directory(other);
    const std::string animation = folder.write("other/a.sba", animation8(1, 1, false, {1}));
    const QString start = QString::fromStdString(folder.root().string());
    const QString otherFolder = QString::fromStdString(other);
    {
        QtToolkit firstRun;
        OpenDialog open(firstRun, "Animations (*.sba)|*.sba");
        open.fileName = folder.path("proposed.sba");
        EXPECT_EQ(runQtFileDialog(open, QString::fromStdString(animation)).folder, start);
        EXPECT_EQ(open.fileName, animation);
    }
    EXPECT_EQ(ProgramSettings().value(QLatin1String(lastFolderKey)).toString(), otherFolder);

    // A later run: its first dialog, with no name or a bare one, starts there.
    QtToolkit laterRun;
    OpenDialog open(laterRun, "Animations (*.sba)|*.sba");
    EXPECT_EQ(runQtFileDialog(open, {}).folder, otherFolder);
    SaveDialog save(laterRun, "Bitmap (*.bmp)|*.bmp");
    save.fileName = "frame[1].bmp";
    const ShownDialog shown = runQtFileDialog(save, {});
    EXPECT_EQ(shown.folder, otherFolder);
    EXPECT_EQ(shown.selected, QStringList{otherFolder + "/frame[1].bmp"});
    // A name with its folder starts in that folder.
    save.fileName = folder.path("proposed.bmp");
    EXPECT_EQ(runQtFileDialog(save, {}).folder, start);
    EXPECT_EQ(ProgramSettings().value(QLatin1String(lastFolderKey)).toString(), otherFolder);
}

}  // namespace
}  // namespace tarvin::test
