#pragma once

#include <QImage>
#include <QWidget>
#include <vector>

namespace tarvin {

// Every frame as a thumbnail in a row, its number under it, the current one highlighted. A click
// chooses a frame; a drag (past the platform's drag distance, so that a click never moves a frame)
// drops it at the place of the frame it is let go over.
class FrameStrip : public QWidget {
    Q_OBJECT
public:
    explicit FrameStrip(QWidget* parent = nullptr);

    // The thumbnails, each already at the size it is shown.
    void setFrames(std::vector<QImage> thumbnails, int current);
    void setCurrent(int index);
    int count() const { return static_cast<int>(thumbnails_.size()); }
    int current() const { return current_; }
    // Where frame index is drawn, with its number; empty outside the frames.
    QRect cellRect(int index) const;
    // The frame under point, or -1.
    int indexAt(QPoint point) const;

    QSize sizeHint() const override;

signals:
    void frameClicked(int index);
    void frameMoved(int from, int to);
    void frameMenuRequested(int index, QPoint globalPosition);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QSize cellSize() const;
    // The place a dragged frame goes when let go at point.
    int dropIndexAt(QPoint point) const;

    std::vector<QImage> thumbnails_;
    int current_ = -1;
    int pressed_ = -1;
    QPoint pressedAt_;
    bool dragging_ = false;
    int dropIndex_ = -1;
};

}  // namespace tarvin
