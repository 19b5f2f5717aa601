// Saves and exports that fail lose nothing: the file that was there keeps its bytes, no temporary file
// is left, the standard error box names the file and the cause, and the animation in the window is
// unchanged and can be saved elsewhere at once.

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <functional>
#include <ostream>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cli/bad_input_files.h"
#include "sba/sba_file.h"
#include "support/child_process.h"
#include "ui/object_names.h"
#include "ui_fixture.h"

namespace tarvin::test {
namespace {

namespace fs = std::filesystem;

// Nobody: the account that a read-only folder stops even when the tests run as root.
using support::nobody;

enum class Command { SaveAs, ExportFrame, ExportAll };
enum class Target { ReadOnlyFolder, ReadOnlyFile, FullDevice, MissingFolder };

struct Case {
    const char* label;
    Command command;
    Target target;
    const char* cause;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.label;
}

const Case cases[] = {
    {"SaveAsIntoReadOnlyFolder", Command::SaveAs, Target::ReadOnlyFolder, "Access denied"},
    {"SaveAsOntoReadOnlyFile", Command::SaveAs, Target::ReadOnlyFile, "Access denied"},
    {"SaveAsOntoFullDevice", Command::SaveAs, Target::FullDevice, "Disk full"},
    {"SaveAsIntoMissingFolder", Command::SaveAs, Target::MissingFolder, "File not found"},
    {"ExportFrameIntoReadOnlyFolder", Command::ExportFrame, Target::ReadOnlyFolder, "Access denied"},
    {"ExportFrameOntoReadOnlyFile", Command::ExportFrame, Target::ReadOnlyFile, "Access denied"},
    {"ExportFrameOntoFullDevice", Command::ExportFrame, Target::FullDevice, "Disk full"},
    {"ExportFrameIntoMissingFolder", Command::ExportFrame, Target::MissingFolder, "File not found"},
    // Export all writes beside the animation, so the animation lies where the pictures cannot go.
    {"ExportAllIntoReadOnlyFolder", Command::ExportAll, Target::ReadOnlyFolder, "Access denied"},
    {"ExportAllOntoReadOnlyFile", Command::ExportAll, Target::ReadOnlyFile, "Access denied"},
    {"ExportAllOntoFullDevice", Command::ExportAll, Target::FullDevice, "Disk full"},
    {"ExportAllIntoMissingFolder", Command::ExportAll, Target::MissingFolder, "File not found"},
};

// Runs body as nobody in a child process, for the checks that root would pass by its rights alone;
// the child's failed expectations are printed there and reported here through its exit status.
void runAsNobody(const std::function<void()>& body)
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!support::becomeNobody())
            ::_exit(3);
        body();
        std::fflush(nullptr);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    ASSERT_NE(WEXITSTATUS(status), 3) << "could not become uid " << nobody;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the checks made as uid " << nobody << " failed (see above)";
}

class FailedSave : public WindowTest, public ::testing::WithParamInterface<Case> {
protected:
    fs::path root() const { return fs::path(folder.path("")); }
    // The test folder itself is private to root; nobody must reach into it.
    void openUp(const fs::path& path, fs::perms perms) { fs::permissions(path, perms); }
};

TEST_P(FailedSave, LosesNothing)
{
    const Case& c = GetParam();
    // Folder rights stop any user but root; root acts as nobody for them.
    const bool asNobody = c.target == Target::ReadOnlyFolder && ::geteuid() == 0;
    const fs::perms open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read
                           | fs::perms::others_exec;
    openUp(root(), open);

    // Where the animation lies: export all writes beside it.
    const fs::path target = c.target == Target::MissingFolder ? root() / "gone" : root() / "target";
    fs::create_directories(target);
    const Bytes original = badinput::goodAnimation();
    const fs::path animation = (c.command == Command::ExportAll ? target : root()) / "anim.sba";
    badinput::writeFile(animation, original);

    // The file that is there before the save, and the name the save is given.
    fs::path name;
    switch (c.command) {
    case Command::SaveAs: name = target / "old.sba"; break;
    case Command::ExportFrame: name = target / "old.bmp"; break;
    case Command::ExportAll: name = target / "anim[1].bmp"; break;
    }
    // The dialog adds its extension to a bare name, so the full device is reached through a link.
    if (c.target == Target::FullDevice)
        fs::create_symlink("/dev/full", name);
    else if (c.target != Target::MissingFolder)
        badinput::writeFile(name, {'o', 'l', 'd'});
    if (c.target == Target::ReadOnlyFile)
        fs::permissions(name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    if (c.target == Target::ReadOnlyFolder) {
        // The file itself may be written; only the folder forbids a new file beside it.
        fs::permissions(name, fs::perms::all);
        fs::permissions(target, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read
                                    | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    }
    const fs::path elsewhere = root() / "elsewhere";
    fs::create_directory(elsewhere);
    fs::permissions(elsewhere, fs::perms::all);

    MainWindow& f = start({animation.string()});
    ASSERT_EQ(f.document().frameCount(), 2);
    ASSERT_TRUE(toolkit.boxes.empty());
    if (c.target == Target::MissingFolder)
        fs::remove_all(target);

    auto act = [&] {
        const badinput::Snapshot files = badinput::snapshot(root());
        control<QAction>(f, objectName::saveAs)
            ->setEnabled(true);  // whatever the animation left it, "Save as" is offered here
        const WindowSnapshot before = snapshotOf(f);
        switch (c.command) {
        case Command::SaveAs:
            toolkit.answer(name.string(), 2);
            control<QAction>(f, objectName::saveAs)->trigger();
            break;
        case Command::ExportFrame:
            toolkit.answer(name.string(), 1);
            control<QAction>(f, objectName::exportFrame)->trigger();
            break;
        case Command::ExportAll: control<QAction>(f, objectName::exportAllFrames)->trigger(); break;
        }

        ASSERT_EQ(toolkit.boxes.size(), 1u) << "one error box, and no \"Exported as:\" list";
        EXPECT_EQ(toolkit.boxes[0].caption, "Tarvin by Ostrel.");
        EXPECT_NE(toolkit.boxes[0].text.find(name.string()), std::string::npos) << toolkit.boxes[0].text;
        EXPECT_NE(toolkit.boxes[0].text.find(c.cause), std::string::npos) << toolkit.boxes[0].text;
        EXPECT_EQ(badinput::snapshot(root()), files) << "a file was changed, or a temporary one left";
        EXPECT_TRUE(snapshotOf(f) == before) << "the animation in the window changed";

        // Saved elsewhere at once, it is the same animation.
        const fs::path saved = elsewhere / "saved.sba";
        toolkit.answer(saved.string(), 2);
        control<QAction>(f, objectName::saveAs)->setEnabled(true);
        control<QAction>(f, objectName::saveAs)->trigger();
        EXPECT_EQ(toolkit.boxes.size(), 1u) << toolkit.boxes.back().text;
        Animation back;
        DocumentListener quiet;
        readAnimation(back, saved.string(), quiet);
        ASSERT_EQ(back.frames().size(), before.frames.size());
        for (std::size_t k = 0; k < back.frames().size(); ++k)
            EXPECT_EQ(back.frames()[k].data, before.frames[k].second);
    };
    if (asNobody) {
        runAsNobody(act);
    } else {
        act();
    }

    if (c.target == Target::ReadOnlyFile || c.target == Target::ReadOnlyFolder) {
        EXPECT_EQ(badinput::readFile(name), (Bytes{'o', 'l', 'd'}));
    }
    // Writable again, so that the folder can be removed.
    if (fs::exists(target))
        fs::permissions(target, fs::perms::owner_all);
}

INSTANTIATE_TEST_SUITE_P(Targets, FailedSave, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& test) { return std::string(test.param.label); });

// One session as a user would have it, also what valgrind runs: open, play, step, delete, add a
// picture, export it, a save that fails, and a save that works.
using WindowSession = WindowTest;

TEST_F(WindowSession, OpensPlaysEditsAndSaves)
{
    std::vector<Bytes> frames;
    for (std::uint8_t code : std::initializer_list<std::uint8_t>{0x11, 0x22, 0x33})
        frames.push_back(filledFrame(8 * 6, code));
    MainWindow& f = startWith(sbaFile(8, 6, false, 4, frames), "session.sba");
    ASSERT_EQ(f.document().frameCount(), 3);

    control<QPushButton>(f, objectName::playButton)->click();  // plays once through and stops on the last frame
    ASSERT_TRUE(QTest::qWaitFor([&f] { return !f.playback().isPlaying(); }, 60000));
    EXPECT_EQ(f.document().currentFrame(), 2);
    EXPECT_EQ(codeOnShow(), 0x33);
    control<QPushButton>(f, objectName::nextButton)->click();
    EXPECT_EQ(codeOnShow(), 0x11);
    control<QPushButton>(f, objectName::nextButton)->click();
    control<QAction>(f, objectName::deleteFrame)->trigger();  // the second frame goes
    EXPECT_EQ(f.document().frameCount(), 2);
    const std::string picture = folder.write("picture.bmp", badinput::bmp(8, 6));
    toolkit.answer(picture, 2);
    control<QAction>(f, objectName::addFrame)->trigger();  // after the current, third, frame
    EXPECT_EQ(f.document().frameCount(), 3);
    const std::string exported = folder.path("frame.bmp");
    toolkit.answer(exported, 1);
    control<QAction>(f, objectName::exportFrame)->trigger();
    EXPECT_EQ(readFile(exported).size(), 54 + 4 * 256 + 8 * 6u);  // 8 bits per pixel and the 8-bit colour table
    control<QCheckBox>(f, objectName::loopBox)->click();
    EXPECT_TRUE(control<QAction>(f, objectName::saveAs)->isEnabled());

    const std::string readOnly = folder.write("read-only.sba", {'o', 'l', 'd'});
    ::chmod(readOnly.c_str(), 0444);
    toolkit.answer(readOnly, 2);
    control<QAction>(f, objectName::saveAs)->trigger();
    ASSERT_EQ(toolkit.boxes.size(), 1u);
    EXPECT_EQ(toolkit.boxes[0].caption, "Tarvin by Ostrel.");

    const std::string saved = folder.path("saved.sba");
    toolkit.answer(saved, 2);
    control<QAction>(f, objectName::saveAs)->trigger();
    EXPECT_EQ(toolkit.boxes.size(), 1u);
    Animation back;
    DocumentListener quiet;
    readAnimation(back, saved, quiet);
    ASSERT_EQ(back.frameCount(), 3);
    EXPECT_EQ(back.frames()[0].data, frames[0]);
    EXPECT_EQ(back.frames()[1].data, frames[2]);
    EXPECT_EQ(back.frames()[2].data, f.document().frames()[2].data);
    EXPECT_EQ(readFile(saved)[16], 0x01);  // the loop flag
    EXPECT_EQ(readFile(readOnly), (Bytes{'o', 'l', 'd'}));
}

}  // namespace
}  // namespace tarvin::test
