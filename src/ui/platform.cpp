#include "ui/platform.h"

#include <QApplication>
#include <QStyle>

namespace tarvin {

void makeToolWindow(QWidget& window)
{
    window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

QIcon playIcon(const QWidget& widget)
{
    return widget.style()->standardIcon(QStyle::SP_MediaPlay, nullptr, &widget);
}

QIcon stopIcon(const QWidget& widget)
{
    return widget.style()->standardIcon(QStyle::SP_MediaStop, nullptr, &widget);
}

QFont windowFont(double pointSize, bool bold)
{
    QFont font = QApplication::font();
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

}  // namespace tarvin
