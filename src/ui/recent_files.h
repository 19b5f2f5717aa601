#pragma once

#include <QObject>
#include <functional>
#include <string>
#include <vector>

class QMenu;

namespace tarvin {

// "Open recent": the animations last opened or saved, newest first, kept in the program's settings.
// A file that is gone stays in the list, greyed out.
class RecentFiles : public QObject {
    Q_OBJECT
public:
    static constexpr int maxFiles = 8;

    // Fills menu, and fills it afresh each time it is about to show; open runs for the entry chosen.
    RecentFiles(QMenu& menu, std::function<void(const std::string& fileName)> open, QObject* parent = nullptr);

    // Writes what is held, but fills no menu.
    ~RecentFiles() override;

    // The file goes first in the list (at most maxFiles), after those held.
    void remember(const std::string& fileName);
    // The same when writeHeld runs, or anything else reads or writes the list: writing the lists waits
    // for the disk, which a window about to show its first frame leaves for later.
    void hold(const std::string& fileName);
    void writeHeld();

private:
    void write(const std::string& fileName);
    void fill();

    QMenu& menu_;
    std::function<void(const std::string&)> open_;
    std::vector<std::string> held_;
};

}  // namespace tarvin
