#include "ui/platform.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <algorithm>

namespace tarvin {

void makeToolWindow(QWidget& window)
{
    window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

void makeOwnedToolWindow(QWidget& window)
{
    window.setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

void placeOnScreen(QWidget& window, QPoint designed)
{
    window.adjustSize();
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

QIcon playIcon(const QWidget& widget)
{
    return widget.style()->standardIcon(QStyle::SP_MediaPlay, nullptr, &widget);
}

QIcon stopIcon(const QWidget& widget)
{
    return widget.style()->standardIcon(QStyle::SP_MediaStop, nullptr, &widget);
}

int columnAfter(int designedLeft, std::initializer_list<const QWidget*> captions)
{
    constexpr int gap = 4;
    int left = designedLeft;
    for (const QWidget* caption : captions)
        left = std::max(left, caption->geometry().right() + 1 + gap);
    return left;
}

int firstRunZoom(int availableHeight)
{
    constexpr int pictureSide = 128;
    return std::clamp(availableHeight / 3 / pictureSide, 1, 8);
}

QFont windowFont(double pointSize, bool bold)
{
    QFont font = QApplication::font();
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

}  // namespace tarvin
