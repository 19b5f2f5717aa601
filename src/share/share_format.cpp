/*
 * One table answers both lookups: a name gives its format, and a format gives the extension of the
 * file written. A sheet shares its extension with the PNG frames, so the extension alone does not
 * tell those two formats apart.
 */
#include "share/share_format.h"

namespace tarvin {
namespace {

struct FormatName {
    ShareFormat format;
    const char* name;
    const char* extension;
};
constexpr FormatName formatNames[] = {
    {ShareFormat::Bmp, "bmp", "bmp"},    {ShareFormat::Png, "png", "png"},     {ShareFormat::Gif, "gif", "gif"},
    {ShareFormat::Webp, "webp", "webp"}, {ShareFormat::Sheet, "sheet", "png"},
};

}  // namespace

std::optional<ShareFormat> shareFormatNamed(const std::string& name)
{
    for (const FormatName& f : formatNames)
        if (name == f.name)
            return f.format;
    return std::nullopt;
}

std::string shareExtension(ShareFormat format)
{
    for (const FormatName& f : formatNames)
        if (format == f.format)
            return f.extension;
    return "bmp";
}

bool writesFrames(ShareFormat format)
{
    return format == ShareFormat::Bmp || format == ShareFormat::Png;
}

}  // namespace tarvin
