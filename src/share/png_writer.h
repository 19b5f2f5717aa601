#pragma once

// A picture as PNG through our own encoder: an indexed picture as a palette PNG with exactly its colour
// table, any other as a 24-bit PNG.

#include <cstdint>
#include <string>
#include <vector>

#include "coding/picture.h"
#include "document/work_progress.h"
#include "pictures/png_encoder.h"

namespace tarvin {

// The PNG file's bytes. A picture without pixels is a FileError (CannotStore) naming nameForErrors.
// progress, if any, is checked as the rows are coded.
std::vector<std::uint8_t> pngBytes(const Picture& picture, const std::string& nameForErrors,
                                   const WorkProgress* progress = nullptr,
                                   PngCompression compression = PngCompression::Small);

}  // namespace tarvin
