#include "ui/colour_chooser.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "coding/colours.h"
#include "document/phone_model.h"
#include "drawing/shown_colours.h"
#include "ui/object_names.h"

namespace tarvin {
namespace {

QColor qColour(Colour c)
{
    return QColor(c.red, c.green, c.blue);
}

QString hex(unsigned value, int digits)
{
    return QStringLiteral("0x") + QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

SwatchGrid::SwatchGrid(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void SwatchGrid::setColours(std::vector<QColor> colours)
{
    colours_ = std::move(colours);
    if (chosen_ >= static_cast<int>(colours_.size()))
        chosen_ = -1;
    updateGeometry();
    update();
}

void SwatchGrid::choose(int index)
{
    if (index < 0 || index >= static_cast<int>(colours_.size()) || index == chosen_)
        return;
    chosen_ = index;
    update();
    emit chosenChanged(index);
}

QRect SwatchGrid::cellRect(int index) const
{
    return QRect(index % columns * cell, index / columns * cell, cell, cell);
}

QSize SwatchGrid::sizeHint() const
{
    const int rows = std::max(1, (static_cast<int>(colours_.size()) + columns - 1) / columns);
    return QSize(columns * cell, rows * cell);
}

void SwatchGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for (int i = 0; i < static_cast<int>(colours_.size()); ++i)
        painter.fillRect(cellRect(i), colours_[static_cast<std::size_t>(i)]);
    if (chosen_ < 0)
        return;
    // A frame that shows on dark and on light swatches alike.
    const QRect chosen = cellRect(chosen_).adjusted(0, 0, -1, -1);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(chosen);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(chosen.adjusted(1, 1, -1, -1));
}

void SwatchGrid::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (at.x() < 0 || at.y() < 0 || at.x() >= columns * cell)
        return;
    choose(at.y() / cell * columns + at.x() / cell);
}

void SwatchGrid::keyPressEvent(QKeyEvent* event)
{
    int step = 0;
    switch (event->key()) {
    case Qt::Key_Left: step = -1; break;
    case Qt::Key_Right: step = 1; break;
    case Qt::Key_Up: step = -columns; break;
    case Qt::Key_Down: step = columns; break;
    default: QWidget::keyPressEvent(event); return;
    }
    if (!colours_.empty())
        choose(std::clamp(chosen_ + step, 0, static_cast<int>(colours_.size()) - 1));
}

ColourChooser::ColourChooser(ColourMode mode, std::vector<Colour> palette, drawing::Unit current, QWidget* parent)
    : QDialog(parent), mode_(mode), palette_(std::move(palette)), unit_(current)
{
    setObjectName(QLatin1String(objectName::colourChooser));
    setWindowTitle(tr("Drawing colour"));
    // The colour chosen, shown before the page that chooses it is made: the page describes it at once.
    swatch_ = new QLabel(this);
    swatch_->setFixedSize(24, 24);
    swatch_->setFrameShape(QFrame::Box);
    description_ = new QLabel(this);
    description_->setObjectName(QLatin1String(objectName::colourDescription));
    auto* layout = new QVBoxLayout(this);
    auto* page = new QWidget(this);
    layout->addWidget(page);
    switch (mode) {
    case ColourMode::Colour8: makeCodes8(page); break;
    case ColourMode::Colour16: makeCodes16(page); break;
    case ColourMode::Palette: makePalette(page); break;
    }
    auto* shown = new QHBoxLayout;
    shown->addWidget(swatch_);
    shown->addWidget(description_, 1);
    layout->addLayout(shown);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    describe();
}

void ColourChooser::makeCodes8(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    grid_ = new SwatchGrid(page);
    grid_->setObjectName(QLatin1String(objectName::colourGrid));
    const drawing::ShownColours colours(ColourMode::Colour8, {});
    std::vector<QColor> swatches;
    for (unsigned code = 0; code < 256; ++code)
        swatches.push_back(qColour(colours.of(static_cast<drawing::Unit>(code))));
    grid_->setColours(std::move(swatches));
    grid_->choose(unit_ & 0xFF);
    layout->addWidget(grid_);
    connect(grid_, &SwatchGrid::chosenChanged, this, [this](int index) {
        unit_ = static_cast<drawing::Unit>(index);
        describe();
    });
}

void ColourChooser::makeCodes16(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // The toolkit's colour dialog as a part of this one: what it gives is snapped to a 16-bit code.
    colourDialog_ = new QColorDialog(page);
    colourDialog_->setObjectName(QLatin1String(objectName::colourDialog16));
    colourDialog_->setWindowFlags(Qt::Widget);
    colourDialog_->setOptions(QColorDialog::DontUseNativeDialog | QColorDialog::NoButtons);
    colourDialog_->setCurrentColor(qColour(decodeColour16(unit_)));
    layout->addWidget(colourDialog_);
    connect(colourDialog_, &QColorDialog::currentColorChanged, this, [this](const QColor& colour) {
        unit_ =
            drawing::code16Of(Colour{static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
                                     static_cast<std::uint8_t>(colour.blue())});
        describe();
    });
}

void ColourChooser::makePalette(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    grid_ = new SwatchGrid(page);
    grid_->setObjectName(QLatin1String(objectName::colourGrid));
    layout->addWidget(grid_);
    auto* entry = new QHBoxLayout;
    const char* names[] = {objectName::entryRed, objectName::entryGreen, objectName::entryBlue};
    const QString captions[] = {tr("Red"), tr("Green"), tr("Blue")};
    for (int c = 0; c < 3; ++c) {
        auto* caption = new QLabel(captions[c], page);
        channels_[c] = new QSpinBox(page);
        channels_[c]->setObjectName(QLatin1String(names[c]));
        channels_[c]->setRange(0, (1 << paletteBitsPerChannel) - 1);
        caption->setBuddy(channels_[c]);
        entry->addWidget(caption);
        entry->addWidget(channels_[c]);
        connect(channels_[c], &QSpinBox::valueChanged, this, [this] { editPaletteEntry(); });
    }
    addButton_ = new QPushButton(tr("Add colour"), page);
    addButton_->setObjectName(QLatin1String(objectName::addColour));
    entry->addWidget(addButton_);
    layout->addLayout(entry);
    connect(addButton_, &QPushButton::clicked, this, [this] { addPaletteEntry(); });
    connect(grid_, &SwatchGrid::chosenChanged, this, [this](int index) {
        unit_ = static_cast<drawing::Unit>(index);
        showPaletteEntry();
        describe();
    });
    const drawing::ShownColours colours(ColourMode::Palette, palette_);
    std::vector<QColor> swatches;
    for (std::size_t i = 0; i < std::min<std::size_t>(palette_.size(), paletteColours); ++i)
        swatches.push_back(qColour(colours.of(static_cast<drawing::Unit>(i))));
    grid_->setColours(std::move(swatches));
    if (unit_ >= palette_.size())
        unit_ = 0;
    grid_->choose(unit_);
    showPaletteEntry();
}

void ColourChooser::showPaletteEntry()
{
    const bool known = unit_ < palette_.size();
    const unsigned entry = known ? drawing::entry12Of(palette_[unit_]) : 0;
    showingEntry_ = true;
    for (int c = 0; c < 3; ++c) {
        channels_[c]->setEnabled(known);
        channels_[c]->setValue(static_cast<int>(entry >> (8 - 4 * c)) & 15);
    }
    showingEntry_ = false;
    addButton_->setEnabled(palette_.size() < paletteColours);
}

void ColourChooser::editPaletteEntry()
{
    if (showingEntry_ || unit_ >= palette_.size())
        return;
    const auto entry =
        static_cast<unsigned>(channels_[0]->value() << 8 | channels_[1]->value() << 4 | channels_[2]->value());
    palette_[unit_] = drawing::colourOfEntry12(entry);
    const drawing::ShownColours colours(ColourMode::Palette, palette_);
    std::vector<QColor> swatches;
    for (std::size_t i = 0; i < std::min<std::size_t>(palette_.size(), paletteColours); ++i)
        swatches.push_back(qColour(colours.of(static_cast<drawing::Unit>(i))));
    grid_->setColours(std::move(swatches));
    describe();
}

void ColourChooser::addPaletteEntry()
{
    if (palette_.size() >= paletteColours)
        return;
    // A copy of the chosen colour: the usual start of a shade of it.
    palette_.push_back(unit_ < palette_.size() ? palette_[unit_] : Colour{});
    const drawing::ShownColours colours(ColourMode::Palette, palette_);
    std::vector<QColor> swatches;
    for (std::size_t i = 0; i < palette_.size(); ++i)
        swatches.push_back(qColour(colours.of(static_cast<drawing::Unit>(i))));
    grid_->setColours(std::move(swatches));
    grid_->choose(static_cast<int>(palette_.size() - 1));
}

void ColourChooser::describe()
{
    const drawing::ShownColours colours(mode_, palette_);
    QPixmap swatch(swatch_->size());
    swatch.fill(qColour(colours.of(unit_)));
    swatch_->setPixmap(swatch);
    QString text;
    switch (mode_) {
    case ColourMode::Colour8:
        text = tr("Code %1").arg(hex(unit_, 2));
        if (unit_ == transparencyCode8)
            text += tr(", transparent");
        break;
    case ColourMode::Colour16:
        text = tr("Code %1").arg(hex(unit_, 4));
        if (unit_ == transparencyCode16)
            text += tr(", transparent");
        break;
    case ColourMode::Palette:
        if (unit_ >= palette_.size())
            break;
        text = tr("Colour %1 of %2: %3")
                   .arg(unit_ + 1)
                   .arg(palette_.size())
                   .arg(hex(drawing::entry12Of(palette_[unit_]), 3));
        if (encodePaletteEntry(palette_[unit_]) == transparentPaletteEntry)
            text += tr(", transparent");
        break;
    }
    description_->setText(text);
}

}  // namespace tarvin
