// These tests read the rarer formats (BMP, TIFF) as the window does: through Qt's readers.

#include "convert/qt_fallback.h"

namespace {

[[maybe_unused]] const bool installed = (tarvin::convert::useQtFallback(), true);

}  // namespace
