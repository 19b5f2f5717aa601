#include "ui/frame_strip.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "ui/object_names.h"

namespace tarvin {
namespace {

constexpr int padding = 3;

}  // namespace

FrameStrip::FrameStrip(QWidget* parent) : QWidget(parent)
{
    setObjectName(QLatin1String(objectName::strip));
}

void FrameStrip::setFrames(std::vector<QImage> thumbnails, int current)
{
    thumbnails_ = std::move(thumbnails);
    current_ = current;
    setFixedSize(sizeHint());
    update();
}

void FrameStrip::setCurrent(int index)
{
    if (index == current_)
        return;
    current_ = index;
    update();
}

QSize FrameStrip::cellSize() const
{
    QSize picture(1, 1);
    for (const QImage& thumbnail : thumbnails_)
        picture = picture.expandedTo(thumbnail.size());
    return {std::max(picture.width(), fontMetrics().horizontalAdvance(QStringLiteral("256"))) + 2 * padding,
            picture.height() + 3 * padding + fontMetrics().height()};
}

QSize FrameStrip::sizeHint() const
{
    const QSize cell = cellSize();
    return {std::max(1, count()) * cell.width(), cell.height()};
}

QRect FrameStrip::cellRect(int index) const
{
    if (index < 0 || index >= count())
        return {};
    const QSize cell = cellSize();
    return {index * cell.width(), 0, cell.width(), cell.height()};
}

int FrameStrip::indexAt(QPoint point) const
{
    if (point.y() < 0 || point.y() >= cellSize().height() || point.x() < 0)
        return -1;
    const int index = point.x() / cellSize().width();
    return index < count() ? index : -1;
}

int FrameStrip::dropIndexAt(QPoint point) const
{
    return std::clamp(point.x() / cellSize().width(), 0, std::max(0, count() - 1));
}

void FrameStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QSize cell = cellSize();
    for (int k = 0; k < count(); ++k) {
        const QRect box = cellRect(k);
        if (k == current_)
            painter.fillRect(box, palette().highlight());
        const QImage& thumbnail = thumbnails_[static_cast<std::size_t>(k)];
        painter.drawImage(box.left() + (cell.width() - thumbnail.width()) / 2, padding, thumbnail);
        painter.setPen(k == current_ ? palette().highlightedText().color() : palette().windowText().color());
        const QRect number(box.left(), cell.height() - padding - fontMetrics().height(), cell.width(),
                           fontMetrics().height());
        painter.drawText(number, Qt::AlignCenter, QString::number(k + 1));
    }
    // Where a dragged frame would go.
    if (dragging_ && dropIndex_ >= 0) {
        const QRect target = cellRect(dropIndex_);
        painter.setPen(QPen(palette().highlight().color(), 2));
        const int x = dropIndex_ > pressed_ ? target.right() : target.left() + 1;
        painter.drawLine(x, 0, x, cell.height());
    }
}

void FrameStrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressedAt_ = event->position().toPoint();
    pressed_ = indexAt(pressedAt_);
    dragging_ = false;
}

void FrameStrip::mouseMoveEvent(QMouseEvent* event)
{
    if (pressed_ < 0 || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint at = event->position().toPoint();
    if (!dragging_ && (at - pressedAt_).manhattanLength() >= QApplication::startDragDistance())
        dragging_ = true;
    if (dragging_) {
        dropIndex_ = dropIndexAt(at);
        update();
    }
}

void FrameStrip::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || pressed_ < 0) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const int from = pressed_;
    const bool moved = dragging_;
    pressed_ = -1;
    dragging_ = false;
    dropIndex_ = -1;
    update();
    if (moved) {
        const int to = dropIndexAt(event->position().toPoint());
        if (to != from)
            emit frameMoved(from, to);
    } else if (indexAt(event->position().toPoint()) == from) {
        emit frameClicked(from);
    }
}

void FrameStrip::contextMenuEvent(QContextMenuEvent* event)
{
    const int index = indexAt(event->pos());
    if (index < 0)
        return;
    emit frameMenuRequested(index, event->globalPos());
    event->accept();
}

}  // namespace tarvin
