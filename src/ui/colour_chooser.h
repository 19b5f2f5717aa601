#pragma once

// The colour to draw in, chosen among what the frame's coding can show: the 256 8-bit codes in a grid,
// a 16-bit code through a colour dialog whose choice is snapped to the codes' lattice, or an entry of
// the colour table, whose 12 bits can be edited and to which entries can be added up to 256.

#include <QDialog>
#include <QWidget>
#include <vector>

#include "document/animation.h"
#include "drawing/code_plane.h"

class QColorDialog;
class QLabel;
class QPushButton;
class QSpinBox;

namespace tarvin {

// Colours as a grid of swatches, one of them chosen.
class SwatchGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int columns = 16;
    static constexpr int cell = 14;

    explicit SwatchGrid(QWidget* parent = nullptr);
    void setColours(std::vector<QColor> colours);
    const std::vector<QColor>& colours() const { return colours_; }
    int chosen() const { return chosen_; }
    void choose(int index);
    // Where swatch index is drawn.
    QRect cellRect(int index) const;
    QSize sizeHint() const override;

signals:
    void chosenChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::vector<QColor> colours_;
    int chosen_ = -1;
};

class ColourChooser : public QDialog {
    Q_OBJECT
public:
    ColourChooser(ColourMode mode, std::vector<Colour> palette, drawing::Unit current, QWidget* parent = nullptr);

    // The unit chosen: an 8-bit code, a 16-bit code or a palette index.
    drawing::Unit unit() const { return unit_; }
    // The colour table with its edits and additions (palette mode).
    const std::vector<Colour>& palette() const { return palette_; }

private:
    void makeCodes8(QWidget* page);
    void makeCodes16(QWidget* page);
    void makePalette(QWidget* page);
    void showPaletteEntry();
    void editPaletteEntry();
    void addPaletteEntry();
    void describe();

    ColourMode mode_;
    std::vector<Colour> palette_;
    drawing::Unit unit_;
    SwatchGrid* grid_ = nullptr;
    QColorDialog* colourDialog_ = nullptr;
    QSpinBox* channels_[3] = {nullptr, nullptr, nullptr};
    QPushButton* addButton_ = nullptr;
    QLabel* swatch_ = nullptr;
    QLabel* description_ = nullptr;
    bool showingEntry_ = false;
};

}  // namespace tarvin
