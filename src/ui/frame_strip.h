#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

class QAbstractScrollArea;

namespace tarvin {

// Every frame as a thumbnail in a row, its number under it, the current one highlighted and the other
// selected ones tinted. A click chooses a frame, Ctrl+click adds or takes one off the selection,
// Shift+click selects a range. A drag (past the platform's drag distance, so that a click never moves a
// frame) takes the selection to the place of the frame it is let go over, with a marker where it lands;
// near the ends of the visible part the strip scrolls on. Escape, or a release outside the strip,
// cancels the drag.
class FrameStrip : public QWidget {
    Q_OBJECT
public:
    explicit FrameStrip(QWidget* parent = nullptr);

    // Thumbnails need this many frames to fit the width the strip is seen through.
    static constexpr int framesInView = 3;

    // The frames at their own size; the strip scales them for the width it is given. The selection
    // becomes the current frame alone.
    void setFrames(std::vector<QImage> frames, int current);
    // The same for count frames of frameSize that frameAt gives one by one: each is asked for when its
    // thumbnail is first painted, so that a frame never seen is never decoded.
    void setFrames(int count, QSize frameSize, std::function<QImage(int index)> frameAt, int current);
    // The width the strip is seen through; 0 shows the frames at their own size.
    void setAvailableWidth(int width);
    // A frame outside the selection becomes the selection alone.
    void setCurrent(int index);
    // Frame numbers from 0, in any order; those outside the frames are left out. current joins them.
    void setSelection(std::vector<int> frames, int current);
    int count() const { return count_; }
    int current() const { return current_; }
    // The selected frames in order; the current frame is one of them, but while frames are dragged.
    const std::vector<int>& selection() const { return selection_; }
    bool isSelected(int index) const;
    QSize thumbnailSize() const { return thumbnailSize_; }
    // Where frame index is drawn, with its number; empty outside the frames.
    QRect cellRect(int index) const;
    // The frame under point, or -1.
    int indexAt(QPoint point) const;
    // While a drag would move frames: the place between frames they land at (0 before the first,
    // count() after the last) and the x of its marker; -1 otherwise.
    int dropGap() const { return dropGap_; }
    int dropMarkerX() const;
    bool isDragging() const { return dragging_; }

    QSize sizeHint() const override;

signals:
    void frameClicked(int index);
    // One frame dragged to the place of frame to.
    void frameMoved(int from, int to);
    // Several selected frames dragged to gap (see dropGap), keeping their order.
    void framesMoved(const std::vector<int>& frames, int gap);
    void frameMenuRequested(int index, QPoint globalPosition);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSize cellSize() const;
    double scaleFor(int width) const;
    void scaleThumbnails();
    const QImage& thumbnail(int index);
    // The gap the selection goes to when let go at point; -1 when it would not move.
    int gapAt(QPoint point) const;
    bool movesSelection(int gap) const;
    // Whether point lies in the part of the strip on show.
    bool isInView(QPoint point) const;
    QAbstractScrollArea* scrollArea() const;
    void followPointer(QPoint globalPosition);
    void autoScroll();
    void endDrag();
    void selectOnClick(int index, Qt::KeyboardModifiers modifiers);

    int count_ = 0;
    QSize frameSize_{1, 1};
    std::function<QImage(int)> frameAt_;
    // Made when first painted; null until then.
    std::vector<QImage> thumbnails_;
    QSize thumbnailSize_;
    int availableWidth_ = 0;
    double scale_ = 1;
    int current_ = -1;
    std::vector<int> selection_;
    int anchor_ = -1;  // where a Shift+click range starts
    int pressed_ = -1;
    QPoint pressedAt_;
    bool selectedAtPress_ = false;
    bool dragging_ = false;
    int dropGap_ = -1;
    QPoint pointer_;  // global, while dragging
    int scrollSpeed_ = 0;
    QTimer autoScroll_;
};

}  // namespace tarvin
