#pragma once

// The platform's parts of the windows' look, in one place.

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QWidget>
#include <initializer_list>

namespace tarvin {

// Small title bar with a close box only, not resizable.
void makeToolWindow(QWidget& window);
// Like makeToolWindow, for a window its parent owns: kept above the parent, no taskbar entry of its own.
void makeOwnedToolWindow(QWidget& window);
// Moves the window to its designed place, or as near it as keeps it on its screen (at high scale
// factors the designed place can lie beyond the screen's edge).
void placeOnScreen(QWidget& window, QPoint designed);
// The same at the window's size as it is, without fitting it to its contents first.
void keepOnScreen(QWidget& window, QPoint designed);
// The place nearest designed for a window of frame size, inside room and clear of avoid (beside it,
// right, left, below or above, whichever fits first), so that a second window never covers the first.
QPoint placeClearOf(QSize size, QRect avoid, QRect room, QPoint designed);
// Where a dialog of the size it asks for goes: no larger than room, and inside it.
QRect fitInto(QSize wanted, QRect room);
// The style's own media glyphs take the place of symbol-font characters, drawn in the widget's button
// text colours as the "<" and ">" beside them are: so they show on dark themes, and pale when disabled.
QIcon playIcon(const QWidget& widget);
QIcon stopIcon(const QWidget& widget);
// The colour of a warning's text on background: a dark red on light grounds, a light one on dark grounds.
QColor alertColour(const QColor& background);
// The envelope of the about window, as a character in a large font.
inline constexpr const char* envelopeSymbol = "\u2709";
// The designed left edge of a column of values, or further right where the platform's font makes the
// captions before it wider than designed.
int columnAfter(int designedLeft, std::initializer_list<const QWidget*> captions);
// The zoom of the first start: the largest at which the picture takes at most a third of the screen's
// available height (2 on a 1080-line screen), from 1 to 8.
int firstRunZoom(int availableHeight);
// The window font at the given point size, bold or not.
QFont windowFont(double pointSize, bool bold = false);

}  // namespace tarvin
