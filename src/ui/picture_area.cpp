#include "ui/picture_area.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

#include "pictures/qt_picture.h"

namespace tarvin {
namespace {

// The picture over its onion skin: faint enough that the skin reads as a guide, not a frame.
constexpr double pictureOverSkin = 0.65;

}  // namespace

PictureArea::PictureArea(QWidget* parent) : QWidget(parent) { }

void PictureArea::showPicture(Picture picture)
{
    // The conversion reads the parameter, so it has to come before the move.
    image_ = toQImage(picture);
    picture_ = std::move(picture);
    // Shown at once, with the labels that describe it (they are painted at once too).
    repaint();
}

void PictureArea::setZoom(int zoom)
{
    zoom_ = zoom;
    update();
}

void PictureArea::setGrid(bool on)
{
    grid_ = on;
    update();
}

QRect PictureArea::pictureRect() const
{
    const QSize shown = image_.size() * zoom_;
    return QRect((width() - shown.width()) / 2, (height() - shown.height()) / 2, shown.width(), shown.height());
}

QPoint PictureArea::pixelAt(QPointF position) const
{
    const QRect target = pictureRect();
    return QPoint(static_cast<int>(std::floor((position.x() - target.left()) / zoom_)),
                  static_cast<int>(std::floor((position.y() - target.top()) / zoom_)));
}

void PictureArea::setDrawing(bool on)
{
    drawing_ = on;
    pressed_ = false;
    if (on)
        setCursor(Qt::CrossCursor);
    else
        unsetCursor();
}

void PictureArea::showPixels(QRect area, const std::function<QRgb(int x, int y)>& colourAt)
{
    area &= image_.rect();
    if (area.isEmpty())
        return;
    // Indexed pictures take any colour once they are RGB32; the next picture shown replaces it.
    if (image_.format() != QImage::Format_RGB32)
        image_ = image_.convertToFormat(QImage::Format_RGB32);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image_.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            row[x] = colourAt(x, y);
    }
    const QRect target = pictureRect();
    repaint(QRect(target.topLeft() + area.topLeft() * zoom_, area.size() * zoom_));
}

void PictureArea::setOnionSkin(const QImage& previous, const QImage& next)
{
    if (previous.isNull() || next.isNull()) {
        under_ = previous.isNull() ? next : previous;
        return;
    }
    under_ = previous.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&under_);
    painter.setOpacity(0.5);
    painter.drawImage(0, 0, next);
}

void PictureArea::paintEvent(QPaintEvent* event)
{
    if (image_.isNull())
        return;
    QPainter painter(this);
    // Nearest neighbour: a phone pixel stays one crisp square.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QRect target = pictureRect();
    // Only the phone pixels the paint reaches: a stroke at 8 x repaints a few squares, not the picture.
    const QRect exposed = event->rect() & target;
    if (exposed.isEmpty())
        return;
    const QPoint first = (exposed.topLeft() - target.topLeft()) / zoom_;
    const QPoint last = (exposed.bottomRight() - target.topLeft()) / zoom_;
    const QRect source(first, last);
    const QRect shown(target.topLeft() + first * zoom_, source.size() * zoom_);
    if (!under_.isNull() && under_.size() == image_.size()) {
        painter.drawImage(shown, under_, source);
        painter.setOpacity(pictureOverSkin);
    }
    painter.drawImage(shown, image_, source);
    painter.setOpacity(1);
    if (!grid_ || zoom_ < gridZoom)
        return;
    painter.setPen(QColor(0, 0, 0, 96));
    for (int x = 1; x < image_.width(); ++x)
        painter.drawLine(target.left() + x * zoom_, target.top(), target.left() + x * zoom_, target.bottom());
    for (int y = 1; y < image_.height(); ++y)
        painter.drawLine(target.left(), target.top() + y * zoom_, target.right(), target.top() + y * zoom_);
}

void PictureArea::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    // Ignored events travel on to the parent widget.
    if (!(event->modifiers() & Qt::ControlModifier) || delta == 0) {
        event->ignore();
        return;
    }
    emit zoomStep(delta > 0 ? 1 : -1);
    event->accept();
}

void PictureArea::mousePressEvent(QMouseEvent* event)
{
    if (!drawing_ || event->button() != Qt::LeftButton || image_.isNull()) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint pixel = pixelAt(event->position());
    if (!image_.rect().contains(pixel)) {
        event->ignore();
        return;
    }
    pressed_ = true;
    lastPixel_ = pixel;
    emit pixelPressed(pixel);
}

void PictureArea::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressed_) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // Moves within one phone pixel change nothing.
    const QPoint pixel = pixelAt(event->position());
    if (pixel == lastPixel_)
        return;
    lastPixel_ = pixel;
    emit pixelDragged(pixel);
}

void PictureArea::mouseReleaseEvent(QMouseEvent* event)
{
    if (!pressed_ || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    pressed_ = false;
    emit pixelReleased(pixelAt(event->position()));
}

}  // namespace tarvin
