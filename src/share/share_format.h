#pragma once

// The export formats and their settings, by name: the standard library only, so that the command-line
// tool tells the BMP export, which it runs itself, from the others, which its module runs.

#include <optional>
#include <string>

namespace tarvin {

enum class ShareFormat { Bmp, Png, Gif, Webp, Sheet };

inline constexpr int minScale = 1;
inline constexpr int maxScale = 16;

// "bmp", "png", "gif", "webp", "sheet"; nothing for any other name.
std::optional<ShareFormat> shareFormatNamed(const std::string& name);
// Of the file written ("png" for a sheet).
std::string shareExtension(ShareFormat format);
bool writesFrames(ShareFormat format);  // one file per frame

struct ShareSettings {
    ShareFormat format = ShareFormat::Bmp;
    int scale = 1;    // minScale..maxScale
    int columns = 0;  // sheet: frames per row, 0 for all in one row
};

}  // namespace tarvin
