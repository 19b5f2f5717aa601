#pragma once

// Exporting an animation for use elsewhere: BMP or PNG frames, an animated GIF or WebP, or a sprite
// sheet with its JSON, at a whole scale. The window and the command-line tool both come here.

#include <optional>
#include <string>
#include <vector>

#include "document/animation.h"
#include "document/work_progress.h"
#include "share/share_format.h"
#include "texts/translate.h"

namespace tarvin {

// What an export is called when only the animation's name is known: the name itself for the frame
// formats (their names are made from it), else the name without its last 4 characters and the
// format's extension ("logo.sba" gives "logo.gif").
std::string defaultShareTarget(const std::string& animationName, ShareFormat format);

// The files an export to target writes, in order: for the frame formats target names the frames as
// the BMP export does ("logo.sba" gives "logo[1].png", ...: every frame, or frame onlyFrame, 0-based),
// otherwise target itself, and for a sheet its JSON beside it ("logo.png" gives "logo.json").
std::vector<std::string> shareFileNames(const Animation& doc, const ShareSettings& settings, const std::string& target,
                                        std::optional<int> onlyFrame = std::nullopt);

struct ShareReport {
    std::vector<std::string> written;
    int reducedFrames = 0;  // GIF frames of more than 256 colours, reduced to 256
};

// Writes the export under names (from shareFileNames, perhaps moved to another folder), all files or
// none. Throws FileError (nothing written) for a document without frames, a bad scale and every
// failure to encode or write. progress, if any, counts the frames coded; a cancel throws WorkCancelled
// before any file is put in place, and nothing is left.
ShareReport shareAnimation(const Animation& doc, bool loop, const ShareSettings& settings,
                           const std::vector<std::string>& names, std::optional<int> onlyFrame = std::nullopt,
                           WorkProgress* progress = nullptr);

// The note for reduced GIF frames, in the window's language when it gives its translation.
std::string reducedFramesNote(int reducedFrames, const std::string& fileName, Translate translation = english);

}  // namespace tarvin
