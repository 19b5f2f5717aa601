#include "ui/drawing_tools.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolBar>
#include <algorithm>

#include "coding/decoder.h"
#include "drawing/pixel_ops.h"
#include "pictures/qt_picture.h"
#include "texts/messages.h"
#include "ui/colour_chooser.h"
#include "ui/object_names.h"
#include "ui/picture_area.h"
#include "ui/settings.h"
#include "ui/toolkit.h"

namespace tarvin {
namespace {

using drawing::PixelRect;
using drawing::Point;
using Tool = DrawingTools::Tool;

constexpr int iconSide = 16;

// The unit a new document's colour starts at: black, or the colour table's first entry.
drawing::Unit firstColour(ColourMode mode)
{
    return mode == ColourMode::Colour16 ? drawing::code16Of(Colour{}) : 0;
}

// Each tool's glyph, in the tool bar's text colour so that it shows on dark themes too.
QIcon toolIcon(Tool tool, const QWidget& widget)
{
    // Drawn at the screen's density, so that the glyphs stay sharp at a scale of 2.
    const qreal ratio = widget.devicePixelRatioF();
    QPixmap pixmap(QSize(iconSide, iconSide) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = widget.palette().color(QPalette::ButtonText);
    painter.setPen(QPen(ink, 1.5));
    switch (tool) {
    case Tool::Pencil:
        painter.drawLine(QPointF(3, 13), QPointF(12, 4));
        painter.drawLine(QPointF(10, 2.5), QPointF(13.5, 6));
        break;
    case Tool::Eraser:
        painter.drawRect(QRectF(2.5, 5.5, 11, 6));
        painter.fillRect(QRectF(2.5, 5.5, 4, 6), ink);
        break;
    case Tool::Line: painter.drawLine(QPointF(2.5, 13.5), QPointF(13.5, 2.5)); break;
    case Tool::Rectangle: painter.drawRect(QRectF(2.5, 3.5, 11, 9)); break;
    case Tool::FilledRectangle: painter.fillRect(QRectF(2, 3, 12, 10), ink); break;
    case Tool::Fill: {
        QPainterPath drop;
        drop.moveTo(8, 1.5);
        drop.cubicTo(8, 1.5, 13, 8, 13, 10);
        drop.arcTo(QRectF(3, 5, 10, 10), 0, -180);
        drop.cubicTo(3, 8, 8, 1.5, 8, 1.5);
        painter.fillPath(drop, ink);
        break;
    }
    case Tool::Picker:
        painter.drawLine(QPointF(2.5, 13.5), QPointF(10, 6));
        painter.setBrush(ink);
        painter.drawEllipse(QPointF(11.5, 4.5), 2.5, 2.5);
        break;
    case Tool::None: break;
    }
    return QIcon(pixmap);
}

// Puts back the units of rect from before the shape on show was drawn.
void restore(drawing::CodePlane& plane, const drawing::CodePlane& from, const PixelRect& rect)
{
    for (int y = rect.top; y <= rect.bottom && !rect.empty(); ++y)
        for (int x = rect.left; x <= rect.right; ++x)
            plane.set(Point{x, y}, from.at(Point{x, y}));
}

}  // namespace

DrawingTools::DrawingTools(DrawingHost& host, ToolkitRunner& toolkit, PictureArea& area, QMainWindow& window)
    : QObject(&window), host_(host), toolkit_(toolkit), area_(area), window_(window)
{
    toolBar_ = new QToolBar(tr("Drawing tools"), &window);
    toolBar_->setObjectName(QLatin1String(objectName::drawingToolBar));
    toolBar_->setMovable(false);
    toolBar_->setFloatable(false);
    toolBar_->setIconSize(QSize(iconSide, iconSide));
    window.addToolBar(Qt::LeftToolBarArea, toolBar_);
    toolBar_->hide();
    // A bar never shown sends no hide event: its item would stay ticked.
    toolBar_->toggleViewAction()->setChecked(false);

    tools_ = new QActionGroup(this);
    // A second click on the tool in use puts it down: the mouse only looks again.
    tools_->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    addTool(Tool::Pencil, objectName::pencil, tr("Pencil"), QKeySequence(Qt::Key_B));
    addTool(Tool::Eraser, objectName::eraser, tr("Eraser"), QKeySequence(Qt::Key_E));
    addTool(Tool::Line, objectName::line, tr("Line"), QKeySequence(Qt::Key_L));
    addTool(Tool::Rectangle, objectName::rectangle, tr("Rectangle"), QKeySequence(Qt::Key_R));
    addTool(Tool::FilledRectangle, objectName::filledRectangle, tr("Filled rectangle"),
            QKeySequence(Qt::SHIFT | Qt::Key_R));
    addTool(Tool::Fill, objectName::fill, tr("Fill"), QKeySequence(Qt::Key_F));
    addTool(Tool::Picker, objectName::colourPicker, tr("Colour picker"), QKeySequence(Qt::Key_I));
    connect(tools_, &QActionGroup::triggered, this, [this] { toolChosen(); });
    toolBar_->addSeparator();
    colourAction_ = toolBar_->addAction(tr("Colour\u2026"));
    colourAction_->setObjectName(QLatin1String(objectName::drawingColour));
    colourAction_->setToolTip(tr("The colour to draw in (C)"));
    colourAction_->setShortcut(QKeySequence(Qt::Key_C));
    colourAction_->setShortcutContext(Qt::WindowShortcut);
    connect(colourAction_, &QAction::triggered, this, [this] { runCommand(toolkit_, [this] { chooseColour(); }); });
    updateColourIcon();

    connect(&area_, &PictureArea::pixelPressed, this,
            [this](QPoint pixel) { runCommand(toolkit_, [&] { press(pixel); }); });
    connect(&area_, &PictureArea::pixelDragged, this,
            [this](QPoint pixel) { runCommand(toolkit_, [&] { drag(pixel); }); });
    connect(&area_, &PictureArea::pixelReleased, this,
            [this](QPoint pixel) { runCommand(toolkit_, [&] { release(pixel); }); });
}

QAction* DrawingTools::addTool(Tool tool, const char* name, const QString& text, const QKeySequence& key)
{
    QAction* action = toolBar_->addAction(toolIcon(tool, *toolBar_), text);
    action->setObjectName(QLatin1String(name));
    action->setCheckable(true);
    action->setData(static_cast<int>(tool));
    action->setToolTip(tr("%1 (%2)", "a tool and its key").arg(text, key.toString(QKeySequence::NativeText)));
    // Only while the tool bar is shown: hidden, the window keeps the keys it had.
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    tools_->addAction(action);
    return action;
}

void DrawingTools::addMenuItems(QMenu& edit)
{
    edit.addSeparator();
    QMenu* menu = edit.addMenu(tr("Drawing"));
    menu->setObjectName(QLatin1String(objectName::drawingMenu));
    menu->menuAction()->setObjectName(QLatin1String(objectName::drawingMenu));
    QAction* shown = toolBar_->toggleViewAction();
    shown->setObjectName(QLatin1String(objectName::drawingTools));
    shown->setText(tr("Drawing tools"));
    shown->setShortcut(QKeySequence(Qt::Key_F7));
    shown->setShortcutContext(Qt::WindowShortcut);
    menu->addAction(shown);
    window_.addAction(shown);
    connect(shown, &QAction::toggled, this, [this](bool on) {
        runCommand(toolkit_, [&] { setToolBarShown(on); });
        ProgramSettings().setValue(QLatin1String(drawingToolsKey), on);
    });

    menu->addSeparator();
    const auto onionItem = [&](const char* name, const QString& text, const char* key) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QLatin1String(name));
        action->setCheckable(true);
        action->setChecked(ProgramSettings().value(QLatin1String(key), false).toBool());
        connect(action, &QAction::toggled, this, [this, key](bool on) {
            ProgramSettings().setValue(QLatin1String(key), on);
            runCommand(toolkit_, [this] { host_.showDocumentFrame(); });
        });
        return action;
    };
    onionPrevious_ = onionItem(objectName::onionPrevious, tr("Onion skin: previous frame"), onionPreviousKey);
    onionNext_ = onionItem(objectName::onionNext, tr("Onion skin: next frame"), onionNextKey);

    shown->setChecked(ProgramSettings().value(QLatin1String(drawingToolsKey), false).toBool());
}

void DrawingTools::setToolBarShown(bool on)
{
    // The bar follows its item's triggers by itself, not a tick set from the settings.
    toolBar_->setVisible(on);
    // The window takes the bar's width in or gives it back now, as a zoom change does.
    if (QLayout* layout = window_.layout())
        layout->activate();
    if (on) {
        // The tool people reach for first, so that the bar draws at once.
        if (tools_->checkedAction() == nullptr)
            tools_->actions().front()->setChecked(true);
        updateColourIcon();
    } else if (QAction* checked = tools_->checkedAction()) {
        // Hidden, the window looks and works as it does without tools.
        checked->setChecked(false);
    }
    toolChosen();
}

DrawingTools::Tool DrawingTools::tool() const
{
    const QAction* checked = tools_->checkedAction();
    return checked == nullptr ? Tool::None : static_cast<Tool>(checked->data().toInt());
}

void DrawingTools::toolChosen()
{
    endStroke();
    area_.setDrawing(tool() != Tool::None);
}

void DrawingTools::setColour(drawing::Unit unit)
{
    const Animation& doc = host_.drawnDocument();
    if (!doc.empty())
        colourMode_ = doc.colourMode();
    colour_ = unit;
    updateColourIcon();
}

void DrawingTools::updateColourIcon()
{
    const Animation& doc = host_.drawnDocument();
    QPixmap swatch(iconSide, iconSide);
    swatch.fill(Qt::transparent);
    if (!doc.empty()) {
        const Colour c = drawing::ShownColours(doc.colourMode(), doc.palette()).of(colour_);
        QPainter painter(&swatch);
        painter.fillRect(QRect(1, 1, iconSide - 2, iconSide - 2), QColor(c.red, c.green, c.blue));
        painter.setPen(toolBar_->palette().color(QPalette::ButtonText));
        painter.drawRect(QRect(0, 0, iconSide - 1, iconSide - 1));
    }
    colourAction_->setIcon(QIcon(swatch));
    colourAction_->setEnabled(!doc.empty());
}

void DrawingTools::chooseColour()
{
    const Animation& doc = host_.drawnDocument();
    if (doc.empty())
        return;
    auto* chooser = new ColourChooser(doc.colourMode(), doc.palette(), colour_, &window_);
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    const ColourMode mode = doc.colourMode();
    connect(chooser, &QDialog::accepted, this, [this, chooser, mode] {
        runCommand(toolkit_, [&] {
            const Animation& now = host_.drawnDocument();
            // Playback goes on behind the dialog, but nothing else changes the document.
            if (now.empty() || now.colourMode() != mode)
                return;
            if (mode == ColourMode::Palette && chooser->palette() != now.palette())
                host_.replacePalette(chooser->palette(), tr("Edit colour table"));
            setColour(chooser->unit());
        });
    });
    // Window-modal and not blocking, as the convert dialog: the window's event loop runs it.
    chooser->open();
}

void DrawingTools::frameAboutToShow()
{
    endStroke();
    const Animation& doc = host_.drawnDocument();
    if (!doc.empty()) {
        if (doc.colourMode() != colourMode_) {
            colourMode_ = doc.colourMode();
            colour_ = firstColour(colourMode_);
        } else if (colourMode_ == ColourMode::Palette && colour_ >= std::min<std::size_t>(doc.palette().size(), 256)) {
            colour_ = firstColour(colourMode_);
        }
        if (!toolBar_->isHidden())
            updateColourIcon();
    }
    updateOnionSkin();
}

void DrawingTools::updateOnionSkin()
{
    const Animation& doc = host_.drawnDocument();
    const bool previous = onionPrevious_ != nullptr && onionPrevious_->isChecked();
    const bool next = onionNext_ != nullptr && onionNext_->isChecked();
    // Not while playing: the frames then show as the phone shows them.
    if ((!previous && !next) || doc.empty() || !host_.mayDraw()) {
        area_.setOnionSkin(QImage(), QImage());
        return;
    }
    const auto frameImage = [&](bool wanted, int index) {
        if (!wanted || index < 0 || index >= doc.frameCount())
            return QImage();
        return toQImage(decodeFrame(doc, doc.frame(index).code()));
    };
    const int current = doc.currentFrame();
    area_.setOnionSkin(frameImage(previous, current - 1), frameImage(next, current + 1));
}

void DrawingTools::press(QPoint pixel)
{
    const Tool tool = this->tool();
    const Animation& doc = host_.drawnDocument();
    if (tool == Tool::None || doc.empty() || !host_.mayDraw())
        return;
    const Point at{pixel.x(), pixel.y()};
    const ColourMode mode = doc.colourMode();
    Stroke stroke;
    stroke.tool = tool;
    stroke.frame = doc.currentFrame();
    const std::span<const std::uint8_t> code = doc.current().code();
    stroke.code.assign(code.begin(), code.end());
    stroke.palette = doc.palette();
    const drawing::ShownColours before(mode, doc.palette());
    stroke.plane = drawing::decodePlane(code, mode, doc.frameWidth(), doc.frameHeight(), before.black());
    if (tool == Tool::Picker) {
        // An index past the colour table shows black but cannot be drawn in.
        const std::optional<drawing::Unit> unit = drawing::pickUnit(stroke.plane, at);
        if (unit && (mode != ColourMode::Palette || *unit < std::min<std::size_t>(doc.palette().size(), 256)))
            setColour(*unit);
        return;
    }
    if (tool == Tool::Eraser) {
        const std::optional<drawing::Unit> transparency = drawing::makeTransparencyUnit(mode, stroke.palette);
        if (!transparency) {
            toolkit_.messageBox(warningCaption,
                                tr("The colour table is full: there is no room for the transparent colour "
                                   "the eraser draws.")
                                    .toStdString());
            return;
        }
        stroke.unit = *transparency;
    } else {
        if (mode == ColourMode::Palette && colour_ >= std::min<std::size_t>(doc.palette().size(), 256))
            return;
        stroke.unit = colour_;
    }
    stroke.colours = drawing::ShownColours(mode, stroke.palette);
    stroke.anchor = at;
    stroke.last = at;
    if (tool == Tool::Line || tool == Tool::Rectangle || tool == Tool::FilledRectangle)
        stroke.start = stroke.plane;
    stroke_ = std::move(stroke);
    // Keys go to the widget with the focus: the application's filter sees Escape wherever it goes.
    qApp->installEventFilter(this);
    Stroke& s = *stroke_;
    switch (tool) {
    case Tool::Fill: s.shape = drawing::floodFill(s.plane, at, s.unit, before); break;
    case Tool::Line: s.shape = drawing::drawLine(s.plane, at, at, s.unit); break;
    case Tool::Rectangle:
    case Tool::FilledRectangle:
        s.shape = drawing::drawRectangle(s.plane, at, at, s.unit, tool == Tool::FilledRectangle);
        break;
    default: s.shape = drawing::setPixel(s.plane, at, s.unit); break;
    }
    showStroke(s.shape);
}

void DrawingTools::drag(QPoint pixel)
{
    if (!stroke_)
        return;
    Stroke& s = *stroke_;
    const Point at{pixel.x(), pixel.y()};
    PixelRect reached;
    switch (s.tool) {
    case Tool::Pencil:
    case Tool::Eraser: reached = drawing::drawLine(s.plane, s.last, at, s.unit); break;
    case Tool::Line:
    case Tool::Rectangle:
    case Tool::FilledRectangle: {
        // The shape follows the mouse: the one on show goes, the new one is drawn from the start.
        restore(s.plane, s.start, s.shape);
        reached = s.shape;
        s.shape = s.tool == Tool::Line
                      ? drawing::drawLine(s.plane, s.anchor, at, s.unit)
                      : drawing::drawRectangle(s.plane, s.anchor, at, s.unit, s.tool == Tool::FilledRectangle);
        reached.add(s.shape);
        break;
    }
    default: break;
    }
    s.last = at;
    showStroke(reached);
}

void DrawingTools::release(QPoint pixel)
{
    if (!stroke_)
        return;
    if (pixel != QPoint(stroke_->last.x, stroke_->last.y))
        drag(pixel);
    Stroke s = std::move(*stroke_);
    endStroke();
    std::vector<std::uint8_t> code = drawing::encodePlane(s.plane);
    // A stroke that changed no unit is no change (an eraser's new entry goes with it).
    if (code == s.code) {
        host_.showDocumentFrame();
        return;
    }
    host_.replaceDrawnFrame(s.frame, CodedFrame::of(std::move(code)), std::move(s.palette),
                            changeName(s.tool, s.frame));
}

void DrawingTools::endStroke()
{
    stroke_.reset();
    qApp->removeEventFilter(this);
}

bool DrawingTools::eventFilter(QObject* watched, QEvent* event)
{
    if (stroke_ && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        endStroke();
        runCommand(toolkit_, [this] { host_.showDocumentFrame(); });
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void DrawingTools::showStroke(const PixelRect& rect)
{
    if (rect.empty() || !stroke_)
        return;
    const Stroke& s = *stroke_;
    area_.showPixels(QRect(QPoint(rect.left, rect.top), QPoint(rect.right, rect.bottom)), [&s](int x, int y) {
        const Colour c = s.colours.of(s.plane.at(Point{x, y}));
        return qRgb(c.red, c.green, c.blue);
    });
}

QString DrawingTools::changeName(Tool tool, int frame) const
{
    const int number = frame + 1;
    switch (tool) {
    case Tool::Eraser: return tr("Erase on frame %1").arg(number);
    case Tool::Line: return tr("Line on frame %1").arg(number);
    case Tool::Rectangle:
    case Tool::FilledRectangle: return tr("Rectangle on frame %1").arg(number);
    case Tool::Fill: return tr("Fill on frame %1").arg(number);
    default: break;
    }
    return tr("Draw on frame %1").arg(number);
}

}  // namespace tarvin
