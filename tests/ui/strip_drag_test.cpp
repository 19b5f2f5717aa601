// The frame strip's selection and drags: Ctrl and Shift clicks, a selection moved as one block, the
// drop marker, Escape, a release outside the strip and the scrolling on near its ends.

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "ui/object_names.h"
#include "ui_fixture.h"

namespace tarvin::test {
namespace {

class StripDrag : public WindowTest {
protected:
    MainWindow& startWithCodes(const std::vector<std::uint8_t>& codes)
    {
        MainWindow& f = startWith(animation8(4, 4, false, codes));
        control<QAction>(f, objectName::frameStrip)->trigger();
        return f;
    }
    FrameStrip* strip() const { return control<FrameStrip>(*form, objectName::strip); }
    QScrollArea* area() const { return control<QScrollArea>(*form, objectName::stripArea); }
    QAction* action(const char* name) const { return control<QAction>(*form, name); }
    std::vector<int> codes() const
    {
        std::vector<int> out;
        for (const CodedFrame& frame : form->document().frames())
            out.push_back(frame.data.at(1));
        return out;
    }
    QPoint centreOf(int index) const { return strip()->cellRect(index).center(); }
    // A mouse event at a point of the strip; the point's place on the screen is taken as the strip lies now.
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, QPointF(at), strip()->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(strip(), &event);
    }
    void press(QPoint at) { mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); }
    // Past the drag distance in steps, to end at to.
    void moveTo(QPoint from, QPoint to)
    {
        for (int k = 1; k <= 4; ++k)
            mouse(QEvent::MouseMove, from + (to - from) * k / 4, Qt::NoButton, Qt::LeftButton);
    }
    void release(QPoint at) { mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }
    void click(int index, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(strip(), Qt::LeftButton, modifiers, centreOf(index));
    }
    QTimer* autoScrollTimer() const { return strip()->findChild<QTimer*>(QLatin1String(objectName::stripAutoScroll)); }
    // Runs the scrolling timer out while it is active, at most limit times; gives how often it ran.
    int runOutAutoScroll(int limit = 1000)
    {
        int ticks = 0;
        while (autoScrollTimer()->isActive() && ticks < limit) {
            QMetaObject::invokeMethod(autoScrollTimer(), "timeout");
            ++ticks;
        }
        return ticks;
    }
};

TEST_F(StripDrag, CtrlAndShiftClicksChooseTheSelection)
{
    MainWindow& f = startWithCodes({10, 20, 30, 40, 50, 60});
    const struct {
        int index;
        Qt::KeyboardModifiers modifiers;
        std::vector<int> selection;
        int current;
    } steps[] = {
        {1, {}, {1}, 1},
        {3, Qt::ControlModifier, {1, 3}, 3},
        {5, Qt::ShiftModifier, {3, 4, 5}, 5},       // from the last Ctrl+click
        {0, Qt::ControlModifier, {0, 3, 4, 5}, 0},  //
        {4, Qt::ControlModifier, {0, 3, 5}, 0},     // taken off; the current one stays
        {0, Qt::ControlModifier, {3, 5}, 3},        // the current one taken off: the first left
        {3, Qt::ControlModifier, {5}, 5},           //
        {5, Qt::ControlModifier, {5}, 5},           // the last one stays
        {2, {}, {2}, 2},                            // a plain click: that frame alone
        {4, Qt::ShiftModifier, {2, 3, 4}, 4},       //
        {0, Qt::ShiftModifier, {0, 1, 2}, 0},       // from the same start
    };
    for (const auto& step : steps) {
        click(step.index, step.modifiers);
        EXPECT_EQ(strip()->selection(), step.selection) << "click on " << step.index;
        EXPECT_EQ(f.document().currentFrame(), step.current) << "click on " << step.index;
        EXPECT_EQ(strip()->current(), step.current) << "click on " << step.index;
    }
    // Choosing changes nothing of the animation.
    EXPECT_EQ(codes(), (std::vector<int>{10, 20, 30, 40, 50, 60}));
    EXPECT_FALSE(action(objectName::undo)->isEnabled());
    // Stepping to a frame outside the selection makes it the selection alone.
    QTest::mouseClick(control<QPushButton>(f, objectName::previousButton), Qt::LeftButton);
    EXPECT_EQ(f.document().currentFrame(), 5);
    EXPECT_EQ(strip()->selection(), std::vector<int>{5});
}

TEST_F(StripDrag, ASelectionMovesAsOneBlockInOneUndoStep)
{
    MainWindow& f = startWithCodes({10, 20, 30, 40, 50, 60});
    const struct {
        std::vector<int> selected;
        int grabbed;
        int over;
        std::vector<int> codes;
        std::vector<int> selection;
    } cases[] = {
        {{0, 2}, 2, 4, {20, 40, 50, 10, 30, 60}, {3, 4}},  // right: after the frame let go over
        {{3, 5}, 3, 1, {10, 40, 60, 20, 30, 50}, {1, 2}},  // left: before it
        {{1, 4}, 4, 2, {10, 20, 50, 30, 40, 60}, {1, 2}},  // gathered before it
        {{0, 5}, 0, 4, {20, 30, 40, 50, 10, 60}, {4, 5}},  // past the others
    };
    for (const auto& c : cases) {
        click(c.selected.front());
        for (std::size_t k = 1; k < c.selected.size(); ++k)
            click(c.selected[k], Qt::ControlModifier);
        click(c.grabbed, Qt::ControlModifier);  // off,
        click(c.grabbed, Qt::ControlModifier);  // and on again: the current one
        ASSERT_EQ(strip()->selection(), c.selected);
        press(centreOf(c.grabbed));
        moveTo(centreOf(c.grabbed), centreOf(c.over));
        release(centreOf(c.over));
        EXPECT_EQ(codes(), c.codes) << "over " << c.over;
        EXPECT_EQ(strip()->selection(), c.selection) << "over " << c.over;
        // The frame taken stays current.
        EXPECT_EQ(f.document().frame(f.document().currentFrame()).data.at(1),
                  std::vector<int>({10, 20, 30, 40, 50, 60})[static_cast<std::size_t>(c.grabbed)]);
        EXPECT_EQ(action(objectName::undo)->text(), QStringLiteral("Undo Move 2 frames"));
        action(objectName::undo)->trigger();
        EXPECT_EQ(codes(), (std::vector<int>{10, 20, 30, 40, 50, 60})) << "over " << c.over;
        action(objectName::redo)->trigger();
        EXPECT_EQ(codes(), c.codes) << "over " << c.over;
        action(objectName::undo)->trigger();
    }
}

TEST_F(StripDrag, TheDropMarkerShowsWhereTheFramesLand)
{
    startWithCodes({10, 20, 30, 40});
    EXPECT_EQ(strip()->dropGap(), -1);
    press(centreOf(0));
    moveTo(centreOf(0), centreOf(2));
    ASSERT_TRUE(strip()->isDragging());
    EXPECT_EQ(strip()->dropGap(), 3);
    EXPECT_EQ(strip()->dropMarkerX(), strip()->cellRect(2).right() + 1);
    moveTo(centreOf(2), centreOf(0));
    EXPECT_EQ(strip()->dropGap(), -1) << "over its own place nothing moves";
    moveTo(centreOf(0), centreOf(3) + QPoint(0, 0));
    EXPECT_EQ(strip()->dropGap(), 4);
    EXPECT_EQ(strip()->dropMarkerX(), strip()->width() - 1);
    release(centreOf(3));
    EXPECT_EQ(strip()->dropGap(), -1);
    EXPECT_EQ(codes(), (std::vector<int>{20, 30, 40, 10}));

    press(centreOf(3));
    moveTo(centreOf(3), centreOf(1));
    EXPECT_EQ(strip()->dropGap(), 1);
    EXPECT_EQ(strip()->dropMarkerX(), strip()->cellRect(1).left());
    // The marker is painted: the strip looks other than without it.
    const QImage marked = strip()->grab().toImage();
    QTest::keyClick(strip(), Qt::Key_Escape);
    EXPECT_NE(strip()->grab().toImage(), marked);
}

TEST_F(StripDrag, EscapeOrAReleaseOutsideTheStripLeavesTheFrames)
{
    MainWindow& f = startWithCodes({10, 20, 30, 40});
    const int below = strip()->height() + 40;
    const struct {
        const char* name;
        std::function<void()> end;
    } ends[] = {
        {"Escape, then let go over the target",
         [&] {
             QTest::keyClick(strip(), Qt::Key_Escape);
             EXPECT_FALSE(strip()->isDragging());
             EXPECT_EQ(strip()->dropGap(), -1);
             moveTo(centreOf(2), centreOf(3));
             EXPECT_FALSE(strip()->isDragging());
             release(centreOf(3));
         }},
        {"let go above the strip", [&] { release(QPoint(centreOf(2).x(), -30)); }},
        {"let go below the strip", [&] { release(QPoint(centreOf(2).x(), below)); }},
        {"let go right of the window", [&] { release(QPoint(f.width() + 50, centreOf(2).y())); }},
    };
    for (const auto& end : ends) {
        press(centreOf(0));
        moveTo(centreOf(0), centreOf(2));
        ASSERT_EQ(strip()->dropGap(), 3) << end.name;
        end.end();
        EXPECT_EQ(codes(), (std::vector<int>{10, 20, 30, 40})) << end.name;
        EXPECT_EQ(f.document().currentFrame(), 0) << end.name;
        EXPECT_FALSE(action(objectName::undo)->isEnabled()) << end.name;
        EXPECT_FALSE(autoScrollTimer()->isActive()) << end.name;
    }
}

TEST_F(StripDrag, AStepDuringADragLeavesTheDraggedFrames)
{
    MainWindow& f = startWithCodes({10, 20, 30, 40});
    click(0);
    click(1, Qt::ControlModifier);
    press(centreOf(1));
    moveTo(centreOf(1), centreOf(2));
    // Stepping to a frame outside what is dragged, as playback does.
    f.showFrame(3);
    EXPECT_EQ(strip()->current(), 3);
    EXPECT_EQ(strip()->selection(), (std::vector<int>{0, 1}));
    release(centreOf(3));
    EXPECT_EQ(codes(), (std::vector<int>{30, 40, 10, 20}));
}

TEST_F(StripDrag, ADragNearTheEndsScrollsOnToFramesOutOfView)
{
    std::vector<std::uint8_t> frames(40);
    for (std::size_t k = 0; k < frames.size(); ++k)
        frames[k] = static_cast<std::uint8_t>(k + 1);
    startWithCodes(frames);
    QScrollBar* bar = area()->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    ASSERT_EQ(bar->value(), 0);
    ASSERT_FALSE(autoScrollTimer()->isActive());

    // Held in the middle of the part on show, nothing scrolls.
    press(centreOf(0));
    const QPoint middle(area()->viewport()->width() / 2, centreOf(0).y());
    moveTo(centreOf(0), middle);
    EXPECT_FALSE(autoScrollTimer()->isActive());
    // At the right end it scrolls on until the last frame is in view.
    const QPoint nearEnd(area()->viewport()->width() - 2, centreOf(0).y());
    moveTo(middle, nearEnd);
    ASSERT_TRUE(autoScrollTimer()->isActive());
    const QPoint pointer = strip()->mapToGlobal(nearEnd);
    EXPECT_GT(runOutAutoScroll(), 1);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_FALSE(autoScrollTimer()->isActive());
    EXPECT_EQ(strip()->dropGap(), 40);
    release(strip()->mapFromGlobal(pointer));
    ASSERT_EQ(codes().size(), 40u);
    EXPECT_EQ(codes().back(), 1);
    EXPECT_EQ(codes().front(), 2);
    EXPECT_EQ(form->document().currentFrame(), 39);

    // And back at the left end to the first place.
    press(centreOf(39));
    const QPoint nearStart(bar->value() + 2, centreOf(0).y());
    moveTo(centreOf(39), nearStart);
    ASSERT_TRUE(autoScrollTimer()->isActive());
    const QPoint start = strip()->mapToGlobal(nearStart);
    runOutAutoScroll();
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(strip()->dropGap(), 0);
    release(strip()->mapFromGlobal(start));
    EXPECT_EQ(codes().front(), 1);
    EXPECT_EQ(codes().back(), 40);
}

}  // namespace
}  // namespace tarvin::test
