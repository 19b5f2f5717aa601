#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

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

    // Where the picture is drawn, in the area's coordinates.
    QRect pictureRect() const;
    // The phone pixel under a point of the area; outside the picture too (a drag goes past its edge).
    QPoint pixelAt(QPointF position) const;
    // While on, the mouse's left button on the picture is reported as pixels (pixelPressed, ...).
    void setDrawing(bool on);
    bool drawing() const { return drawing_; }
    // Repaints the pixels of area in the colours given, over what is on show, until the next picture:
    // what a stroke looks like while it is drawn.
    void showPixels(QRect area, const std::function<QRgb(int x, int y)>& colourAt);
    // Frames shown faintly under the picture (null: none), at its size; shown with the next picture.
    void setOnionSkin(const QImage& previous, const QImage& next);

signals:
    // Ctrl + mouse wheel: one step in (+1) or out (-1).
    void zoomStep(int steps);
    // The left button went down on the picture, moved with it held, or came up.
    void pixelPressed(QPoint pixel);
    void pixelDragged(QPoint pixel);
    void pixelReleased(QPoint pixel);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Picture picture_;
    QImage image_;
    // The onion skin: the frames before and after, blended into one, or null.
    QImage under_;
    int zoom_ = 1;
    bool grid_ = false;
    bool drawing_ = false;
    bool pressed_ = false;
    QPoint lastPixel_;
};

}  // namespace tarvin
