#include "app/app_icon.h"

#include <QString>

namespace tarvin {

QIcon applicationIcon()
{
    QIcon builtIn;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        builtIn.addFile(QStringLiteral(":/icons/tarvin-%1.png").arg(size), QSize(size, size));
    return QIcon::fromTheme(QStringLiteral("tarvin"), builtIn);
}

}  // namespace tarvin
