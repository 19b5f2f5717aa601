// The main window's menu bar, its frame menu and its shortcuts, and which commands are enabled when.

#include <QAction>
#include <QCheckBox>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include "ui/main_window.h"
#include "ui/object_names.h"
#include "ui/recent_files.h"
#include "ui/settings.h"

namespace tarvin {
namespace {

// The window's keys for a command (the first one the menu shows), then the platform's standard keys for
// it that they lack: the keys people know from their desktop work as well.
QList<QKeySequence> standardKeys(QKeySequence::StandardKey key, std::initializer_list<QKeySequence> own)
{
    QList<QKeySequence> keys(own);
    for (const QKeySequence& standard : QKeySequence::keyBindings(key))
        if (!keys.contains(standard))
            keys.push_back(standard);
    return keys;
}

}  // namespace

void MainWindow::makeMenus()
{
    const auto bind = [this](QAction* action, void (MainWindow::*handler)()) {
        connect(action, &QAction::triggered, this,
                [this, handler] { runCommand([this, handler] { (this->*handler)(); }); });
    };
    const auto item = [this, &bind](QMenu* menu, const char* name, const QString& caption,
                                    const QList<QKeySequence>& shortcuts, void (MainWindow::*handler)()) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        action->setShortcuts(shortcuts);
        action->setShortcutContext(Qt::WindowShortcut);
        // Without a status line a menu item's hint is kept but not shown.
        addAction(action);
        bind(action, handler);
        return action;
    };
    const auto menu = [this](const char* name, const QString& caption) {
        QMenu* added = menuBar()->addMenu(caption);
        added->setObjectName(QLatin1String(name));
        added->menuAction()->setObjectName(QLatin1String(name));
        return added;
    };

    menuBar()->setObjectName(QLatin1String(objectName::menuBar));
    // Narrow items: File, Edit, View and "@" all fit the 127 pixels of the designed window.
    menuBar()->setStyleSheet(QStringLiteral("QMenuBar { spacing: 0px; } QMenuBar::item { padding: 1px 3px; }"));

    QMenu* fileMenu = menu(objectName::fileMenu, tr("File"));
    fileMenu->menuAction()->setToolTip(tr("Opens a \".sba\" animation"));
    QAction* newCf62 =
        item(fileMenu, objectName::newCf62, tr("New CF62"),
             standardKeys(QKeySequence::New, {QKeySequence(Qt::CTRL | Qt::Key_N)}), &MainWindow::newCf62);
    newCf62->setToolTip(tr("Create new animation"));
    item(fileMenu, objectName::newMc60, tr("New MC60"), {QKeySequence(Qt::CTRL | Qt::Key_M)}, &MainWindow::newMc60);
    item(fileMenu, objectName::convertPictures, tr("Convert pictures\u2026"),
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)}, &MainWindow::convertPicturesClick);
    item(fileMenu, objectName::open, tr("Open"), standardKeys(QKeySequence::Open, {QKeySequence(Qt::CTRL | Qt::Key_O)}),
         &MainWindow::open);
    QMenu* recentMenu = fileMenu->addMenu(tr("Open recent"));
    recentMenu->setObjectName(QLatin1String(objectName::recentMenu));
    recentMenu->menuAction()->setObjectName(QLatin1String(objectName::recentMenu));
    recentFiles_ = new RecentFiles(
        *recentMenu, [this](const std::string& fileName) { runCommand([&] { openAnimation(fileName); }); }, this);
    // Save writes the animation's own file, Save as asks for a name; Save is offered whenever Save as is.
    QAction* save = item(fileMenu, objectName::save, tr("Save"),
                         standardKeys(QKeySequence::Save, {QKeySequence(Qt::CTRL | Qt::Key_S)}), &MainWindow::save);
    actions_.saveAs =
        item(fileMenu, objectName::saveAs, tr("Save as"),
             standardKeys(QKeySequence::SaveAs, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}), &MainWindow::saveAs);
    actions_.saveAs->setToolTip(tr("Save current animation"));
    save->setEnabled(actions_.saveAs->isEnabled());
    connect(actions_.saveAs, &QAction::enabledChanged, save, &QAction::setEnabled);
    QAction* separator = fileMenu->addSeparator();
    separator->setObjectName(QLatin1String(objectName::fileSeparator));
    separator->setEnabled(false);
    // Ctrl+W, which closes the one window, quits as well.
    item(fileMenu, objectName::quit, tr("Quit"),
         standardKeys(QKeySequence::Quit, {QKeySequence(Qt::CTRL | Qt::Key_Q), QKeySequence(Qt::CTRL | Qt::Key_W)}),
         &MainWindow::quit);

    QMenu* editMenu = menu(objectName::editMenu, tr("Edit"));
    actions_.addFrames = item(editMenu, objectName::addFrame, tr("Add frame after current"),
                              {QKeySequence(Qt::Key_Insert)}, &MainWindow::addFrames);
    actions_.addPictures =
        item(editMenu, objectName::addPictures, tr("Add pictures\u2026"), {}, &MainWindow::addPictures);
    actions_.deleteFrame =
        item(editMenu, objectName::deleteFrame, tr("Del current frame"),
             standardKeys(QKeySequence::Delete, {QKeySequence(Qt::Key_Delete)}), &MainWindow::deleteFrame);
    actions_.exportFrame = item(editMenu, objectName::exportFrame, tr("Export frame"), {}, &MainWindow::exportFrame);
    actions_.exportAllFrames =
        item(editMenu, objectName::exportAllFrames, tr("Export all frames"), {}, &MainWindow::exportAllFrames);
    actions_.exportAnimation =
        item(editMenu, objectName::exportAnimation, tr("Export animation\u2026"), {}, &MainWindow::exportAnimation);
    editMenu->addSeparator();
    actions_.duplicate = item(editMenu, objectName::duplicateFrame, tr("Duplicate frame"),
                              {QKeySequence(Qt::CTRL | Qt::Key_D)}, &MainWindow::duplicateFrame);
    actions_.cut = item(editMenu, objectName::cutFrames, tr("Cut frames"), QKeySequence::keyBindings(QKeySequence::Cut),
                        &MainWindow::cutFrames);
    actions_.copy = item(editMenu, objectName::copyFrames, tr("Copy frames"),
                         QKeySequence::keyBindings(QKeySequence::Copy), &MainWindow::copyFrames);
    actions_.paste = item(editMenu, objectName::pasteFrames, tr("Paste frames"),
                          QKeySequence::keyBindings(QKeySequence::Paste), &MainWindow::pasteFrames);
    actions_.moveLeft = item(editMenu, objectName::moveLeft, tr("Move left"),
                             {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Left)}, &MainWindow::moveFrameLeft);
    actions_.moveRight = item(editMenu, objectName::moveRight, tr("Move right"),
                              {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Right)}, &MainWindow::moveFrameRight);

    editMenu->addSeparator();
    // Qt's own texts, "Undo" and "Undo %1", which its translations give in the user's language.
    QAction* undo = history_.stack().createUndoAction(this);
    undo->setObjectName(QLatin1String(objectName::undo));
    undo->setShortcuts(standardKeys(QKeySequence::Undo, {QKeySequence(Qt::CTRL | Qt::Key_Z)}));
    QAction* redo = history_.stack().createRedoAction(this);
    redo->setObjectName(QLatin1String(objectName::redo));
    redo->setShortcuts(standardKeys(
        QKeySequence::Redo, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)}));
    for (QAction* action : {undo, redo}) {
        action->setShortcutContext(Qt::WindowShortcut);
        editMenu->addAction(action);
        addAction(action);
    }

    // What a right click on a frame of the strip offers, for that frame.
    actions_.frameMenu = new QMenu(this);
    actions_.frameMenu->setObjectName(QLatin1String(objectName::frameMenu));
    actions_.frameMenu->addActions(
        {actions_.duplicate, actions_.moveLeft, actions_.moveRight, actions_.deleteFrame, actions_.exportFrame});

    makeViewMenu();

    QAction* about = menuBar()->addAction(QStringLiteral("@"));
    about->setObjectName(QLatin1String(objectName::about));
    bind(about, &MainWindow::showAbout);
}

void MainWindow::makeViewMenu()
{
    QMenu* view = menuBar()->addMenu(tr("View"));
    view->setObjectName(QLatin1String(objectName::viewMenu));
    view->menuAction()->setObjectName(QLatin1String(objectName::viewMenu));
    const auto item = [this, view](const char* name, const QString& caption, QList<QKeySequence> shortcuts) {
        QAction* action = view->addAction(caption);
        action->setObjectName(QLatin1String(name));
        action->setShortcuts(shortcuts);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        return action;
    };
    actions_.zoomIn = item(objectName::zoomIn, tr("Zoom in"),
                           standardKeys(QKeySequence::ZoomIn, {QKeySequence(Qt::CTRL | Qt::Key_Plus),
                                                               QKeySequence(Qt::CTRL | Qt::Key_Equal)}));
    actions_.zoomOut = item(objectName::zoomOut, tr("Zoom out"),
                            standardKeys(QKeySequence::ZoomOut, {QKeySequence(Qt::CTRL | Qt::Key_Minus)}));
    QAction* actualSize = item(objectName::actualSize, tr("Actual size"), {QKeySequence(Qt::CTRL | Qt::Key_0)});
    QAction* zoomToFit = item(objectName::zoomToFit, tr("Zoom to fit"), {});
    view->addSeparator();
    actions_.grid = item(objectName::pixelGrid, tr("Pixel grid"), {QKeySequence(Qt::CTRL | Qt::Key_G)});
    actions_.grid->setCheckable(true);
    // Shown on the item, which is disabled where the grid cannot show.
    actions_.grid->setToolTip(tr("The pixel grid shows from 4x zoom up"));
    view->setToolTipsVisible(true);
    actions_.strip = item(objectName::frameStrip, tr("Frame strip"), {QKeySequence(Qt::Key_F6)});
    actions_.strip->setCheckable(true);

    connect(actions_.zoomIn, &QAction::triggered, this, [this] { zoomBy(1); });
    connect(actions_.zoomOut, &QAction::triggered, this, [this] { zoomBy(-1); });
    connect(actualSize, &QAction::triggered, this, [this] { zoomBy(minZoom - zoom_); });
    connect(zoomToFit, &QAction::triggered, this, [this] { zoomBy(fittingZoom() - zoom_); });
    connect(actions_.strip, &QAction::toggled, this, [this](bool on) {
        runCommand([this, on] { setStripShown(on); });
        ProgramSettings().setValue(QLatin1String(stripKey), on);
    });
    connect(actions_.grid, &QAction::toggled, this, [this](bool on) {
        setGrid(on);
        ProgramSettings().setValue(QLatin1String(gridKey), on);
    });
}

void MainWindow::updateZoomActions()
{
    actions_.zoomIn->setEnabled(zoom_ < maxZoom);
    actions_.zoomOut->setEnabled(zoom_ > minZoom);
    // Below that the lines would cover the pixels: offered, and kept ticked, from there on.
    actions_.grid->setEnabled(zoom_ >= PictureArea::gridZoom);
}

void MainWindow::updateActions()
{
    const bool frames = !doc_.empty();
    const bool several = frames && doc_.lastFrame() > 0;
    // An animation without frames cannot be stored, so it is never offered.
    actions_.saveAs->setEnabled(frames && history_.offersSaveAs());
    actions_.addFrames->setEnabled(frames);
    actions_.exportFrame->setEnabled(frames);
    actions_.exportAnimation->setEnabled(frames);
    loopBox_->setEnabled(frames);
    for (QAction* action : {actions_.deleteFrame, actions_.exportAllFrames})
        action->setEnabled(several);
    for (QPushButton* button : {playButton_, previousButton_, nextButton_})
        button->setEnabled(several);
    actions_.duplicate->setEnabled(frames);
    for (QAction* action : {actions_.addPictures, actions_.cut, actions_.copy, actions_.paste})
        action->setEnabled(frames);
    actions_.moveLeft->setEnabled(several);
    actions_.moveRight->setEnabled(several);
}

}  // namespace tarvin
