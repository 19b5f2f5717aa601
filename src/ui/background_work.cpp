#include "ui/background_work.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <exception>
#include <limits>
#include <thread>

namespace tarvin {
namespace {

// Drops the user's input to every window but the dialog while the work runs.
class InputHold : public QObject {
public:
    explicit InputHold(const QWidget* dialog) : dialog_(dialog) { qApp->installEventFilter(this); }
    ~InputHold() override { qApp->removeEventFilter(this); }
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;

    bool eventFilter(QObject* target, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::Close: break;
        default: return false;
        }
        if (insideDialog(target))
            return false;
        if (event->type() == QEvent::Close || event->type() == QEvent::DragEnter)
            event->ignore();
        return true;
    }

private:
    // Input reaches a window's QWindow first, then the widget under it.
    bool insideDialog(const QObject* target) const
    {
        if (const auto* window = qobject_cast<const QWindow*>(target))
            return window == dialog_->windowHandle();
        const auto* widget = qobject_cast<const QWidget*>(target);
        return widget != nullptr && (widget == dialog_ || dialog_->isAncestorOf(widget));
    }

    const QWidget* dialog_;
};

}  // namespace

WorkDialog::WorkDialog(QWidget* parent, const QString& label, WorkProgress& progress)
    : QDialog(parent), progress_(progress), label_(new QLabel(label, this)), bar_(new QProgressBar(this)),
      cancel_(new QPushButton(tr("Cancel"), this))
{
    setObjectName(QLatin1String(workProgressName));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(tr("Working"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addWidget(bar_);
    layout->addWidget(cancel_, 0, Qt::AlignRight);
    bar_->setMinimumWidth(240);
    bar_->setRange(0, 0);
    connect(cancel_, &QPushButton::clicked, this, &WorkDialog::reject);
    update();
}

void WorkDialog::update()
{
    const std::size_t total = progress_.total();
    if (total == 0 || total > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return;
    bar_->setRange(0, static_cast<int>(total));
    bar_->setValue(static_cast<int>(std::min(progress_.done(), total)));
}

void WorkDialog::reject()
{
    // Closed only once the work has stopped: until then the window waits on it.
    if (progress_.cancelled())
        return;
    progress_.cancel();
    label_->setText(tr("Cancelling\u2026"));
    cancel_->setEnabled(false);
}

bool runInBackground(QWidget* window, const QString& label, std::chrono::milliseconds showAfter,
                     const std::function<void(WorkProgress&)>& work)
{
    WorkProgress progress;
    WorkDialog dialog(window, label, progress);
    const InputHold hold(&dialog);
    QEventLoop loop;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work(progress);
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    QTimer shower;
    shower.setSingleShot(true);
    QObject::connect(&shower, &QTimer::timeout, &dialog, [&dialog] { dialog.show(); });
    shower.start(showAfter);
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, &dialog, [&dialog] {
        if (dialog.isVisible())
            dialog.update();
    });
    ticker.start(50);
    loop.exec();
    worker.join();
    dialog.hide();

    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const WorkCancelled&) {
            if (progress.cancelled())
                return false;
            throw;
        }
    }
    return true;
}

}  // namespace tarvin
