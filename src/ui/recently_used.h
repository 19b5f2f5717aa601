#pragma once

// The desktop's list of recently used files, recently-used.xbel in the user's data folder: the
// freedesktop bookmark format that the file dialogs and the "Recent" places of GTK and KDE read.

#include <QDateTime>
#include <QString>

namespace tarvin {

// $XDG_DATA_HOME/recently-used.xbel (by default ~/.local/share/recently-used.xbel).
QString recentlyUsedList();

// Records in the list at xbel that this program used file (an absolute name) at when: its entry is made
// or brought up to date, every other entry and everything the program does not know stays as it was, and
// the list is replaced whole or not at all. A file there that is not such a list is left alone. Returns
// whether the list was written.
bool addRecentlyUsed(const QString& xbel, const QString& file, const QString& mimeType, const QDateTime& when);

}  // namespace tarvin
