#include "ui/picture_area.h"

#include <QPainter>

#include "pictures/qt_picture.h"

namespace tarvin {

PictureArea::PictureArea(QWidget* parent) : QWidget(parent) { }

void PictureArea::showPicture(Picture picture)
{
    image_ = toQImage(picture);
    picture_ = std::move(picture);
    // Shown at once: playback sleeps right after without handling events.
    repaint();
}

void PictureArea::paintEvent(QPaintEvent*)
{
    if (image_.isNull())
        return;
    QPainter painter(this);
    painter.drawImage((width() - image_.width()) / 2, (height() - image_.height()) / 2, image_);
}

}  // namespace tarvin
