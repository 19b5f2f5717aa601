#pragma once

// Work that would hold the window up, done on a thread of its own while the window's events go on: it
// repaints and its timers tick. The user's input is held back meanwhile, so that nothing changes under
// the work, and once it has taken a moment a window-modal dialog shows how far it has come, with Cancel.

#include <QDialog>
#include <QString>
#include <chrono>
#include <functional>

#include "document/work_progress.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace tarvin {

// The progress dialog's objectName.
inline constexpr const char* workProgressName = "workProgress";

// Runs work(progress) on a thread of its own and returns once it has ended: true when it was done, false
// when the user cancelled it and it stopped by throwing WorkCancelled. Anything else it throws is thrown
// again here, on the caller's thread. The dialog, over window, shows after showAfter.
bool runInBackground(QWidget* window, const QString& label, std::chrono::milliseconds showAfter,
                     const std::function<void(WorkProgress&)>& work);

// The dialog: a label, a bar of the steps done, Cancel. A cancel, Escape or closing it asks the work to
// stop; it stays until the work has, and the caller closes it.
class WorkDialog : public QDialog {
    Q_OBJECT
public:
    WorkDialog(QWidget* parent, const QString& label, WorkProgress& progress);

    // Shows the steps done so far.
    void update();
    void reject() override;

private:
    WorkProgress& progress_;
    QLabel* label_;
    QProgressBar* bar_;
    QPushButton* cancel_;
};

}  // namespace tarvin
