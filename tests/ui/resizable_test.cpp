// The window resizes: where it is too small for the picture at the zoom the picture scrolls and the
// controls stay in view; zoom to fit; the whole picture from 2 x up; the designed window at 1 x.

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include "ui/object_names.h"
#include "ui_fixture.h"

namespace tarvin::test {
namespace {

constexpr QRgb red = qRgb(255, 0, 0);

// 128 x 128 in 8-bit codes: blue but for the rightmost column, which is red.
Bytes rightColumnRed()
{
    Bytes frame;
    for (int y = 0; y < 128; ++y)
        frame.insert(frame.end(), {0x7F, 0x03, 0x01, 0xE0});
    return sbaFile(128, 128, false, 4, {frame});
}

class Resizable : public WindowTest {
protected:
    QScrollArea* scroll() const { return control<QScrollArea>(*form, objectName::pictureScroll); }
    PictureArea* picture() const { return control<PictureArea>(*form, objectName::picture); }
    QWidget* client() const { return form->centralWidget(); }
    QRect screenRoom() const { return form->screen()->availableGeometry(); }
    bool scrolls() const
    {
        // The scroll bars show or hide once the events queued by the change are handled.
        QCoreApplication::processEvents();
        return scroll()->horizontalScrollBar()->isVisible() || scroll()->verticalScrollBar()->isVisible();
    }
    void expectControlsInView(const std::string& where) const
    {
        for (const char* name : {objectName::previousButton, objectName::nextButton, objectName::playButton,
                                 objectName::loopBox, objectName::sizeCaption, objectName::dimensionsCaption,
                                 objectName::frameCaption, objectName::coloursCaption, objectName::dimensionsLabel,
                                 objectName::sizeLabel, objectName::frameLabel, objectName::coloursLabel})
            // The Loop box reaches one pixel past the client area's left and bottom edges, as designed.
            EXPECT_TRUE(client()->rect().adjusted(-1, 0, 0, 1).contains(control<QWidget>(*form, name)->geometry()))
                << name << where;
        EXPECT_LE(form->width(), screenRoom().width()) << where;
        EXPECT_LE(form->height(), screenRoom().height()) << where;
    }
    // The picture scrolled to its right and bottom end, as the viewport shows it.
    QImage shownAtTheEnd() const
    {
        for (QScrollBar* bar : {scroll()->horizontalScrollBar(), scroll()->verticalScrollBar()})
            bar->setValue(bar->maximum());
        return scroll()->viewport()->grab().toImage();
    }
};

TEST_F(Resizable, AtOneTheWindowIsAsDesignedYetResizable)
{
    MainWindow& f = startWith(rightColumnRed());
    ASSERT_EQ(f.zoom(), 1);
    EXPECT_EQ(client()->size(), QSize(127, 230));
    EXPECT_EQ(scroll()->geometry(), QRect(0, 0, 128, 128));
    EXPECT_EQ(picture()->geometry(), QRect(0, 0, 128, 128));
    EXPECT_FALSE(scrolls());
    EXPECT_NE(f.minimumSize(), f.maximumSize());
    // The designed cut: the client area ends before the picture's last column.
    const QImage shown = client()->grab().toImage();
    ASSERT_EQ(shown.width(), 127);
    EXPECT_NE(shown.pixel(126, 64), red);
    // Never smaller than designed.
    f.resize(40, 40);
    EXPECT_GE(client()->width(), 127);
    EXPECT_GE(client()->height(), 230);
    EXPECT_FALSE(scrolls());
}

TEST_F(Resizable, LargeZoomsKeepTheControlsOnScreenAndScrollThePicture)
{
    MainWindow& f = startWith(rightColumnRed());
    for (int zoom : {8, 6}) {
        const std::string where = " at zoom " + std::to_string(zoom);
        f.setZoom(zoom);
        ASSERT_GT(128 * zoom + 102, screenRoom().height()) << "a screen too large for this test";
        expectControlsInView(where);
        EXPECT_EQ(picture()->size(), QSize(128, 128) * zoom) << where;
        EXPECT_TRUE(scrolls()) << where;
        EXPECT_TRUE(scroll()->verticalScrollBar()->isVisible()) << where;
        // The picture's far corner can be scrolled to, its last column whole.
        const QImage end = shownAtTheEnd();
        const int right = end.width() - 1, bottom = end.height() - 1;
        EXPECT_EQ(end.pixel(right, bottom), red) << where;
        EXPECT_EQ(end.pixel(right - zoom + 1, bottom), red) << where;
        EXPECT_NE(end.pixel(right - zoom, bottom), red) << where;
    }
}

TEST_F(Resizable, AWindowResizedByHandKeepsTheControlsUnderThePicture)
{
    MainWindow& f = startWith(rightColumnRed());
    f.setZoom(3);
    ASSERT_FALSE(scrolls());
    f.resize(200, 300);
    expectControlsInView(" made smaller");
    EXPECT_TRUE(scrolls());
    EXPECT_EQ(control<QPushButton>(f, objectName::previousButton)->y(), scroll()->height() + 2);
    // Larger than it needs: the picture at its size, the controls right under it.
    f.resize(700, 580);
    EXPECT_FALSE(scrolls());
    EXPECT_EQ(scroll()->size(), QSize(384, 384));
    EXPECT_EQ(control<QPushButton>(f, objectName::previousButton)->y(), 384 + 2);
    // A zoom change makes it fit its contents again.
    f.setZoom(2);
    EXPECT_EQ(client()->size(), QSize(256, 230 + 128));
}

// Zoom to fit: the largest zoom at which the frame shows whole on this screen; one more would scroll.
TEST_F(Resizable, ZoomToFitTakesTheLargestZoomTheScreenHasRoomFor)
{
    for (const auto& [width, height] : {std::pair{128, 128}, std::pair{101, 80}, std::pair{4, 2}}) {
        const std::string where = std::to_string(width) + "x" + std::to_string(height);
        MainWindow& f = startWith(animation8(width, height, false, {0x1C}));
        control<QAction>(f, objectName::zoomToFit)->trigger();
        const int zoom = f.zoom();
        EXPECT_FALSE(scrolls()) << where << " at zoom " << zoom;
        expectControlsInView(where);
        if (zoom < MainWindow::maxZoom) {
            f.setZoom(zoom + 1);
            EXPECT_TRUE(scrolls()) << where << " at zoom " << zoom + 1 << " still fits";
        } else {
            EXPECT_EQ(width, 4) << "only the smallest fits at the largest zoom";
        }
        form.reset();
    }
}

// From 2 x up the client area holds the whole picture, and a point maps to the pixel painted there.
TEST_F(Resizable, TheLastColumnShowsWholeAndIsHitWhereItIsPainted)
{
    MainWindow& f = startWith(rightColumnRed());
    for (int zoom = MainWindow::minZoom; zoom <= MainWindow::maxZoom; ++zoom) {
        const std::string where = "zoom " + std::to_string(zoom);
        f.setZoom(zoom);
        const int side = 128 * zoom;
        EXPECT_EQ(picture()->pictureRect(), QRect(0, 0, side, side)) << where;
        if (zoom > 1) {
            EXPECT_LE(scroll()->geometry().right(), client()->width() - 1) << where;
        }
        const QImage painted = picture()->grab().toImage();
        for (int x : {side - zoom - 1, side - zoom, side - 1}) {
            const int column = x / zoom;
            EXPECT_EQ(picture()->pixelAt(QPointF(x + 0.5, side / 2.0)), QPoint(column, 64)) << where << " x " << x;
            EXPECT_EQ(painted.pixel(x, side / 2) == red, column == 127) << where << " x " << x;
        }
    }
}

}  // namespace
}  // namespace tarvin::test
