#pragma once

#include <QImage>
#include <QWidget>

#include "coding/decoder.h"
#include "coding/picture.h"

namespace tarvin {

// The picture area: shows the picture centred, each phone pixel as zoom x zoom screen pixels (never
// smoothed), and keeps its own copy of the picture.
class PictureArea : public QWidget {
    Q_OBJECT
public:
    explicit PictureArea(QWidget* parent = nullptr);

    void showPicture(Picture picture);
    // The picture on show (null before the first one).
    const Picture& picture() const { return picture_; }

    int zoom() const { return zoom_; }
    void setZoom(int zoom);
    // A thin line between phone pixels, drawn from gridZoom up.
    static constexpr int gridZoom = 4;
    void setGrid(bool on);

signals:
    // Ctrl + mouse wheel: one step in (+1) or out (-1).
    void zoomStep(int steps);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    Picture picture_;
    QImage image_;
    int zoom_ = 1;
    bool grid_ = false;
};

}  // namespace tarvin
