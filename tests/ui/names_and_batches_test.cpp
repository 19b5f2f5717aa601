// The window's side of names as bytes and of batch output: the command line, a drop and a file dialog
// reach the file whose bytes they name, and "Export all frames" leaves every picture or none.

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <filesystem>

#include "document/file_error.h"
#include "ui/qt_toolkit.h"
#include "ui_fixture.h"

namespace tarvin::test {
namespace {

namespace fs = std::filesystem;

TEST(FileNames, EveryByteSurvivesTheWayThroughQString)
{
    std::string all;
    for (int byte = 1; byte < 256; ++byte)
        all += static_cast<char>(byte);
    const std::vector<std::string> names = {"plain.sba",    "gr\xc3\xbcn.sba",        "x\xfe.sba", "x\xef\xbf\xbd.sba",
                                            "cut \xe2\x82", "\xed\xa0\x80 surrogate", all};
    for (const std::string& name : names)
        EXPECT_EQ(toFileName(fromFileName(name)), name) << shownName(name);
    EXPECT_EQ(fromFileName("gr\xc3\xbcn.sba"), QStringLiteral("gr\u00fcn.sba"));
}

// Qt shows an undecodable byte as U+FFFD; the file meant is the folder's own name that looks so.
TEST(FileNames, ADialogsChoiceIsTheFileItShowed)
{
    TempFolder folder;
    folder.write("x\xfe.sba", {1});
    const QString shown = fromFileName(folder.path("x")) + QChar::ReplacementCharacter + QStringLiteral(".sba");
    EXPECT_EQ(chosenFileName(shown), folder.path("x\xfe.sba"));
    EXPECT_EQ(chosenFileName(fromFileName(folder.path("new.sba"))), folder.path("new.sba"));

    // Two names that look alike: neither is taken for the other.
    folder.write("x\xef\xbf\xbd.sba", {2});
    try {
        (void)chosenFileName(shown);
        ADD_FAILURE() << "an ambiguous name was taken";
    } catch (const FileError& error) {
        EXPECT_EQ(error.cause(), FileError::Cause::InvalidFileName) << error.what();
    }
}

using WindowNames = WindowTest;

TEST_F(WindowNames, TheCommandLineAndADropOpenTheFileTheyName)
{
    // A decoy where a lossy decoding of the name would lead.
    folder.write("x\xef\xbf\xbd.sba", animation8(2, 2, false, {1}));
    const std::string name = folder.write("x\xfe.sba", animation8(4, 3, true, {0x55, 0x66, 0x77}));
    form = std::make_unique<MainWindow>(toolkit, QStringList{QStringLiteral("tarvin"), fromFileName(name)});
    EXPECT_TRUE(toolkit.boxes.empty()) << toolkit.boxes.front().text;
    EXPECT_EQ(form->document().frameCount(), 3);
    EXPECT_EQ(form->openDialog().fileName, name);

    MainWindow& f = startWith(animation8(2, 2, false, {1}));
    QMimeData mime;
    mime.setUrls({QUrl::fromEncoded(QByteArray("file://") + QByteArray::fromStdString(name).toPercentEncoding("/"))});
    const QPoint at(60, 60);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&f, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&f, &drop);
    EXPECT_TRUE(toolkit.boxes.empty()) << toolkit.boxes.front().text;
    EXPECT_EQ(f.document().frameCount(), 3);
    EXPECT_EQ(f.openDialog().fileName, name);
}

TEST_F(WindowNames, ExportAllFramesWritesEveryPictureOrNone)
{
    MainWindow& f = startWith(animation8(2, 2, false, {1, 2, 3}));
    folder.write("anim[1].bmp", {'o', 'l', 'd'});
    fs::create_symlink("/dev/full", folder.path("anim[3].bmp"));
    control<QAction>(f, "Exportallframes2")->trigger();
    ASSERT_EQ(toolkit.boxes.size(), 1u) << "one error box, and no \"Exported as:\" list";
    EXPECT_NE(toolkit.boxes[0].text.find("Disk full"), std::string::npos) << toolkit.boxes[0].text;
    EXPECT_EQ(readFile(folder.path("anim[1].bmp")), (Bytes{'o', 'l', 'd'}));
    EXPECT_FALSE(fs::exists(folder.path("anim[2].bmp")));
    for (const auto& entry : fs::directory_iterator(folder.root()))
        EXPECT_EQ(entry.path().filename().string().find(".tarvin-"), std::string::npos) << entry.path();

    fs::remove(folder.path("anim[3].bmp"));
    control<QAction>(f, "Exportallframes2")->trigger();
    ASSERT_EQ(toolkit.boxes.size(), 2u);
    EXPECT_EQ(toolkit.boxes[1].caption, "Exported as:");
    EXPECT_NE(readFile(folder.path("anim[1].bmp")), (Bytes{'o', 'l', 'd'}));
    EXPECT_TRUE(fs::exists(folder.path("anim[3].bmp")));
}

}  // namespace
}  // namespace tarvin::test
