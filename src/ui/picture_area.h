#pragma once

#include <QImage>
#include <QWidget>

#include "coding/decoder.h"
#include "coding/picture.h"

namespace tarvin {

// The picture area: shows the picture centred and unscaled, and keeps its own copy of it.
class PictureArea : public QWidget, public ImageSink {
    Q_OBJECT
public:
    explicit PictureArea(QWidget* parent = nullptr);

    void showPicture(Picture picture) override;
    // The picture on show (null before the first one).
    const Picture& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Picture picture_;
    QImage image_;
};

}  // namespace tarvin
