#include "app/app_icon.h"

#include <QString>

namespace tarvin {

QIcon applicationIcon()
{
    // One size, read when the window system first asks for it: no theme search and no seven pictures
    // decoded before the first paint. The desktop's own icon comes from the installed theme through the
    // desktop entry.
    return QIcon(QStringLiteral(":/icons/tarvin-64.png"));
}

}  // namespace tarvin
