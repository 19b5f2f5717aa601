#pragma once

#include <QIcon>

namespace tarvin {

// The window's icon: the 64-pixel picture built into the program (so that a program run from its build
// folder shows it too), loaded only when first drawn.
QIcon applicationIcon();

}  // namespace tarvin
