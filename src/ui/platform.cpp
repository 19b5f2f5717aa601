#include "ui/platform.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <utility>

#include "document/phone_model.h"

namespace tarvin {

void makeToolWindow(QWidget& window)
{
    // CustomizeWindowHint switches off the default title bar buttons, so only those named here
    // appear.
    window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

void makeOwnedToolWindow(QWidget& window)
{
    window.setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

void placeOnScreen(QWidget& window, QPoint designed)
{
    window.adjustSize();
    keepOnScreen(window, designed);
}

void keepOnScreen(QWidget& window, QPoint designed)
{
    const QScreen* screen = window.screen();
    if (screen == nullptr) {
        window.move(designed);
        return;
    }
    const QRect room = screen->availableGeometry();
    const QSize size = window.frameGeometry().size();
    const int x = std::clamp(designed.x(), room.left(), std::max(room.left(), room.right() + 1 - size.width()));
    const int y = std::clamp(designed.y(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height()));
    window.move(x, y);
}

QPoint placeClearOf(QSize size, QRect avoid, QRect room, QPoint designed)
{
    const auto clamped = [&](QPoint at) {
        return QPoint(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - size.width())),
                      std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height())));
    };
    constexpr int gap = 8;
    // The order is the preference: the designed place, then right, left, below and above.
    const QPoint candidates[] = {
        designed,
        {avoid.right() + 1 + gap, avoid.top()},
        {avoid.left() - gap - size.width(), avoid.top()},
        {avoid.left(), avoid.bottom() + 1 + gap},
        {avoid.left(), avoid.top() - gap - size.height()},
    };
    for (const QPoint& candidate : candidates) {
        // Tested after clamping, because being pushed back into the room can move a candidate onto
        // the avoided area again.
        const QRect placed(clamped(candidate), size);
        if (!placed.intersects(avoid))
            return placed.topLeft();
    }
    // No room anywhere clear of it: at least on the screen.
    return clamped(designed);
}

QRect fitInto(QSize wanted, QRect room)
{
    const QSize size = wanted.boundedTo(room.size());
    return {room.left() + (room.width() - size.width()) / 2, room.top() + (room.height() - size.height()) / 2,
            size.width(), size.height()};
}

namespace {

// The glyph drawn in the button text colour of the widget's palette, as the "<" and ">" beside it are:
// dark on a light theme, light on a dark one, and pale when disabled.
QIcon inButtonTextColours(QIcon icon, const QWidget& widget)
{
    const QPalette& palette = widget.palette();
    QList<QSize> sizes = icon.availableSizes();
    for (const QSize extra : {QSize(16, 16), QSize(24, 24), QSize(32, 32)})
        if (!sizes.contains(extra))
            sizes.push_back(extra);
    QIcon made;
    for (const QSize& size : sizes) {
        const QPixmap glyph = icon.pixmap(size);
        for (const auto& [mode, group] :
             {std::pair{QIcon::Normal, QPalette::Active}, std::pair{QIcon::Disabled, QPalette::Disabled}}) {
            QPixmap tinted(glyph.size());
            tinted.setDevicePixelRatio(glyph.devicePixelRatio());
            tinted.fill(Qt::transparent);
            QPainter painter(&tinted);
            painter.drawPixmap(0, 0, glyph);
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(tinted.rect(), palette.color(group, QPalette::ButtonText));
            painter.end();
            made.addPixmap(tinted, mode);
        }
    }
    return made;
}

}  // namespace

QIcon playIcon(const QWidget& widget)
{
    return inButtonTextColours(widget.style()->standardIcon(QStyle::SP_MediaPlay, nullptr, &widget), widget);
}

QIcon stopIcon(const QWidget& widget)
{
    return inButtonTextColours(widget.style()->standardIcon(QStyle::SP_MediaStop, nullptr, &widget), widget);
}

QColor alertColour(const QColor& background)
{
    return background.lightness() < 128 ? QColor(0xff, 0x80, 0x80) : QColor(0xb0, 0x00, 0x00);
}

int columnAfter(int designedLeft, std::initializer_list<const QWidget*> captions)
{
    constexpr int gap = 4;
    int left = designedLeft;
    // The widest caption decides; captions that end early leave the designed edge as it is.
    for (const QWidget* caption : captions)
        left = std::max(left, caption->geometry().right() + 1 + gap);
    return left;
}

int firstRunZoom(int availableHeight)
{
    return std::clamp(availableHeight / 3 / largestPictureSide, 1, 8);
}

QFont windowFont(double pointSize, bool bold)
{
    QFont font = QApplication::font();
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

}  // namespace tarvin
