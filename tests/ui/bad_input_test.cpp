// The window given broken files: each is refused with the standard error box naming the file and
// the cause (or the size rule's own box), the program goes on, and no file changes. Animations go
// through "Open", pictures through "Add frame after current" on an animation that must stay as it was.

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "cli/bad_input_files.h"
#include "pictures/import.h"
#include "texts/messages.h"
#include "ui/object_names.h"
#include "ui_fixture.h"

namespace tarvin::test {
namespace {

namespace fs = std::filesystem;
using badinput::Kind;
using badinput::Outcome;
using badinput::Row;

class BadInputWindow : public WindowTest, public ::testing::WithParamInterface<Row> {
protected:
    fs::path root() const { return fs::path(folder.path("")); }

    // The good animation open, its second frame current.
    MainWindow& startOnGoodAnimation()
    {
        MainWindow& f = startWith(badinput::goodAnimation(), "good.sba");
        control<QPushButton>(f, objectName::nextButton)->click();
        EXPECT_EQ(f.document().currentFrame(), 1);
        EXPECT_TRUE(toolkit.boxes.empty());
        return f;
    }

    void expectErrorBox(const fs::path& path, const char* cause)
    {
        ASSERT_EQ(toolkit.boxes.size(), 1u);
        EXPECT_EQ(toolkit.boxes[0].caption, "Tarvin by Ostrel.");
        EXPECT_NE(toolkit.boxes[0].text.find(path.string()), std::string::npos) << toolkit.boxes[0].text;
        EXPECT_NE(toolkit.boxes[0].text.find(cause), std::string::npos) << toolkit.boxes[0].text;
    }
};

TEST_P(BadInputWindow, IsRefusedClearlyAndChangesNothing)
{
    const Row& row = GetParam();
    MainWindow& f = startOnGoodAnimation();
    const fs::path path = row.make(root());
    const badinput::Snapshot files = badinput::snapshot(root());
    const WindowSnapshot before = snapshotOf(f);

    if (row.kind == Kind::Animation) {
        toolkit.answer(path.string());
        control<QAction>(f, objectName::open)->trigger();
    } else {
        toolkit.answer(path.string(), 2);
        control<QAction>(f, objectName::addFrame)->trigger();
    }
    EXPECT_EQ(badinput::snapshot(root()), files) << "a file was changed, made or removed";
    EXPECT_FALSE(f.openDialog().multiSelect);

    switch (row.outcome) {
    case Outcome::Works:
        EXPECT_TRUE(toolkit.boxes.empty()) << toolkit.boxes[0].caption << ": " << toolkit.boxes[0].text;
        ASSERT_FALSE(f.document().empty());
        EXPECT_EQ(f.pictureOnShow().width(), f.document().frameWidth());
        EXPECT_EQ(f.pictureOnShow().height(), f.document().frameHeight());
        if (row.kind == Kind::Picture) {
            EXPECT_EQ(f.document().lastFrame(), 2);
            EXPECT_EQ(f.document().currentFrame(), 2);
        }
        EXPECT_EQ(text(control<QLabel>(f, objectName::frameLabel)),
                  std::to_string(f.document().currentFrame() + 1) + "/" + std::to_string(f.document().lastFrame() + 1));
        return;
    case Outcome::FileError: expectErrorBox(path, row.cause); break;
    case Outcome::SizeRule:
        ASSERT_EQ(toolkit.boxes.size(), 1u);
        EXPECT_EQ(toolkit.boxes[0].caption, errorCaption);
        EXPECT_EQ(toolkit.boxes[0].text, row.cause);
        break;
    }

    if (row.kind == Kind::Picture) {
        EXPECT_TRUE(snapshotOf(f) == before) << "the animation or the window changed";
    } else {
        // "Open" empties the document before it reads: what is left must be the empty state, with
        // nothing offered that needs frames.
        EXPECT_TRUE(f.document().empty());
        EXPECT_TRUE(f.document().palette().empty());
        for (QAction* a : {control<QAction>(f, objectName::saveAs), control<QAction>(f, objectName::addFrame),
                           control<QAction>(f, objectName::deleteFrame), control<QAction>(f, objectName::exportFrame),
                           control<QAction>(f, objectName::exportAllFrames)})
            EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
        for (QWidget* w : {static_cast<QWidget*>(control<QPushButton>(f, objectName::playButton)),
                           static_cast<QWidget*>(control<QPushButton>(f, objectName::previousButton)),
                           static_cast<QWidget*>(control<QPushButton>(f, objectName::nextButton)),
                           static_cast<QWidget*>(control<QCheckBox>(f, objectName::loopBox))})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    }

    // The program goes on: the good animation opens as before.
    toolkit.boxes.clear();
    toolkit.answer(folder.path("good.sba"));
    control<QAction>(f, objectName::open)->trigger();
    EXPECT_TRUE(toolkit.boxes.empty());
    EXPECT_EQ(f.document().frameCount(), 2);
    EXPECT_EQ(text(control<QLabel>(f, objectName::frameLabel)), "1/2");
}

INSTANTIATE_TEST_SUITE_P(Files, BadInputWindow, ::testing::ValuesIn(badinput::rows()),
                         [](const ::testing::TestParamInfo<Row>& test) { return std::string(test.param.label); });

}  // namespace
}  // namespace tarvin::test
