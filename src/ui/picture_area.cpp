#include "ui/picture_area.h"

#include <QPainter>
#include <QWheelEvent>

#include "pictures/qt_picture.h"

namespace tarvin {

PictureArea::PictureArea(QWidget* parent) : QWidget(parent) { }

void PictureArea::showPicture(Picture picture)
{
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

void PictureArea::paintEvent(QPaintEvent*)
{
    if (image_.isNull())
        return;
    QPainter painter(this);
    // Nearest neighbour: a phone pixel stays one crisp square.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QSize shown = image_.size() * zoom_;
    const QRect target((width() - shown.width()) / 2, (height() - shown.height()) / 2, shown.width(), shown.height());
    painter.drawImage(target, image_);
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
    if (!(event->modifiers() & Qt::ControlModifier) || delta == 0) {
        event->ignore();
        return;
    }
    emit zoomStep(delta > 0 ? 1 : -1);
    event->accept();
}

}  // namespace tarvin
