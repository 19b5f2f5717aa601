#include "ui/recent_files.h"

#include <QAction>
#include <QDateTime>
#include <QFileInfo>
#include <QMenu>
#include <QStringList>
#include <utility>
#include <vector>

#include "ui/object_names.h"
#include "ui/qt_toolkit.h"
#include "ui/recently_used.h"
#include "ui/settings.h"

namespace tarvin {

RecentFiles::RecentFiles(QMenu& menu, std::function<void(const std::string&)> open, QObject* parent)
    : QObject(parent), menu_(menu), open_(std::move(open))
{
    connect(&menu_, &QMenu::aboutToShow, this, &RecentFiles::fill);
    fill();
}

RecentFiles::~RecentFiles()
{
    // The menu may be gone already.
    for (const std::string& fileName : held_)
        write(fileName);
}

void RecentFiles::remember(const std::string& fileName)
{
    writeHeld();
    write(fileName);
    fill();
}

void RecentFiles::hold(const std::string& fileName)
{
    held_.push_back(fileName);
}

void RecentFiles::writeHeld()
{
    if (held_.empty())
        return;
    for (const std::string& fileName : std::exchange(held_, {}))
        write(fileName);
    fill();
}

void RecentFiles::write(const std::string& fileName)
{
    ProgramSettings settings;
    QStringList recent = settings.value(QLatin1String(recentFilesKey)).toStringList();
    const QString path = QFileInfo(fromFileName(fileName)).absoluteFilePath();
    recent.removeAll(path);
    recent.prepend(path);
    while (recent.size() > maxFiles)
        recent.removeLast();
    settings.setValue(QLatin1String(recentFilesKey), recent);
    // The desktop's "Recent" lists it too.
    addRecentlyUsed(recentlyUsedList(), path, QStringLiteral("application/x-sba"), QDateTime::currentDateTimeUtc());
}

void RecentFiles::fill()
{
    writeHeld();
    menu_.clear();
    const QStringList recent = ProgramSettings().value(QLatin1String(recentFilesKey)).toStringList();
    for (qsizetype k = 0; k < recent.size(); ++k) {
        const QString path = recent[k];
        QAction* entry = menu_.addAction(QStringLiteral("%1 %2").arg(k + 1).arg(path));
        entry->setObjectName(QLatin1String(objectName::recentFilePrefix) + QString::number(k + 1));
        entry->setToolTip(path);
        // A file that is gone stays in the list, greyed out.
        entry->setEnabled(QFileInfo::exists(path));
        connect(entry, &QAction::triggered, this, [this, path] { open_(toFileName(path)); });
    }
    menu_.addSeparator();
    QAction* clear = menu_.addAction(tr("Clear list"));
    clear->setObjectName(QLatin1String(objectName::clearRecent));
    clear->setEnabled(!recent.isEmpty());
    connect(clear, &QAction::triggered, this, [this] {
        writeHeld();
        ProgramSettings().remove(QLatin1String(recentFilesKey));
        fill();
    });
}

}  // namespace tarvin
