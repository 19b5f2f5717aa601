#include "share/share_export.h"

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <utility>

#include "document/file_error.h"
#include "files/file_batch.h"
#include "pictures/bitmap.h"
#include "pictures/export.h"
#include "share/frames.h"
#include "share/gif_writer.h"
#include "share/png_writer.h"
#include "share/sprite_sheet.h"
#include "share/webp_writer.h"

namespace tarvin {
namespace {

// The BMP export's name of frame index, with another extension.
std::string frameName(const std::string& target, int index, const std::string& extension)
{
    // The result of exportName ends in bmp; only those three letters go and the dot stays:
    // cat[1].bmp with png gives cat[1].png.
    std::string name = exportName(target, index);
    name.resize(name.size() - std::string("bmp").size());
    return name + extension;
}

// The name without its last 4 characters, as the BMP export cuts it.
std::string baseName(const std::string& name)
{
    // Index 0 gives a name ending in [1].bmp, so cutting 7 characters from cat[1].bmp leaves cat.
    std::string base = exportName(name, 0);
    return base.substr(0, base.size() - std::string("[1].bmp").size());
}

// Two names of one file would have the second write undo the first: an existing file is known by its
// device and inode (links, hard links), a new one by its full name.
void requireDistinct(const std::vector<std::string>& names)
{
    namespace fs = std::filesystem;
    std::set<std::pair<std::uint64_t, std::uint64_t>> existing;
    std::set<fs::path> made;
    for (const std::string& name : names) {
        struct stat info { };
        bool fresh = false;
        // stat follows symbolic links, so a link and its target show the same device and inode.
        if (::stat(name.c_str(), &info) == 0) {
            fresh = existing.emplace(static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino))
                        .second;
        } else {
            std::error_code error;
            // stat found no file, so only the part of the path that exists can be resolved,
            // symbolic links included; when that fails, the absolute path is normalised as text.
            fs::path path = fs::weakly_canonical(name, error);
            fresh = made.insert(error ? fs::absolute(name, error).lexically_normal() : path).second;
        }
        if (!fresh)
            throw FileError(FileError::Cause::CannotStore, name, "the export would write this file twice");
    }
}

std::vector<int> exportedFrames(const Animation& doc, std::optional<int> onlyFrame)
{
    if (onlyFrame)
        return {*onlyFrame};
    std::vector<int> frames;
    for (int k = 0; k < doc.frameCount(); ++k)
        frames.push_back(k);
    return frames;
}

}  // namespace

std::string defaultShareTarget(const std::string& animationName, ShareFormat format)
{
    // The animation's own name will do here, since shareFileNames later cuts its ending and adds
    // the frame number and extension.
    if (writesFrames(format))
        return animationName;
    return baseName(animationName) + "." + shareExtension(format);
}

std::vector<std::string> shareFileNames(const Animation& doc, const ShareSettings& settings, const std::string& target,
                                        std::optional<int> onlyFrame)
{
    if (writesFrames(settings.format)) {
        std::vector<std::string> names;
        for (const int k : exportedFrames(doc, onlyFrame))
            names.push_back(frameName(target, k, shareExtension(settings.format)));
        return names;
    }
    // The picture comes first and the JSON second, as shareAnimation expects: cat.png brings
    // cat.json. A target already ending in .json gives the same name twice, which requireDistinct
    // refuses.
    if (settings.format == ShareFormat::Sheet)
        return {target, std::filesystem::path(target).replace_extension(".json").string()};
    return {target};
}

std::string reducedFramesNote(int reducedFrames, const std::string& fileName, Translate translation)
{
    const char* note =
        reducedFrames == 1
            ? TARVIN_TEXT("Messages", "GIF holds at most 256 colours a frame: %1 frame reduced to 256 colours: %2")
            : TARVIN_TEXT("Messages", "GIF holds at most 256 colours a frame: %1 frames reduced to 256 colours: %2");
    return fill(translation("Messages", note), {std::to_string(reducedFrames), fileName});
}

ShareReport shareAnimation(const Animation& doc, bool loop, const ShareSettings& settings,
                           const std::vector<std::string>& names, std::optional<int> onlyFrame, WorkProgress* progress)
{
    const std::string first = names.empty() ? std::string() : names.front();
    if (doc.empty())
        throw FileError(FileError::Cause::NoFrames, first);
    if (settings.scale < minScale || settings.scale > maxScale)
        throw FileError(FileError::Cause::CannotStore, first,
                        "the scale is " + std::to_string(minScale) + " to " + std::to_string(maxScale));
    if (onlyFrame && (*onlyFrame < 0 || *onlyFrame >= doc.frameCount()))
        throw FileError(FileError::Cause::CannotStore, first, "no such frame");
    const std::vector<int> frames = exportedFrames(doc, onlyFrame);
    const std::size_t expected = writesFrames(settings.format)           ? frames.size()
                                 : settings.format == ShareFormat::Sheet ? 2
                                                                         : 1;
    if (names.size() != expected)
        throw FileError(FileError::Cause::InvalidFileName, first, "one name for each file written");

    requireDistinct(names);

    ShareReport report;
    // All files or none; exported files can be made again, so they are not synced.
    FileBatch files(Durability::Unsynced);
    switch (settings.format) {
    case ShareFormat::Bmp:
    case ShareFormat::Png:
        if (progress != nullptr)
            progress->addSteps(frames.size());
        // Each frame decoded, enlarged and coded by whichever thread writes its file. Enlarged frames
        // are runs of rows and pixels, coded as such.
        files.addAll(names, [&]() -> IndexedBytesWriter {
            return [&](std::size_t i, const BytesPut& put) {
                checkProgress(progress);
                const Picture frame = scaledPicture(decodedFrame(doc, frames[i]), settings.scale);
                put(settings.format == ShareFormat::Bmp
                        ? bmpBytes(frame, names[i])
                        : pngBytes(frame, names[i], progress,
                                   settings.scale > 1 ? PngCompression::Runs : PngCompression::Small));
                stepProgress(progress);
            };
        });
        break;
    case ShareFormat::Gif: {
        const GifAnimation gif = gifBytes(doc, loop, settings.scale, names[0], progress);
        report.reducedFrames = gif.reducedFrames;
        files.add(names[0], gif.bytes);
        break;
    }
    case ShareFormat::Webp: files.add(names[0], webpBytes(doc, loop, settings.scale, names[0], progress)); break;
    case ShareFormat::Sheet: {
        const SheetLayout layout = sheetLayout(doc, settings.scale, settings.columns, names[0]);
        files.add(names[0], pngBytes(sheetPicture(doc, settings.scale, layout, progress), names[0], progress));
        std::vector<std::string> frameNames;
        const std::string imageName = std::filesystem::path(names[0]).filename().string();
        for (const int k : frames)
            frameNames.push_back(frameName(imageName, k, "png"));
        files.add(names[1], sheetJson(doc, loop, settings.scale, layout, imageName, frameNames));
        break;
    }
    }
    // The last chance to stop: from here on the files are put in place.
    checkProgress(progress);
    files.commit();
    report.written = names;
    return report;
}

}  // namespace tarvin
