#pragma once

// What the drawing tools do to a frame's units. Points may lie outside the plane: what falls outside is
// left out, so a line dragged past the edge is drawn up to it. Each gives the pixels it reached.

#include <optional>

#include "drawing/code_plane.h"
#include "drawing/shown_colours.h"

namespace tarvin::drawing {

PixelRect setPixel(CodePlane& plane, Point at, Unit unit);
// Bresenham's line, both ends included; the same pixels whichever end it starts from.
PixelRect drawLine(CodePlane& plane, Point from, Point to, Unit unit);
// The rectangle with these opposite corners: its outline, or filled.
PixelRect drawRectangle(CodePlane& plane, Point corner, Point opposite, Unit unit, bool filled);
// Every pixel reached from seed through the four neighbours that is shown in the seed's colour, as the
// user sees it: units that differ but show alike (the two greens of transparency) fill together.
PixelRect floodFill(CodePlane& plane, Point seed, Unit unit, const ShownColours& colours);
// The unit under the point; none outside the plane.
std::optional<Unit> pickUnit(const CodePlane& plane, Point at);

}  // namespace tarvin::drawing
