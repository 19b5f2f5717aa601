#pragma once

#include <QSettings>

namespace tarvin {

// The program's settings: the zoom, the pixel grid, the frame strip, the drawing tools and the onion
// skin, the recent files, the file dialogs' last folder and the convert dialog's options, nothing else.
// Kept where QSettings keeps the user's settings for "tarvin"; tests move that with QSettings::setPath.
class ProgramSettings : public QSettings {
public:
    ProgramSettings() : QSettings(QStringLiteral("tarvin"), QStringLiteral("tarvin")) { }
};

inline constexpr const char* zoomKey = "view/zoom";
inline constexpr const char* gridKey = "view/pixelGrid";
inline constexpr const char* stripKey = "view/frameStrip";
inline constexpr const char* drawingToolsKey = "view/drawingTools";
inline constexpr const char* onionPreviousKey = "view/onionSkinPrevious";
inline constexpr const char* onionNextKey = "view/onionSkinNext";
inline constexpr const char* recentFilesKey = "recentFiles";
// The folder of the file last chosen in a file dialog, where the next one starts.
inline constexpr const char* lastFolderKey = "dialogs/lastFolder";
// The convert dialog's options of its last OK, each under its own key in this group.
inline constexpr const char* convertOptionsGroup = "convert";

}  // namespace tarvin
