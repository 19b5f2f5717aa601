// What the window shows of the document: the strip following the current frame, the title.

#include <QAction>
#include <QDialogButtonBox>
#include <QImage>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include "support/bmp_bytes.h"
#include "ui/convert_dialog.h"
#include "ui/object_names.h"
#include "ui_fixture.h"

namespace tarvin::test {
namespace {

// "Images (*.bmp)" in the open dialog's filter list.
constexpr int picturesFilter = 2;

class View : public WindowTest {
protected:
    void trigger(const char* name) { control<QAction>(*form, name)->trigger(); }
    // Full-size pictures, each of its own colour: a strip of them is far wider than the window.
    std::vector<std::string> pictures(int count, const char* extension = "bmp")
    {
        std::vector<std::string> names;
        for (int k = 0; k < count; ++k) {
            const auto colour = static_cast<std::uint8_t>(40 + 20 * k);
            const std::string name = folder.path("p" + std::to_string(k) + "." + extension);
            if (std::string(extension) == "bmp") {
                folder.write("p" + std::to_string(k) + ".bmp", support::bmp(128, 128, [=](int, int) {
                                 return Colour{colour, 0, 0};
                             }));
            } else {
                QImage image(101, 80, QImage::Format_RGB32);
                image.fill(qRgb(colour, 0, 0));
                EXPECT_TRUE(image.save(QString::fromStdString(name)));
            }
            names.push_back(name);
        }
        return names;
    }
    // Whether the current frame's thumbnail lies in the strip's view, as far as the view is wide.
    bool currentInView() const
    {
        auto* area = control<QScrollArea>(*form, objectName::stripArea);
        auto* strip = control<FrameStrip>(*form, objectName::strip);
        const QRect cell = strip->cellRect(form->document().currentFrame()).translated(strip->pos());
        const QRect view = area->viewport()->rect();
        return view.contains(cell.center()) && (cell.width() > view.width() || view.contains(cell));
    }
};

TEST_F(View, TheStripShowsTheCurrentFrameAfterEachCommand)
{
    struct Case {
        const char* name;
        std::function<void()> act;
        int current;
    };
    const std::vector<Case> cases{
        {"New CF62",
         [&] {
             toolkit.answerFiles(pictures(6), picturesFilter);
             trigger(objectName::newCf62);
         },
         5},
        {"a step back", [&] { control<QPushButton>(*form, objectName::previousButton)->click(); }, 4},
        {"zoom in", [&] { trigger(objectName::zoomIn); }, 4},
        {"frame 2", [&] { form->showFrame(1); }, 1},
        {"zoom out", [&] { trigger(objectName::zoomOut); }, 1},
        {"the strip shown again",
         [&] {
             trigger(objectName::frameStrip);
             form->showFrame(3);
             trigger(objectName::frameStrip);
         },
         3},
        {"convert",
         [&] {
             form->convertPictures(pictures(5, "png"));
             auto* dialog = form->findChild<ConvertDialog*>();
             ASSERT_NE(dialog, nullptr);
             ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->converting(); }, 120000));
             control<QDialogButtonBox>(*dialog, "ButtonBox1")->button(QDialogButtonBox::Ok)->click();
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
         },
         4},
    };
    // At 1 x a thumbnail is wider than the window; from 2 x on the strip shows them at twice the size.
    for (int zoom : {1, 2}) {
        start().setZoom(zoom);
        if (!control<QAction>(*form, objectName::frameStrip)->isChecked())
            trigger(objectName::frameStrip);
        for (const Case& c : cases) {
            c.act();
            ASSERT_EQ(form->document().currentFrame(), c.current) << c.name;
            EXPECT_TRUE(currentInView()) << c.name << " from zoom " << zoom;
        }
        form.reset();
    }
}

// The star of unsaved changes leads the title, where a narrow title bar never cuts it; an animation
// without a file yet is named all the same.
TEST_F(View, TheTitleStartsWithTheUnsavedMarkAndNamesANewAnimation)
{
    const std::string caption = "Tarvin v1.13 by Ostrel.";
    MainWindow& f = start();
    EXPECT_EQ(shownTitle(f), caption);
    struct Case {
        const char* name;
        std::function<void()> act;
        std::string title;
    };
    const std::vector<Case> cases{
        {"New CF62",
         [&] {
             toolkit.answerFiles(pictures(2), picturesFilter);
             trigger(objectName::newCf62);
         },
         "*Untitled \u2014 " + caption},
        {"New cancelled",
         [&] {
             toolkit.cancel();
             trigger(objectName::newCf62);
         },
         caption},
        {"convert",
         [&] {
             form->convertPictures(pictures(2, "png"));
             auto* dialog = form->findChild<ConvertDialog*>();
             ASSERT_NE(dialog, nullptr);
             ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->converting(); }, 120000));
             control<QDialogButtonBox>(*dialog, "ButtonBox1")->button(QDialogButtonBox::Ok)->click();
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
         },
         "*Untitled \u2014 " + caption},
        {"saved",
         [&] {
             toolkit.answer(folder.path("odd[*].sba"), 2);
             trigger(objectName::saveAs);
         },
         "odd[*].sba \u2014 " + caption},
        {"changed", [&] { trigger(objectName::deleteFrame); }, "*odd[*].sba \u2014 " + caption},
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(shownTitle(f), c.title) << c.name;
        // The desktop's own form of it: the mark where the title holds "[*]".
        EXPECT_EQ(f.isWindowModified(), c.title.starts_with('*')) << c.name;
    }
}

}  // namespace
}  // namespace tarvin::test
