#include "ui/frame_strip.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "ui/object_names.h"

namespace tarvin {
namespace {

constexpr int padding = 3;
// Smaller thumbnails show nothing one can tell apart.
constexpr int smallestThumbnail = 16;
constexpr int autoScrollInterval = 30;

}  // namespace

FrameStrip::FrameStrip(QWidget* parent) : QWidget(parent), autoScroll_(this)
{
    setObjectName(QLatin1String(objectName::strip));
    autoScroll_.setObjectName(QLatin1String(objectName::stripAutoScroll));
    autoScroll_.setInterval(autoScrollInterval);
    connect(&autoScroll_, &QTimer::timeout, this, &FrameStrip::autoScroll);
}

void FrameStrip::setFrames(std::vector<QImage> frames, int current)
{
    QSize size;
    for (const QImage& image : frames)
        size = size.expandedTo(image.size());
    const int count = static_cast<int>(frames.size());
    setFrames(
        count, size, [frames = std::move(frames)](int k) { return frames[static_cast<std::size_t>(k)]; }, current);
}

void FrameStrip::setFrames(int count, QSize frameSize, std::function<QImage(int)> frameAt, int current)
{
    if (dragging_)
        endDrag();
    pressed_ = -1;
    count_ = std::max(count, 0);
    frameSize_ = QSize(1, 1).expandedTo(frameSize);
    frameAt_ = std::move(frameAt);
    current_ = current;
    selection_.clear();
    if (current_ >= 0)
        selection_.push_back(current_);
    anchor_ = current_;
    scaleThumbnails();
}

void FrameStrip::setAvailableWidth(int width)
{
    availableWidth_ = width;
    // The thumbnails are made again only when their size changes.
    if (scaleFor(width) != scale_)
        scaleThumbnails();
}

double FrameStrip::scaleFor(int width) const
{
    if (width <= 0)
        return 1;
    const int frameWidth = frameSize_.width();
    // Pixel art stays sharp at whole multiples; below its own size a frame is averaged down.
    const int room = width / framesInView - 2 * padding;
    return room >= 2 * frameWidth ? 2 : room >= frameWidth ? 1 : double(std::max(room, smallestThumbnail)) / frameWidth;
}

void FrameStrip::scaleThumbnails()
{
    scale_ = scaleFor(availableWidth_);
    thumbnailSize_ = QSize(std::max(1, int(std::lround(frameSize_.width() * scale_))),
                           std::max(1, int(std::lround(frameSize_.height() * scale_))));
    thumbnails_.assign(static_cast<std::size_t>(count_), QImage());
    setFixedSize(sizeHint());
    update();
}

const QImage& FrameStrip::thumbnail(int index)
{
    QImage& made = thumbnails_[static_cast<std::size_t>(index)];
    if (made.isNull() && frameAt_) {
        const QImage image = frameAt_(index);
        const QSize size(std::max(1, int(std::lround(image.width() * scale_))),
                         std::max(1, int(std::lround(image.height() * scale_))));
        const Qt::TransformationMode mode = scale_ < 1 ? Qt::SmoothTransformation : Qt::FastTransformation;
        if (!image.isNull())
            made = image.scaled(size, Qt::IgnoreAspectRatio, mode);
    }
    return made;
}

void FrameStrip::setCurrent(int index)
{
    if (index == current_)
        return;
    current_ = index;
    // Playback or a step during a drag leaves what is dragged as it is.
    if (!isSelected(index) && !dragging_) {
        selection_.assign(1, index);
        anchor_ = index;
    }
    update();
}

void FrameStrip::setSelection(std::vector<int> frames, int current)
{
    frames.push_back(current);
    std::erase_if(frames, [this](int k) { return k < 0 || k >= count(); });
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    selection_ = std::move(frames);
    current_ = current;
    update();
}

bool FrameStrip::isSelected(int index) const
{
    return std::binary_search(selection_.begin(), selection_.end(), index);
}

QSize FrameStrip::cellSize() const
{
    return {std::max(thumbnailSize_.width(), fontMetrics().horizontalAdvance(QStringLiteral("256"))) + 2 * padding,
            thumbnailSize_.height() + 3 * padding + fontMetrics().height()};
}

QSize FrameStrip::sizeHint() const
{
    const QSize cell = cellSize();
    // An empty strip still takes the room of one cell.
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

int FrameStrip::gapAt(QPoint point) const
{
    if (pressed_ < 0 || count() == 0)
        return -1;
    // The frame let go over: before it when it lies left of the frame taken, after it when right.
    const int over = std::clamp(point.x() < 0 ? 0 : point.x() / cellSize().width(), 0, count() - 1);
    const int gap = over > pressed_ ? over + 1 : over < pressed_ ? over : -1;
    return movesSelection(gap) ? gap : -1;
}

bool FrameStrip::movesSelection(int gap) const
{
    if (gap < 0 || selection_.empty())
        return false;
    // A run of frames let go at its own place stays as it is.
    const bool run = selection_.back() - selection_.front() + 1 == static_cast<int>(selection_.size());
    return !(run && gap >= selection_.front() && gap <= selection_.back() + 1);
}

int FrameStrip::dropMarkerX() const
{
    if (dropGap_ < 0)
        return -1;
    return std::clamp(dropGap_ * cellSize().width(), 1, std::max(1, width() - 1));
}

QAbstractScrollArea* FrameStrip::scrollArea() const
{
    // The strip is the widget of a scroll area: its parent is the viewport.
    return parentWidget() != nullptr ? qobject_cast<QAbstractScrollArea*>(parentWidget()->parentWidget()) : nullptr;
}

bool FrameStrip::isInView(QPoint point) const
{
    if (const QAbstractScrollArea* area = scrollArea())
        return area->viewport()->rect().contains(mapTo(area->viewport(), point));
    return rect().contains(point);
}

void FrameStrip::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QSize cell = cellSize();
    QColor tint = palette().highlight().color();
    tint.setAlpha(90);
    for (int k = 0; k < count(); ++k) {
        const QRect box = cellRect(k);
        // Only the cells being painted: the others' thumbnails are not made yet.
        if (!box.intersects(event->rect()))
            continue;
        if (k == current_)
            painter.fillRect(box, palette().highlight());
        else if (isSelected(k))
            painter.fillRect(box, tint);
        const QImage& picture = thumbnail(k);
        painter.drawImage(box.left() + (cell.width() - picture.width()) / 2, padding, picture);
        painter.setPen(k == current_ ? palette().highlightedText().color() : palette().windowText().color());
        const QRect number(box.left(), cell.height() - padding - fontMetrics().height(), cell.width(),
                           fontMetrics().height());
        painter.drawText(number, Qt::AlignCenter, QString::number(k + 1));
    }
    if (dragging_ && dropGap_ >= 0) {
        const int x = dropMarkerX();
        painter.setPen(QPen(palette().text().color(), 2));
        painter.drawLine(x, 0, x, cell.height());
        // Small wedges at both ends, so that the marker reads over a thumbnail of its own colour.
        painter.setBrush(palette().highlight());
        painter.drawPolygon(QPolygon({QPoint(x - 4, 0), QPoint(x + 4, 0), QPoint(x, 5)}));
        painter.drawPolygon(QPolygon(
            {QPoint(x - 4, cell.height() - 1), QPoint(x + 4, cell.height() - 1), QPoint(x, cell.height() - 6)}));
    }
}

void FrameStrip::selectOnClick(int index, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & Qt::ShiftModifier) {
        const int from = anchor_ >= 0 && anchor_ < count() ? anchor_ : index;
        selection_.clear();
        for (int k = std::min(from, index); k <= std::max(from, index); ++k)
            selection_.push_back(k);
        current_ = index;
    } else if (modifiers & Qt::ControlModifier) {
        anchor_ = index;
        if (!isSelected(index)) {
            selection_.insert(std::lower_bound(selection_.begin(), selection_.end(), index), index);
            current_ = index;
        } else if (selection_.size() > 1) {
            std::erase(selection_, index);
            if (current_ == index)
                current_ = selection_.front();
        }
    } else {
        selection_.assign(1, index);
        anchor_ = index;
        current_ = index;
    }
    update();
    emit frameClicked(current_);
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
    // A range or a toggle is chosen at once, so that the drag that may follow takes it along.
    selectedAtPress_ = pressed_ >= 0 && (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier));
    if (selectedAtPress_) {
        selectOnClick(pressed_, event->modifiers());
        if (!isSelected(pressed_))
            pressed_ = -1;  // taken off the selection: nothing to drag
    }
}

void FrameStrip::mouseMoveEvent(QMouseEvent* event)
{
    if (pressed_ < 0 || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint at = event->position().toPoint();
    if (!dragging_ && (at - pressedAt_).manhattanLength() >= QApplication::startDragDistance()) {
        dragging_ = true;
        // A frame outside the selection is dragged alone.
        if (!isSelected(pressed_)) {
            selection_.assign(1, pressed_);
            anchor_ = pressed_;
        }
        // Escape reaches the strip wherever the focus is.
        qApp->installEventFilter(this);
    }
    if (dragging_)
        followPointer(event->globalPosition().toPoint());
}

void FrameStrip::followPointer(QPoint globalPosition)
{
    pointer_ = globalPosition;
    const QPoint at = mapFromGlobal(globalPosition);
    dropGap_ = isInView(at) ? gapAt(at) : -1;
    // Scrolls on while the pointer is near or past an end of the part on show, faster the further in.
    scrollSpeed_ = 0;
    if (QAbstractScrollArea* area = scrollArea()) {
        const QPoint inView = area->viewport()->mapFromGlobal(globalPosition);
        const int band = std::clamp(cellSize().width() / 2, 8, 32);
        const int right = area->viewport()->width() - band;
        const bool level = inView.y() >= -band && inView.y() < area->viewport()->height() + band;
        if (level && inView.x() < band)
            scrollSpeed_ = -(band - inView.x());
        else if (level && inView.x() > right)
            scrollSpeed_ = inView.x() - right;
        const QScrollBar* bar = area->horizontalScrollBar();
        if ((scrollSpeed_ < 0 && bar->value() <= bar->minimum())
            || (scrollSpeed_ > 0 && bar->value() >= bar->maximum()))
            scrollSpeed_ = 0;
    }
    if (scrollSpeed_ != 0 && !autoScroll_.isActive())
        autoScroll_.start();
    else if (scrollSpeed_ == 0)
        autoScroll_.stop();
    update();
}

void FrameStrip::autoScroll()
{
    QAbstractScrollArea* area = scrollArea();
    if (!dragging_ || area == nullptr || scrollSpeed_ == 0) {
        autoScroll_.stop();
        return;
    }
    QScrollBar* bar = area->horizontalScrollBar();
    const int step = std::clamp(std::abs(scrollSpeed_) / 2 + 2, 2, cellSize().width());
    bar->setValue(bar->value() + (scrollSpeed_ < 0 ? -step : step));
    // The strip moved under the pointer.
    followPointer(pointer_);
}

void FrameStrip::endDrag()
{
    if (dragging_)
        qApp->removeEventFilter(this);
    pressed_ = -1;
    dragging_ = false;
    dropGap_ = -1;
    scrollSpeed_ = 0;
    autoScroll_.stop();
    update();
}

void FrameStrip::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || pressed_ < 0) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const int from = pressed_;
    const bool dragged = dragging_;
    const QPoint at = event->position().toPoint();
    const int gap = dragged && isInView(at) ? gapAt(at) : -1;
    endDrag();
    if (dragged) {
        if (gap < 0)
            return;
        if (selection_.size() == 1)
            emit frameMoved(from, gap > from ? gap - 1 : gap);
        else
            emit framesMoved(selection_, gap);
    } else if (!selectedAtPress_ && indexAt(at) == from) {
        selectOnClick(from, Qt::NoModifier);
    }
}

void FrameStrip::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && (dragging_ || pressed_ >= 0)) {
        endDrag();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool FrameStrip::eventFilter(QObject* watched, QEvent* event)
{
    if (dragging_ && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        endDrag();
        return true;
    }
    return QWidget::eventFilter(watched, event);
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
