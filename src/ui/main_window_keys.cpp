// The main window's keys beyond its menus' shortcuts: the menus' mnemonics and F10, Space to play or
// stop, the arrows, Home and End to step, and Tab past the stop button while it lies under play.

#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>

#include "ui/main_window.h"

namespace tarvin {
namespace {

// A control with the focus keeps Space for itself: the Loop box toggles, a button clicks.
class SpaceForFocusedControl : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space
            && static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
            event->accept();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// The stop button takes the focus only while it can be seen, with play hidden.
class StopFocusFollowsPlay : public QObject {
public:
    StopFocusFollowsPlay(QPushButton& play, QPushButton& stop) : QObject(&play), stop_(stop)
    {
        stop_.setFocusPolicy(play.isHidden() ? Qt::TabFocus : Qt::NoFocus);
        play.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide) {
            // Before the focus leaves the hidden play button: it goes on to stop.
            stop_.setFocusPolicy(Qt::TabFocus);
        } else if (event->type() == QEvent::Show) {
            const bool hadFocus = stop_.hasFocus();
            stop_.setFocusPolicy(Qt::NoFocus);
            if (hadFocus)
                static_cast<QWidget*>(watched)->setFocus(Qt::OtherFocusReason);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPushButton& stop_;
};

// The first letter of each menu's title is its mnemonic (Alt+F for "File"), in every language,
// unless the translation marks one itself.
QString withMnemonic(QString title)
{
    if (title.contains(QLatin1Char('&')))
        return title;
    for (qsizetype k = 0; k < title.size(); ++k) {
        if (title[k].isLetter()) {
            title.insert(k, QLatin1Char('&'));
            break;
        }
    }
    return title;
}

}  // namespace

void MainWindow::makeKeys()
{
    for (QAction* entry : menuBar()->actions())
        if (entry->menu() != nullptr)
            entry->setText(withMnemonic(entry->text()));
    // F10 opens the first menu, as on other desktops' windows.
    connect(new QShortcut(QKeySequence(Qt::Key_F10), this), &QShortcut::activated, this, [this] {
        if (!menuBar()->actions().isEmpty())
            menuBar()->setActiveAction(menuBar()->actions().constFirst());
    });

    const auto key = [this](QKeySequence sequence, auto&& run) {
        auto* shortcut = new QShortcut(sequence, this);
        connect(shortcut, &QShortcut::activated, this, [this, run] { runCommand(run); });
        return shortcut;
    };
    // As the buttons' clicks: nothing while a button is disabled.
    const auto click = [](QPushButton* button) {
        if (button->isEnabled() && button->isVisible())
            button->click();
    };
    key(QKeySequence(Qt::Key_Space), [this, click] { click(playButton_->isHidden() ? stopButton_ : playButton_); });
    key(QKeySequence(Qt::Key_Left), [this, click] { click(previousButton_); });
    key(QKeySequence(Qt::Key_Right), [this, click] { click(nextButton_); });
    key(QKeySequence(Qt::Key_Home), [this] {
        if (previousButton_->isEnabled())
            showFrame(0);
    });
    key(QKeySequence(Qt::Key_End), [this] {
        if (previousButton_->isEnabled())
            showFrame(doc_.lastFrame());
    });

    // The controls take the focus from Tab alone, so that Space after a click still plays; the window
    // starts with none of them focused.
    auto* space = new SpaceForFocusedControl(this);
    for (QWidget* control : std::initializer_list<QWidget*>{previousButton_, nextButton_, loopBox_}) {
        control->setFocusPolicy(Qt::TabFocus);
        control->installEventFilter(space);
    }
    playButton_->setFocusPolicy(Qt::TabFocus);
    new StopFocusFollowsPlay(*playButton_, *stopButton_);
    client_->setFocusPolicy(Qt::ClickFocus);
    client_->setFocus();
}

}  // namespace tarvin
