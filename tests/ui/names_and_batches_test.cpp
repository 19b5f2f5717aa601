// The window's side of names as bytes and of batch output: the command line, a drop and a file dialog
// reach the file whose bytes they name, and "Export all frames" leaves every picture or none.

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "document/file_error.h"
#include "ui/object_names.h"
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

// A FIFO whose writer stays silent: the open gives up with an error box instead of hanging the window.
TEST_F(WindowNames, OpeningASilentFifoEndsInAnErrorBox)
{
    const std::string fifo = folder.path("silent.sba");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    start({fifo});
    ::close(writer);
    ASSERT_EQ(toolkit.boxes.size(), 1u);
    EXPECT_NE(toolkit.boxes[0].text.find("Timed out waiting for data"), std::string::npos) << toolkit.boxes[0].text;
    EXPECT_TRUE(form->document().empty());
}

TEST_F(WindowNames, ExportAllFramesWritesEveryPictureOrNone)
{
    MainWindow& f = startWith(animation8(2, 2, false, {1, 2, 3}));
    folder.write("anim[1].bmp", {'o', 'l', 'd'});
    fs::create_symlink("/dev/full", folder.path("anim[3].bmp"));
    control<QAction>(f, objectName::exportAllFrames)->trigger();
    ASSERT_EQ(toolkit.boxes.size(), 1u) << "one error box, and no \"Exported as:\" list";
    EXPECT_NE(toolkit.boxes[0].text.find("Disk full"), std::string::npos) << toolkit.boxes[0].text;
    EXPECT_EQ(readFile(folder.path("anim[1].bmp")), (Bytes{'o', 'l', 'd'}));
    EXPECT_FALSE(fs::exists(folder.path("anim[2].bmp")));
    for (const auto& entry : fs::directory_iterator(folder.root()))
        EXPECT_EQ(entry.path().filename().string().find(".tarvin-"), std::string::npos) << entry.path();

    fs::remove(folder.path("anim[3].bmp"));
    control<QAction>(f, objectName::exportAllFrames)->trigger();
    ASSERT_EQ(toolkit.boxes.size(), 2u);
    EXPECT_EQ(toolkit.boxes[1].caption, "Exported as:");
    EXPECT_NE(readFile(folder.path("anim[1].bmp")), (Bytes{'o', 'l', 'd'}));
    EXPECT_TRUE(fs::exists(folder.path("anim[3].bmp")));
}

TEST_F(WindowNames, SaveAsOverTheOpenedFileAsksWhenItChangedSinceRead)
{
    MainWindow& f = startWith(animation8(2, 2, false, {1, 2}));
    const std::string name = folder.path("anim.sba");
    auto saveAs = [&](const std::string& target) {
        toolkit.answer(target, 2);
        control<QAction>(f, objectName::saveAs)->setEnabled(true);
        control<QAction>(f, objectName::saveAs)->trigger();
    };
    // Unchanged: replaced without a question.
    saveAs(name);
    EXPECT_TRUE(toolkit.yesNoQuestions.empty());

    // Another program changed it: asked, and No keeps what that program wrote.
    const Bytes theirs = animation8(2, 2, true, {7, 8, 9});
    folder.write("anim.sba", theirs);
    saveAs(name);
    ASSERT_EQ(toolkit.yesNoQuestions.size(), 1u);
    EXPECT_NE(toolkit.yesNoQuestions[0].find("changed since it was read"), std::string::npos)
        << toolkit.yesNoQuestions[0];
    EXPECT_NE(toolkit.yesNoQuestions[0].find(name), std::string::npos) << toolkit.yesNoQuestions[0];
    EXPECT_EQ(readFile(name), theirs);

    // Yes replaces it; saved, it is the window's file again and the next save asks nothing.
    toolkit.yesNoAnswers.push_back(true);
    saveAs(name);
    EXPECT_EQ(toolkit.yesNoQuestions.size(), 2u);
    EXPECT_NE(readFile(name), theirs);
    saveAs(name);
    EXPECT_EQ(toolkit.yesNoQuestions.size(), 2u);

    // Another file is no concern of the question.
    folder.write("other.sba", theirs);
    folder.write("anim.sba", theirs);
    saveAs(folder.path("other.sba"));
    EXPECT_EQ(toolkit.yesNoQuestions.size(), 2u);
    EXPECT_TRUE(toolkit.boxes.empty()) << toolkit.boxes.front().text;
}

}  // namespace
}  // namespace tarvin::test
