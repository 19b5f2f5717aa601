#pragma once

// Qt's image readers as the fallback for the formats ours do not read (BMP, TIFF, ...): for the window
// and the command-line tool's picture module, which have Qt anyway.

#include <memory>
#include <string>

#include "convert/sources.h"

namespace tarvin::convert {

// As FallbackOpener.
std::unique_ptr<FallbackDecoder> openQtPicture(std::unique_ptr<readers::Bytes> bytes, std::string& error);

// Makes Qt's readers the fallback of loadSources (once; later calls do nothing).
void useQtFallback();

}  // namespace tarvin::convert
