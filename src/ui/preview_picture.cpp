#include "ui/preview_picture.h"

#include <QPainter>

#include "document/phone_model.h"

namespace tarvin {

PreviewPicture::PreviewPicture(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void PreviewPicture::setPicture(const QImage& picture)
{
    // Compared before the assignment, which would make both sizes equal.
    const bool resized = picture.size() != picture_.size();
    picture_ = picture;
    if (resized)
        updateSize();
    update();
}

void PreviewPicture::setZoom(int zoom)
{
    // A zoom below 1 would give an empty or negative size.
    zoom_ = std::max(1, zoom);
    updateSize();
    update();
}

QImage PreviewPicture::zoomedPicture() const
{
    if (picture_.isNull())
        return {};
    return picture_.scaled(picture_.width() * zoom_, picture_.height() * zoom_, Qt::IgnoreAspectRatio,
                           Qt::FastTransformation);
}

QSize PreviewPicture::sizeHint() const
{
    return picture_.isNull() ? QSize(largestPictureSide, largestPictureSide) * zoom_ : picture_.size() * zoom_;
}

void PreviewPicture::updateSize()
{
    // The minimum stops a layout from squeezing the widget below the zoomed picture.
    setMinimumSize(sizeHint());
    updateGeometry();
}

void PreviewPicture::paintEvent(QPaintEvent*)
{
    if (picture_.isNull())
        return;
    QPainter painter(this);
    // Nearest pixel: the phone's pixels stay crisp squares.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QSize shown = picture_.size() * zoom_;
    const QRect target(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    painter.drawImage(target, picture_);
}

}  // namespace tarvin
