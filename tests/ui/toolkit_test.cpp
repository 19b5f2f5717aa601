#include <stdexcept>

#include "document/file_error.h"
#include "ui/qt_toolkit.h"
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

    toolkit.cancel();
    EXPECT_FALSE(dialog.execute());
    EXPECT_EQ(dialog.fileName, "/p/b.bmp");
    EXPECT_EQ(dialog.filterIndex, 2);
    EXPECT_EQ(toolkit.dialogs.at(1).fileName, "/p/b.bmp");
}

TEST(FileDialog, DefaultExtensionGoesOnlyToNamesWithout)
{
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
    runCommand(toolkit, [&] { throw 42; });
    runCommand(toolkit, [&] { ++steps; });
    EXPECT_EQ(steps, 2);
    ASSERT_EQ(toolkit.boxes.size(), 3u);
    EXPECT_EQ(toolkit.boxes[0].caption, "Tarvin by Ostrel.");
    EXPECT_EQ(toolkit.boxes[0].text, "Disk full: /p/out.sba");
    EXPECT_EQ(toolkit.boxes[1].text, "frame 3");
    EXPECT_EQ(toolkit.boxes[2].caption, "Tarvin by Ostrel.");
}

}  // namespace
}  // namespace tarvin::test
