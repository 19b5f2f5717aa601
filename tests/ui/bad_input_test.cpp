// The window given broken files: each is refused with the standard error box naming the file and
// the cause (or the size rule's own box), the program goes on, and no file changes. Animations go
// through "Open", pictures through "Add frame after current" on an animation that must stay as it was.

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "cli/bad_input_files.h"
#include "pictures/import.h"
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
    TForm1& startOnGoodAnimation()
    {
        TForm1& f = startWith(badinput::goodAnimation(), "good.sba");
        f.Button3->click();
        EXPECT_EQ(f.doc.currentFrame, 1);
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
    TForm1& f = startOnGoodAnimation();
    const fs::path path = row.make(root());
    const badinput::Snapshot files = badinput::snapshot(root());
    const WindowSnapshot before = snapshotOf(f);

    if (row.kind == Kind::Animation) {
        toolkit.answer(path.string());
        f.Open2->trigger();
    } else {
        toolkit.answer(path.string(), 2);
        f.AddFrame1->trigger();
    }
    EXPECT_EQ(badinput::snapshot(root()), files) << "a file was changed, made or removed";
    EXPECT_FALSE(f.OpenDialog1.multiSelect);

    switch (row.outcome) {
    case Outcome::Works:
        EXPECT_TRUE(toolkit.boxes.empty()) << toolkit.boxes[0].caption << ": " << toolkit.boxes[0].text;
        ASSERT_FALSE(f.doc.empty());
        EXPECT_EQ(f.Image1->picture().width(), f.doc.frameWidth);
        EXPECT_EQ(f.Image1->picture().height(), f.doc.frameHeight);
        if (row.kind == Kind::Picture) {
            EXPECT_EQ(f.doc.lastFrame, 2);
            EXPECT_EQ(f.doc.currentFrame, 2);
        }
        EXPECT_EQ(text(f.Label8), std::to_string(f.doc.currentFrame + 1) + "/" + std::to_string(f.doc.lastFrame + 1));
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
        EXPECT_TRUE(f.doc.empty());
        EXPECT_TRUE(f.doc.palette.empty());
        for (QAction* a : {f.save1, f.AddFrame1, f.Delframe1, f.Exportframe1, f.Exportallframes2})
            EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
        for (QWidget* w : {static_cast<QWidget*>(f.Button1), static_cast<QWidget*>(f.Button2),
                           static_cast<QWidget*>(f.Button3), static_cast<QWidget*>(f.CheckBox1)})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    }

    // The program goes on: the good animation opens as before.
    toolkit.boxes.clear();
    toolkit.answer(folder.path("good.sba"));
    f.Open2->trigger();
    EXPECT_TRUE(toolkit.boxes.empty());
    EXPECT_EQ(f.doc.frameCount(), 2);
    EXPECT_EQ(text(f.Label8), "1/2");
}

INSTANTIATE_TEST_SUITE_P(Files, BadInputWindow, ::testing::ValuesIn(badinput::rows()),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace tarvin::test
