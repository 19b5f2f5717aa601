// The frame strip: thumbnails in order, the current one following, clicks, drags, keys, its menu.

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "coding/colours.h"
#include "pictures/import.h"
#include "sba/sba_file.h"
#include "texts/messages.h"
#include "ui/frame_strip.h"
#include "ui/object_names.h"
#include "ui/settings.h"
#include "ui_fixture.h"

namespace tarvin::test {
namespace {

class Strip : public WindowTest {
protected:
    MainWindow& startWithCodes(const std::vector<std::uint8_t>& codes, int side = 4)
    {
        MainWindow& f = startWith(animation8(side, side, false, codes));
        control<QAction>(f, objectName::frameStrip)->trigger();
        return f;
    }
    FrameStrip* strip() const { return control<FrameStrip>(*form, objectName::strip); }
    // The 8-bit code of each frame of the document, in order (each frame is filled with one code).
    std::vector<int> codes() const
    {
        std::vector<int> out;
        for (const CodedFrame& frame : form->document().frames())
            out.push_back(frame.data.at(1));
        return out;
    }
    // The colour in the middle of each thumbnail as the strip paints it.
    std::vector<QRgb> thumbnailColours() const
    {
        const QImage shown = strip()->grab().toImage();
        std::vector<QRgb> out;
        for (int k = 0; k < strip()->count(); ++k)
            out.push_back(shown.pixel(strip()->cellRect(k).center().x(), 6));
        return out;
    }
    QPoint centreOf(int index) const { return strip()->cellRect(index).center(); }
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, QPointF(at), strip()->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(strip(), &event);
    }
    // Presses on from, moves by steps to to, lets go there.
    void drag(QPoint from, QPoint to)
    {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int k = 1; k <= 4; ++k)
            mouse(QEvent::MouseMove, from + (to - from) * k / 4, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    std::string frameLabel() const { return text(control<QLabel>(*form, objectName::frameLabel)); }
};

QRgb colourOf8(std::uint8_t code)
{
    const Colour c = colourTable8[static_cast<std::size_t>(code)];
    return qRgb(c.red, c.green, c.blue);
}

TEST_F(Strip, ShowsEveryFrameInOrderUnderTheControlsAndHidesAgain)
{
    MainWindow& f = startWithCodes({0xE0, 0x1C, 0x03});
    ASSERT_TRUE(control<QAction>(f, objectName::frameStrip)->isChecked());
    EXPECT_EQ(control<QAction>(f, objectName::frameStrip)->shortcut(), QKeySequence(Qt::Key_F6));
    ASSERT_EQ(strip()->count(), 3);
    EXPECT_EQ(thumbnailColours(), (std::vector<QRgb>{colourOf8(0xE0), colourOf8(0x1C), colourOf8(0x03)}));
    const QWidget* area = control<QScrollArea>(f, objectName::stripArea);
    EXPECT_TRUE(area->isVisible());
    EXPECT_EQ(area->y(), 230);
    EXPECT_EQ(f.centralWidget()->height(), 230 + area->height());
    // The numbers under the thumbnails, and the current one highlighted.
    EXPECT_EQ(strip()->current(), 0);
    const QImage shown = strip()->grab().toImage();
    EXPECT_NE(shown.pixel(strip()->cellRect(0).topLeft() + QPoint(1, 1)),
              shown.pixel(strip()->cellRect(1).topLeft() + QPoint(1, 1)));

    QTest::keyClick(&f, Qt::Key_F6);
    EXPECT_FALSE(control<QAction>(f, objectName::frameStrip)->isChecked());
    EXPECT_FALSE(area->isVisible());
    EXPECT_EQ(f.centralWidget()->size(), QSize(127, 230));
}

TEST_F(Strip, ThumbnailsFitSeveralFramesAndGrowWithTheZoomUpToTwice)
{
    MainWindow& f = startWithCodes({1, 2, 3, 4}, 128);
    const auto* area = control<QScrollArea>(f, objectName::stripArea);
    int before = 0;
    for (int zoom = MainWindow::minZoom; zoom <= MainWindow::maxZoom; ++zoom) {
        f.setZoom(zoom);
        const QSize thumbnail = strip()->thumbnailSize();
        EXPECT_EQ(thumbnail.width(), thumbnail.height()) << "zoom " << zoom;
        EXPECT_GE(thumbnail.width(), before) << "zoom " << zoom;
        EXPECT_LE(thumbnail.width(), 2 * 128) << "zoom " << zoom;
        // Until they reach twice their size, as many frames as the strip asks for are in view.
        if (thumbnail.width() < 2 * 128) {
            EXPECT_GE(area->viewport()->width() / strip()->cellRect(0).width(), FrameStrip::framesInView)
                << "zoom " << zoom;
        }
        // The picture's own pixels, or whole multiples of them.
        if (thumbnail.width() >= 128) {
            EXPECT_EQ(thumbnail.width() % 128, 0) << "zoom " << zoom;
        }
        before = thumbnail.width();
    }
    EXPECT_EQ(before, 2 * 128);
    f.setZoom(5);
    // Under the controls, which lie under the picture as far as the screen has room for it.
    EXPECT_EQ(area->y(), control<QWidget>(f, objectName::pictureScroll)->height() + 230 - 128);
}

TEST_F(Strip, TheCurrentFrameFollowsSteppingPlaybackAndClicks)
{
    MainWindow& f = startWithCodes({10, 20, 30, 40});
    QTest::mouseClick(control<QPushButton>(f, objectName::nextButton), Qt::LeftButton);
    EXPECT_EQ(strip()->current(), 1);
    std::vector<int> seen;
    playAndRunOut([&](int) { seen.push_back(strip()->current()); });
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(strip()->current(), 3);

    // A click shows that frame as stepping would.
    QTest::mouseClick(strip(), Qt::LeftButton, {}, centreOf(1));
    EXPECT_EQ(f.document().currentFrame(), 1);
    EXPECT_EQ(strip()->current(), 1);
    EXPECT_EQ(frameLabel(), "2/4");
    EXPECT_EQ(codeOnShow(), 20);
    EXPECT_EQ(codes(), (std::vector<int>{10, 20, 30, 40}));
}

TEST_F(Strip, DraggingAFrameMovesIt)
{
    MainWindow& f = startWithCodes({10, 20, 30, 40});
    const Bytes before = animationBytes(f.document(), false);
    drag(centreOf(0), centreOf(2));
    EXPECT_EQ(codes(), (std::vector<int>{20, 30, 10, 40}));
    EXPECT_EQ(f.document().currentFrame(), 2);
    EXPECT_EQ(frameLabel(), "3/4");
    EXPECT_EQ(codeOnShow(), 10);
    EXPECT_EQ(thumbnailColours(), (std::vector<QRgb>{colourOf8(20), colourOf8(30), colourOf8(10), colourOf8(40)}));
    EXPECT_EQ(animationBytes(f.document(), false).size(), before.size());
    EXPECT_TRUE(control<QAction>(f, objectName::saveAs)->isEnabled());

    drag(centreOf(3), centreOf(0));
    EXPECT_EQ(codes(), (std::vector<int>{40, 20, 30, 10}));
    EXPECT_EQ(f.document().currentFrame(), 0);
}

TEST_F(Strip, AMovementShorterThanTheDragDistanceIsAClick)
{
    MainWindow& f = startWithCodes({10, 20, 30});
    const QPoint at = centreOf(1) + QPoint(-2, 0);
    const QPoint nudge(QApplication::startDragDistance() / 2, 0);
    drag(at, at + nudge);
    EXPECT_EQ(codes(), (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(f.document().currentFrame(), 1);
    EXPECT_FALSE(control<QAction>(f, objectName::saveAs)->isEnabled());
}

TEST_F(Strip, KeysMoveTheCurrentFrame)
{
    MainWindow& f = startWithCodes({10, 20, 30});
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    const struct {
        Qt::Key key;
        std::vector<int> codes;
        int current;
    } steps[] = {
        {Qt::Key_Right, {20, 10, 30}, 1}, {Qt::Key_Right, {20, 30, 10}, 2}, {Qt::Key_Right, {20, 30, 10}, 2},
        {Qt::Key_Left, {20, 10, 30}, 1},  {Qt::Key_Left, {10, 20, 30}, 0},  {Qt::Key_Left, {10, 20, 30}, 0},
    };
    for (const auto& step : steps) {
        QTest::keyClick(&f, step.key, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(codes(), step.codes);
        EXPECT_EQ(f.document().currentFrame(), step.current);
        EXPECT_EQ(strip()->current(), step.current);
        EXPECT_EQ(codeOnShow(), step.codes[static_cast<std::size_t>(step.current)]);
    }
}

TEST_F(Strip, TheMenuOfAFrameActsOnThatFrame)
{
    MainWindow& f = startWithCodes({10, 20, 30});
    QContextMenuEvent event(QContextMenuEvent::Mouse, centreOf(1), strip()->mapToGlobal(centreOf(1)));
    QCoreApplication::sendEvent(strip(), &event);
    EXPECT_EQ(f.document().currentFrame(), 1);
    QMenu* menu = control<QMenu>(f, objectName::frameMenu);
    EXPECT_TRUE(menu->isVisible());
    std::vector<std::string> captions;
    for (QAction* action : menu->actions())
        captions.push_back(action->text().toStdString());
    EXPECT_EQ(captions, (std::vector<std::string>{"Duplicate frame", "Move left", "Move right", "Del current frame",
                                                  "Export frame"}));
    menu->hide();

    control<QAction>(f, objectName::duplicateFrame)->trigger();
    EXPECT_EQ(codes(), (std::vector<int>{10, 20, 20, 30}));
    EXPECT_EQ(f.document().frames()[2].data, f.document().frames()[1].data);
    EXPECT_EQ(f.document().currentFrame(), 2);
    EXPECT_EQ(f.document().totalSize(), static_cast<std::int32_t>(animationBytes(f.document(), false).size()));
    EXPECT_EQ(strip()->count(), 4);
    EXPECT_EQ(frameLabel(), "3/4");
    control<QAction>(f, objectName::moveLeft)->trigger();
    EXPECT_EQ(f.document().currentFrame(), 1);
    control<QAction>(f, objectName::deleteFrame)->trigger();
    EXPECT_EQ(codes(), (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(strip()->count(), 3);
}

// Let go in the strip's row beyond its last frame, a dragged frame goes to the end.
TEST_F(Strip, DraggingPastTheLastFrameMovesTheFrameToTheEnd)
{
    MainWindow& f = startWithCodes({10, 20, 30});
    const QPoint pastTheLast(strip()->cellRect(2).right() + 10, centreOf(2).y());
    ASSERT_LT(pastTheLast.x(), control<QScrollArea>(f, objectName::stripArea)->viewport()->width())
        << "no empty place beside the frames";
    drag(centreOf(0), pastTheLast);
    EXPECT_EQ(codes(), (std::vector<int>{20, 30, 10}));
    EXPECT_EQ(f.document().currentFrame(), 2);
    EXPECT_EQ(strip()->current(), 2);
    EXPECT_EQ(codeOnShow(), 10);
    drag(centreOf(1), pastTheLast);
    EXPECT_EQ(codes(), (std::vector<int>{20, 10, 30}));
    EXPECT_EQ(f.document().currentFrame(), 2);
}

// A right click as the window gets it: on a frame it opens that frame's menu, anywhere else in the strip's
// row nothing.
TEST_F(Strip, ARightClickOpensTheFrameMenuOnlyOnAFrame)
{
    const auto rightClick = [&](MainWindow& f, QPoint inStrip) {
        QTest::mouseClick(f.windowHandle(), Qt::RightButton, {}, strip()->mapTo(&f, inStrip));
        QMenu* menu = control<QMenu>(f, objectName::frameMenu);
        const bool opened = menu->isVisible();
        menu->hide();
        return opened;
    };
    {
        SCOPED_TRACE("three frames");
        MainWindow& f = startWithCodes({10, 20, 30});
        auto* area = control<QScrollArea>(f, objectName::stripArea);
        const QPoint pastTheLast(strip()->cellRect(2).right() + 10, centreOf(2).y());
        ASSERT_LT(pastTheLast.x(), area->viewport()->width()) << "no empty place beside the frames";
        EXPECT_FALSE(rightClick(f, pastTheLast));
        EXPECT_EQ(f.document().currentFrame(), 0);
        EXPECT_TRUE(rightClick(f, centreOf(1)));
        EXPECT_EQ(f.document().currentFrame(), 1);
        EXPECT_EQ(codes(), (std::vector<int>{10, 20, 30}));
    }
    SCOPED_TRACE("no animation");
    MainWindow& f = start();
    control<QAction>(f, objectName::frameStrip)->setChecked(true);
    ASSERT_TRUE(strip()->isVisible());
    ASSERT_EQ(strip()->count(), 0);
    EXPECT_FALSE(rightClick(f, strip()->rect().center()));
    EXPECT_TRUE(f.document().empty());
}

TEST_F(Strip, DuplicatingIntoAFullAnimationIsRefused)
{
    MainWindow& f = startWithCodes({1, 2, 3, 4, 5, 6});
    const Bytes before = animationBytes(f.document(), false);
    control<QAction>(f, objectName::duplicateFrame)->trigger();
    ASSERT_EQ(toolkit.boxes.size(), 1u);
    EXPECT_EQ(toolkit.boxes[0].caption, warningCaption);
    EXPECT_EQ(toolkit.boxes[0].text, smallSizeLimitText);
    EXPECT_EQ(animationBytes(f.document(), false), before);
    EXPECT_EQ(strip()->count(), 6);
}

TEST_F(Strip, ScrollsToTheCurrentFrameWhenItDoesNotFit)
{
    MainWindow& f = startWithCodes(std::vector<std::uint8_t>(40, 7));
    auto* area = control<QScrollArea>(f, objectName::stripArea);
    ASSERT_GT(strip()->width(), area->viewport()->width());
    EXPECT_EQ(area->horizontalScrollBar()->value(), 0);
    QTest::mouseClick(control<QPushButton>(f, objectName::previousButton), Qt::LeftButton);  // to the last frame
    EXPECT_EQ(strip()->current(), 39);
    const QRect last = strip()->cellRect(39);
    const int left = area->horizontalScrollBar()->value();
    EXPECT_GE(last.left(), left);
    EXPECT_LE(last.right(), left + area->viewport()->width());
}

TEST_F(Strip, IsRememberedBetweenRuns)
{
    startWithCodes({1});
    form.reset();
    EXPECT_TRUE(ProgramSettings().value(QLatin1String(stripKey)).toBool());
    MainWindow& f = start();
    EXPECT_TRUE(control<QAction>(f, objectName::frameStrip)->isChecked());
    EXPECT_TRUE(control<QScrollArea>(f, objectName::stripArea)->isVisible());
}

// A long strip asks for a frame only when its thumbnail is first painted, and once: the frames never
// scrolled into view are never decoded.
TEST(StripAlone, MakesOnlyTheThumbnailsItPaints)
{
    application();
    FrameStrip strip;
    std::vector<int> asked;
    strip.setFrames(
        256, QSize(8, 8),
        [&](int k) {
            asked.push_back(k);
            QImage frame(8, 8, QImage::Format_RGB32);
            frame.fill(Qt::red);
            return frame;
        },
        0);
    const auto paint = [&](int first, int last) {
        (void)strip.grab(strip.cellRect(first).united(strip.cellRect(last)));
    };
    paint(0, 2);
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2}));
    paint(200, 200);
    paint(1, 2);
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2, 200}));
    const QImage shown = strip.grab(strip.cellRect(200)).toImage();
    EXPECT_EQ(shown.pixel(shown.width() / 2, 3 + 4), QColor(Qt::red).rgb());
}

}  // namespace
}  // namespace tarvin::test
