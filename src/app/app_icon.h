#pragma once

#include <QIcon>

namespace tarvin {

// The application icon: the installed theme's "tarvin" where there is one, else the copy built into the
// program (so that a program run from its build folder shows it too).
QIcon applicationIcon();

}  // namespace tarvin
