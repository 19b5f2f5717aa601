#pragma once

#include <QObject>
#include <functional>
#include <string>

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

    // The file goes first in the list (at most maxFiles).
    void remember(const std::string& fileName);

private:
    void fill();

    QMenu& menu_;
    std::function<void(const std::string&)> open_;
};

}  // namespace tarvin
