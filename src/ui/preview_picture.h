#pragma once

#include <QImage>
#include <QWidget>

namespace tarvin {

// A picture of the convert dialog's preview: each pixel drawn as zoom x zoom screen pixels (never
// smoothed), centred; at least as large as the picture at its zoom, so a scroll area around it scrolls.
class PreviewPicture : public QWidget {
    Q_OBJECT
public:
    explicit PreviewPicture(QWidget* parent = nullptr);

    // A null picture shows nothing.
    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }
    int zoom() const { return zoom_; }
    void setZoom(int zoom);
    // What the widget paints of the picture: the picture enlarged by the zoom.
    QImage zoomedPicture() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateSize();

    QImage picture_;
    int zoom_ = 1;
};

}  // namespace tarvin
