#include "ui/main_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "coding/decoder.h"
#include "convert/convert.h"
#include "document/file_error.h"
#include "pictures/import.h"
#include "pictures/qt_picture.h"
#include "sba/sba_file.h"
#include "texts/messages.h"
#include "ui/convert_dialog.h"
#include "ui/platform.h"
#include "ui/qt_toolkit.h"
#include "ui/recently_used.h"
#include "ui/settings.h"

namespace tarvin {
namespace {

constexpr int clientWidth = 127;
constexpr int clientHeight = 230;
constexpr int pictureSide = largestPictureSide;
constexpr QPoint designedPosition{194, 200};
constexpr double windowPointSize = 8;
// Room right of the widest label.
constexpr int labelMargin = 2;

// What a drag of local files carries: one ".sba" file to open, or pictures to convert (no ".sba" among
// them); anything else is not taken.
struct Dropped {
    std::optional<QString> animation;
    std::vector<std::string> pictures;
};

Dropped droppedFiles(const QMimeData* mime)
{
    if (mime == nullptr || !mime->hasUrls())
        return {};
    const QList<QUrl> urls = mime->urls();
    Dropped dropped;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            return {};
        // The URL's own bytes, not toLocalFile(), which turns bytes that are not UTF-8 into U+FFFD.
        const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        const QString path = fromFileName(bytes.toStdString());
        if (path.endsWith(QLatin1String(".sba"), Qt::CaseInsensitive)) {
            if (urls.size() != 1)
                return {};
            dropped.animation = path;
        } else {
            dropped.pictures.push_back(bytes.toStdString());
        }
    }
    return dropped;
}

QLabel* makeLabel(QWidget* parent, const char* name, const char* text, QPoint position)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QLatin1String(name));
    label->move(position);
    label->adjustSize();
    return label;
}

QPushButton* makeButton(QWidget* parent, const char* name, const char* hint, QRect geometry)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(QString::fromUtf8(hint));
    button->setGeometry(geometry);
    return button;
}

}  // namespace

// A change already made: the first redo, which QUndoStack runs on push, is skipped.
class MainWindow::ChangeCommand : public QUndoCommand {
public:
    ChangeCommand(MainWindow& window, DocumentChange change, const QString& name)
        : QUndoCommand(name), window_(window), change_(std::move(change))
    { }

    void undo() override { replay(false); }
    void redo() override
    {
        if (done_)
            replay(true);
        done_ = true;
    }

private:
    void replay(bool forward)
    {
        window_.runCommand([&] {
            if (forward)
                redoChange(window_.doc_, change_);
            else
                undoChange(window_.doc_, change_);
            window_.changeReplayed(forward ? change_.after : change_.before,
                                   change_.before.palette != change_.after.palette);
        });
    }

    MainWindow& window_;
    DocumentChange change_;
    bool done_ = false;
};

MainWindow::MainWindow(ToolkitRunner& toolkit, const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent), toolkit_(toolkit), openDialog_(toolkit, animationFilter), saveDialog_(toolkit, saveFilter),
      animationExportDialog_(toolkit, animationExportFilter),
      playback_(
          doc_, toolkit, [this] { showFrameWithLabels(); }, [this] { return loop(); }, this)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf8(mainWindowCaption));
    makeToolWindow(*this);
    setFont(windowFont(windowPointSize));
    {
        const ProgramSettings settings;
        const int stored = settings.value(QLatin1String(zoomKey), 0).toInt();
        const QScreen* screen = this->screen();
        zoom_ = stored >= minZoom && stored <= maxZoom ? stored
                : screen != nullptr                    ? firstRunZoom(screen->availableGeometry().height())
                                                       : minZoom;
    }
    makeMenus();
    makeControls();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    layoutControls();
    fitZoomToScreen();
    placeOnScreen(*this, designedPosition);
    setAcceptDrops(true);
    runCommand([&] {
        resetDocument();
        if (arguments.size() > 1)
            openAnimation(toFileName(arguments[1]));
    });
}

MainWindow::~MainWindow()
{
    // The history goes before the members its signals reach (the file name of the title): it tells
    // nothing more.
    disconnect(&history_, nullptr, this, nullptr);
    history_.clear();
}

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
    const auto item = [this, &bind](QMenu* menu, const char* name, const char* caption,
                                    const QList<QKeySequence>& shortcuts, void (MainWindow::*handler)()) {
        QAction* action = menu->addAction(QString::fromUtf8(caption));
        action->setObjectName(QLatin1String(name));
        action->setShortcuts(shortcuts);
        action->setShortcutContext(Qt::WindowShortcut);
        // Without a status line a menu item's hint is kept but not shown.
        addAction(action);
        bind(action, handler);
        return action;
    };
    const auto menu = [this](const char* name, const char* caption) {
        QMenu* added = menuBar()->addMenu(QString::fromUtf8(caption));
        added->setObjectName(QLatin1String(name));
        added->menuAction()->setObjectName(QLatin1String(name));
        return added;
    };

    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    // Narrow items: File, Edit, View and "@" all fit the 127 pixels of the designed window.
    menuBar()->setStyleSheet(QStringLiteral("QMenuBar { spacing: 0px; } QMenuBar::item { padding: 1px 3px; }"));

    fileMenu_ = menu("open1", "File");
    fileMenu_->menuAction()->setToolTip(QStringLiteral("Opens a \".sba\" animation"));
    newCf62Action_ = item(fileMenu_, "new1", "New CF62",
                          standardKeys(QKeySequence::New, {QKeySequence(Qt::CTRL | Qt::Key_N)}), &MainWindow::newCf62);
    newCf62Action_->setToolTip(QStringLiteral("Create new animation"));
    newMc60Action_ =
        item(fileMenu_, "NewMC601", "New MC60", {QKeySequence(Qt::CTRL | Qt::Key_M)}, &MainWindow::newMc60);
    convertAction_ = item(fileMenu_, "Convertpictures1", "Convert pictures\u2026",
                          {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)}, &MainWindow::convertPicturesClick);
    openAction_ = item(fileMenu_, "Open2", "Open",
                       standardKeys(QKeySequence::Open, {QKeySequence(Qt::CTRL | Qt::Key_O)}), &MainWindow::open);
    recentMenu_ = fileMenu_->addMenu(QStringLiteral("Open recent"));
    recentMenu_->setObjectName(QStringLiteral("OpenRecent1"));
    recentMenu_->menuAction()->setObjectName(QStringLiteral("OpenRecent1"));
    connect(recentMenu_, &QMenu::aboutToShow, this, &MainWindow::fillRecentMenu);
    // Save writes the animation's own file, Save as asks for a name; Save is offered whenever Save as is.
    saveAction_ = item(fileMenu_, "SaveFile1", "Save",
                       standardKeys(QKeySequence::Save, {QKeySequence(Qt::CTRL | Qt::Key_S)}), &MainWindow::save);
    saveAsAction_ =
        item(fileMenu_, "save1", "Save as",
             standardKeys(QKeySequence::SaveAs, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}), &MainWindow::saveAs);
    saveAsAction_->setToolTip(QStringLiteral("Save current animation"));
    saveAction_->setEnabled(saveAsAction_->isEnabled());
    connect(saveAsAction_, &QAction::enabledChanged, saveAction_, &QAction::setEnabled);
    QAction* separator = fileMenu_->addSeparator();
    separator->setObjectName(QStringLiteral("N1"));
    separator->setEnabled(false);
    // Ctrl+W, which closes the one window, quits as well.
    quitAction_ =
        item(fileMenu_, "Quit1", "Quit",
             standardKeys(QKeySequence::Quit, {QKeySequence(Qt::CTRL | Qt::Key_Q), QKeySequence(Qt::CTRL | Qt::Key_W)}),
             &MainWindow::quit);

    editMenu_ = menu("Edit1", "Edit");
    addFramesAction_ =
        item(editMenu_, "AddFrame1", "Add frame after current", {QKeySequence(Qt::Key_Insert)}, &MainWindow::addFrames);
    deleteFrameAction_ =
        item(editMenu_, "Delframe1", "Del current frame",
             standardKeys(QKeySequence::Delete, {QKeySequence(Qt::Key_Delete)}), &MainWindow::deleteFrame);
    exportFrameAction_ = item(editMenu_, "Exportframe1", "Export frame", {}, &MainWindow::exportFrame);
    exportAllFramesAction_ = item(editMenu_, "Exportallframes2", "Export all frames", {}, &MainWindow::exportAllFrames);
    exportAnimationAction_ =
        item(editMenu_, "Exportanimation1", "Export animation\u2026", {}, &MainWindow::exportAnimation);
    editMenu_->addSeparator();
    duplicateAction_ = item(editMenu_, "DuplicateFrame1", "Duplicate frame", {}, &MainWindow::duplicateFrame);
    moveLeftAction_ = item(editMenu_, "MoveLeft1", "Move left", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Left)},
                           &MainWindow::moveFrameLeft);
    moveRightAction_ = item(editMenu_, "MoveRight1", "Move right", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Right)},
                            &MainWindow::moveFrameRight);

    // What a right click on a frame of the strip offers, for that frame.
    editMenu_->addSeparator();
    QAction* undo = history_.createUndoAction(this, QStringLiteral("Undo"));
    undo->setObjectName(QStringLiteral("Undo1"));
    undo->setShortcuts(standardKeys(QKeySequence::Undo, {QKeySequence(Qt::CTRL | Qt::Key_Z)}));
    QAction* redo = history_.createRedoAction(this, QStringLiteral("Redo"));
    redo->setObjectName(QStringLiteral("Redo1"));
    redo->setShortcuts(standardKeys(
        QKeySequence::Redo, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)}));
    for (QAction* action : {undo, redo}) {
        action->setShortcutContext(Qt::WindowShortcut);
        editMenu_->addAction(action);
        addAction(action);
    }

    frameMenu_ = new QMenu(this);
    frameMenu_->setObjectName(QStringLiteral("FrameMenu1"));
    frameMenu_->addActions(
        {duplicateAction_, moveLeftAction_, moveRightAction_, deleteFrameAction_, exportFrameAction_});

    makeViewMenu();

    aboutAction_ = menuBar()->addAction(QStringLiteral("@"));
    aboutAction_->setObjectName(QStringLiteral("about"));
    bind(aboutAction_, &MainWindow::showAbout);
}

void MainWindow::makeViewMenu()
{
    QMenu* view = menuBar()->addMenu(QStringLiteral("View"));
    view->setObjectName(QStringLiteral("View1"));
    view->menuAction()->setObjectName(QStringLiteral("View1"));
    const auto item = [this, view](const char* name, const char* caption, QList<QKeySequence> shortcuts) {
        QAction* action = view->addAction(QString::fromUtf8(caption));
        action->setObjectName(QLatin1String(name));
        action->setShortcuts(shortcuts);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        return action;
    };
    zoomInAction_ = item("ZoomIn1", "Zoom in",
                         standardKeys(QKeySequence::ZoomIn,
                                      {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)}));
    zoomOutAction_ =
        item("ZoomOut1", "Zoom out", standardKeys(QKeySequence::ZoomOut, {QKeySequence(Qt::CTRL | Qt::Key_Minus)}));
    QAction* actualSize = item("ActualSize1", "Actual size", {QKeySequence(Qt::CTRL | Qt::Key_0)});
    view->addSeparator();
    gridAction_ = item("PixelGrid1", "Pixel grid", {QKeySequence(Qt::CTRL | Qt::Key_G)});
    gridAction_->setCheckable(true);
    stripAction_ = item("FrameStrip1", "Frame strip", {QKeySequence(Qt::Key_F6)});
    stripAction_->setCheckable(true);

    connect(zoomInAction_, &QAction::triggered, this, [this] { zoomBy(1); });
    connect(zoomOutAction_, &QAction::triggered, this, [this] { zoomBy(-1); });
    connect(actualSize, &QAction::triggered, this, [this] { zoomBy(minZoom - zoom_); });
    connect(stripAction_, &QAction::toggled, this, [this](bool on) {
        runCommand([this, on] { setStripShown(on); });
        ProgramSettings().setValue(QLatin1String(stripKey), on);
    });
    connect(gridAction_, &QAction::toggled, this, [this](bool on) {
        setGrid(on);
        ProgramSettings().setValue(QLatin1String(gridKey), on);
    });
}

void MainWindow::makeControls()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(clientWidth, clientHeight);
    setCentralWidget(client);
    client_ = client;

    // In the designed order: later controls lie on top of earlier ones.
    QLabel* sizeCaption = makeLabel(client, "Label1", "Size:", {0, 185});
    QLabel* dimensionsCaption = makeLabel(client, "Label2", "WxH:", {0, 169});
    QLabel* frameCaption = makeLabel(client, "Label4", "Frame:", {0, 201});
    dimensionsLabel_ = makeLabel(client, "Label5", "", {45, 169});
    sizeLabel_ = makeLabel(client, "Label7", "", {45, 185});
    frameLabel_ = makeLabel(client, "Label8", "", {45, 201});

    // One pixel wider than the client area: the rightmost column of a full-size frame is cut off.
    picture_ = new PictureArea(client);
    picture_->setObjectName(QStringLiteral("Image1"));
    picture_->setGeometry(0, 0, pictureSide, pictureSide);

    QLabel* coloursCaption = makeLabel(client, "Label11", "Colors:", {0, 152});
    coloursLabel_ = makeLabel(client, "Label12", "", {45, 153});
    const int values = columnAfter(45, {sizeCaption, dimensionsCaption, frameCaption, coloursCaption});
    for (QLabel* value : {dimensionsLabel_, sizeLabel_, frameLabel_, coloursLabel_})
        value->move(values, value->y());

    stopButton_ = makeButton(client, "Button4", "stop", {24, 130, 25, 20});
    stopButton_->setIcon(stopIcon(*stopButton_));
    previousButton_ = makeButton(client, "Button2", "prev frame", {0, 130, 25, 20});
    previousButton_->setText(QStringLiteral("<"));
    previousButton_->setFont(windowFont(windowPointSize, true));
    nextButton_ = makeButton(client, "Button3", "next frame", {48, 130, 25, 20});
    nextButton_->setText(QStringLiteral(">"));
    nextButton_->setFont(windowFont(windowPointSize, true));

    loopBox_ = new QCheckBox(QStringLiteral("Loop"), client);
    loopBox_->setObjectName(QStringLiteral("CheckBox1"));
    loopBox_->setLayoutDirection(Qt::RightToLeft);  // the caption left of the box
    loopBox_->setGeometry(-1, 214, 60, 17);

    // Over the stop button, which shows while this one is hidden.
    playButton_ = makeButton(client, "Button1", "play", {24, 130, 25, 20});
    playButton_->setIcon(playIcon(*playButton_));

    // Previous, next, Loop, play, stop. Qt 6.4 does not move a widget behind the last one of the chain,
    // so the stop button goes behind the box first and play in between.
    setTabOrder(previousButton_, nextButton_);
    setTabOrder(nextButton_, loopBox_);
    setTabOrder(loopBox_, stopButton_);
    setTabOrder(loopBox_, playButton_);

    const auto bind = [this](QPushButton* button, void (MainWindow::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { runCommand([this, handler] { (this->*handler)(); }); });
    };
    bind(playButton_, &MainWindow::play);
    bind(previousButton_, &MainWindow::previousFrame);
    bind(nextButton_, &MainWindow::nextFrame);
    bind(stopButton_, &MainWindow::stop);
    connect(&playback_, &Playback::ended, playButton_, &QWidget::show);
    // Every change of state, also one made by the reader, runs the handler.
    connect(loopBox_, &QCheckBox::toggled, this, [this] { runCommand([this] { setLoop(); }); });

    for (QObject* child : client->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget != nullptr && widget != picture_)
            designedPlaces_.emplace_back(widget, widget->pos());
    }

    // Under the controls, hidden unless asked for.
    stripArea_ = new QScrollArea(client);
    stripArea_->setObjectName(QStringLiteral("FrameStripArea"));
    stripArea_->setFrameShape(QFrame::NoFrame);
    stripArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stripArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    strip_ = new FrameStrip;
    stripArea_->setWidget(strip_);
    stripArea_->hide();
    connect(strip_, &FrameStrip::frameClicked, this,
            [this](int index) { runCommand([this, index] { showFrame(index); }); });
    connect(strip_, &FrameStrip::frameMoved, this,
            [this](int from, int to) { runCommand([this, from, to] { moveFrame(from, to); }); });
    connect(strip_, &FrameStrip::frameMenuRequested, this, &MainWindow::showFrameMenu);
    picture_->setZoom(zoom_);
    connect(picture_, &PictureArea::zoomStep, this, &MainWindow::zoomBy);
    connect(&history_, &QUndoStack::cleanChanged, this, &MainWindow::updateTitle);
    fillRecentMenu();
    const ProgramSettings settings;
    gridAction_->setChecked(settings.value(QLatin1String(gridKey), false).toBool());
    setGrid(gridAction_->isChecked());
    stripAction_->setChecked(settings.value(QLatin1String(stripKey), false).toBool());
    updateZoomActions();
}

int MainWindow::neededClientWidth() const
{
    // One pixel narrower than the picture, as designed: at zoom 1 the client area is 127 wide.
    int width = pictureSide * zoom_ - 1;
    for (QLabel* label : client_->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        width = std::max(width, label->geometry().right() + 1 + labelMargin);
    return std::max(width, clientWidth);
}

void MainWindow::layoutControls()
{
    const int below = pictureSide * (zoom_ - 1);
    picture_->setGeometry(0, 0, pictureSide * zoom_, pictureSide * zoom_);
    for (const auto& [widget, designed] : designedPlaces_)
        widget->move(designed.x(), designed.y() + below);
    const int width = neededClientWidth();
    int height = clientHeight + below;
    if (!stripArea_->isHidden()) {
        const int stripHeight = strip_->height() + stripArea_->horizontalScrollBar()->sizeHint().height();
        stripArea_->setGeometry(0, height, width, stripHeight);
        height += stripHeight;
    }
    client_->setFixedSize(width, height);
    layout()->activate();
}

void MainWindow::setZoom(int zoom)
{
    zoom_ = std::clamp(zoom, minZoom, maxZoom);
    picture_->setZoom(zoom_);
    refreshStrip();
    layoutControls();
    updateZoomActions();
    // Grown, the window may reach past the screen's edge.
    placeOnScreen(*this, pos());
}

void MainWindow::fitZoomToScreen()
{
    const QScreen* screen = this->screen();
    if (screen == nullptr)
        return;
    // Room for the title bar and the frame, which the window has not got before it is shown.
    const QSize room = screen->availableGeometry().size() - QSize(8, 32);
    adjustSize();
    while (zoom_ > minZoom && (height() > room.height() || width() > room.width())) {
        setZoom(zoom_ - 1);
        adjustSize();
    }
}

void MainWindow::zoomBy(int steps)
{
    setZoom(zoom_ + steps);
    ProgramSettings().setValue(QLatin1String(zoomKey), zoom_);
}

void MainWindow::updateZoomActions()
{
    zoomInAction_->setEnabled(zoom_ < maxZoom);
    zoomOutAction_->setEnabled(zoom_ > minZoom);
}

void MainWindow::setGrid(bool on)
{
    picture_->setGrid(on);
}

void MainWindow::setStripShown(bool on)
{
    stripArea_->setVisible(on);
    refreshStrip();
    layoutControls();
}

void MainWindow::refreshStrip()
{
    if (stripArea_->isHidden())
        return;
    // At most 2 x: the strip stays a row of small pictures.
    const int scale = std::min(zoom_, 2);
    std::vector<QImage> thumbnails;
    thumbnails.reserve(doc_.frames().size());
    for (const CodedFrame& frame : doc_.frames()) {
        const QImage image = toQImage(decodeFrame(doc_, frame.data));
        thumbnails.push_back(image.scaled(image.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    }
    strip_->setFrames(std::move(thumbnails), doc_.empty() ? -1 : doc_.currentFrame());
    layoutControls();
}

void MainWindow::documentChanged()
{
    refreshStrip();
    updateActions();
    updateTitle();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    bool mayClose = false;
    runCommand([&] { mayClose = mayDropDocument(); });
    if (!mayClose) {
        event->ignore();
        return;
    }
    playback_.requestStop();
    event->accept();
    emit closed();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    const Dropped dropped = droppedFiles(event->mimeData());
    if (dropped.animation || !dropped.pictures.empty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const Dropped dropped = droppedFiles(event->mimeData());
    if (!dropped.animation && dropped.pictures.empty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    if (dropped.animation)
        runCommand([&] { openAnimation(toFileName(*dropped.animation)); });
    else
        runCommand([&] { convertPictures(dropped.pictures); });
}

void MainWindow::resetDocument()
{
    doc_.clearAnimation();
    changed_ = false;
    history_.clear();
    fileName_.clear();
    fileIdentity_.reset();
    newAnimationName_.clear();
    updateTitle();
    documentChanged();
}

bool MainWindow::hasUnsavedChanges() const
{
    return !doc_.empty() && !history_.isClean();
}

bool MainWindow::mayDropDocument()
{
    if (!hasUnsavedChanges())
        return true;
    const std::string name = fileName_.empty() ? std::string("the new animation")
                                               : shownName(std::filesystem::path(fileName_).filename().string());
    switch (toolkit_.askToSave(applicationTitle, "Save changes to " + name + "?")) {
    case SaveAnswer::Save:
        // A save that fails is reported, and nothing is dropped.
        try {
            return saveAnimationAs();
        } catch (const std::exception& error) {
            showError(toolkit_, error);
            return false;
        }
    case SaveAnswer::Discard: return true;
    case SaveAnswer::Cancel: break;
    }
    return false;
}

void MainWindow::updateTitle()
{
    QString title = QString::fromUtf8(mainWindowCaption);
    if (!fileName_.empty()) {
        const QString name = QFileInfo(fromFileName(fileName_)).fileName();
        title = name + (hasUnsavedChanges() ? QStringLiteral("*") : QString()) + QStringLiteral(" \u2014 ") + title;
    }
    setWindowTitle(title);
}

void MainWindow::rememberRecent(const std::string& fileName)
{
    ProgramSettings settings;
    QStringList recent = settings.value(QLatin1String(recentFilesKey)).toStringList();
    const QString path = QFileInfo(fromFileName(fileName)).absoluteFilePath();
    recent.removeAll(path);
    recent.prepend(path);
    while (recent.size() > maxRecentFiles)
        recent.removeLast();
    settings.setValue(QLatin1String(recentFilesKey), recent);
    fillRecentMenu();
    // The desktop's "Recent" lists it too.
    addRecentlyUsed(recentlyUsedList(), path, QStringLiteral("application/x-sba"), QDateTime::currentDateTimeUtc());
}

void MainWindow::fillRecentMenu()
{
    recentMenu_->clear();
    const QStringList recent = ProgramSettings().value(QLatin1String(recentFilesKey)).toStringList();
    for (qsizetype k = 0; k < recent.size(); ++k) {
        const QString path = recent[k];
        QAction* entry = recentMenu_->addAction(QStringLiteral("%1 %2").arg(k + 1).arg(path));
        entry->setObjectName(QStringLiteral("RecentFile%1").arg(k + 1));
        entry->setToolTip(path);
        // A file that is gone stays in the list, greyed out.
        entry->setEnabled(QFileInfo::exists(path));
        connect(entry, &QAction::triggered, this,
                [this, path] { runCommand([this, path] { openAnimation(toFileName(path)); }); });
    }
    recentMenu_->addSeparator();
    QAction* clear = recentMenu_->addAction(QStringLiteral("Clear list"));
    clear->setObjectName(QStringLiteral("ClearRecent1"));
    clear->setEnabled(!recent.isEmpty());
    connect(clear, &QAction::triggered, this, [this] {
        ProgramSettings().remove(QLatin1String(recentFilesKey));
        fillRecentMenu();
    });
}

void MainWindow::record(DocumentChange change, const QString& name)
{
    changed_ = true;
    history_.push(new ChangeCommand(*this, std::move(change), name));
}

void MainWindow::changeReplayed(const DocumentState& reached, bool paletteChanged)
{
    changed_ = true;
    if (loop() != reached.loop) {
        replaying_ = true;
        loopBox_->setChecked(reached.loop);
        replaying_ = false;
    }
    if (paletteChanged)
        setLabel(coloursLabel_, coloursLabel(doc_));
    documentChanged();
    showCurrentFrame();
    updateFrameLabels();
}

void MainWindow::showCurrentFrame()
{
    if (doc_.empty())
        return;
    tarvin::showCurrentFrame(doc_, *picture_);
    paintLabels();
    if (!stripArea_->isHidden()) {
        strip_->setCurrent(doc_.currentFrame());
        const QRect cell = strip_->cellRect(doc_.currentFrame());
        stripArea_->ensureVisible(cell.center().x(), cell.center().y(), cell.width() / 2 + 1, 0);
    }
}

void MainWindow::showFrameWithLabels()
{
    showCurrentFrame();
    updateFrameLabels();
}

void MainWindow::showFrame(int index)
{
    if (index < 0 || index >= doc_.frameCount())
        return;
    doc_.setCurrentFrame(index);
    showCurrentFrame();
    updateFrameLabels();
}

void MainWindow::setLabel(QLabel* label, const std::string& text, bool paintNow)
{
    // The palette builder repeats its text for every pixel past the palette's end: a text the label
    // shows already costs one comparison of bytes, not a conversion.
    const auto known = labelTexts_.find(label);
    if (!paintNow && known != labelTexts_.end() && known->second == text)
        return;
    const QString shown = QString::fromStdString(text);
    labelTexts_[label] = text;
    if (!paintNow && label->text() == shown)
        return;
    const QRect before = label->geometry();
    label->setText(shown);
    label->adjustSize();
    // The window widens for a label that would be cut off, and narrows again after it.
    if (neededClientWidth() != client_->width())
        layoutControls();
    // Painted now, as the picture is, so that a frame and its labels reach the screen together. The
    // parent repaints the label and whatever a shorter text uncovered.
    const QRect area = before.united(label->geometry());
    if (paintNow) {
        client_->repaint(area);
    } else {
        unpaintedLabels_ = unpaintedLabels_.united(area);
        client_->update(area);
    }
}

void MainWindow::updateFrameLabels()
{
    if (doc_.empty())
        return;
    setLabel(sizeLabel_, std::to_string(doc_.current().size) + "/" + std::to_string(doc_.totalSize()) + "b");
    setLabel(frameLabel_, std::to_string(doc_.currentFrame() + 1) + "/" + std::to_string(doc_.lastFrame() + 1));
}

void MainWindow::updateActions()
{
    const bool frames = !doc_.empty();
    const bool several = frames && doc_.lastFrame() > 0;
    // An animation without frames cannot be stored, so it is never offered.
    saveAsAction_->setEnabled(frames && changed_);
    addFramesAction_->setEnabled(frames);
    exportFrameAction_->setEnabled(frames);
    exportAnimationAction_->setEnabled(frames);
    loopBox_->setEnabled(frames);
    for (QAction* action : {deleteFrameAction_, exportAllFramesAction_})
        action->setEnabled(several);
    for (QPushButton* button : {playButton_, previousButton_, nextButton_})
        button->setEnabled(several);
    duplicateAction_->setEnabled(frames);
    moveLeftAction_->setEnabled(several);
    moveRightAction_->setEnabled(several);
}

bool MainWindow::loop() const
{
    return loopBox_->isChecked();
}

void MainWindow::dimensionsText(const std::string& text)
{
    setLabel(dimensionsLabel_, text, false);
}

void MainWindow::paintLabels()
{
    if (unpaintedLabels_.isNull())
        return;
    client_->repaint(unpaintedLabels_);
    unpaintedLabels_ = QRect();
}

void MainWindow::loopFlag(bool flag)
{
    loopBox_->setChecked(flag);
}

// Painted with the frame.
void MainWindow::coloursText(const std::string& text)
{
    setLabel(coloursLabel_, text, false);
}

void MainWindow::open()
{
    if (!mayDropDocument())
        return;
    resetDocument();
    openDialog_.filterIndex = 1;
    openDialog_.title = "Select animation to open";
    openDialog_.multiSelect = false;
    if (!openDialog_.execute())
        return;
    readAndShow(openDialog_.fileName);
}

void MainWindow::convertPicturesClick()
{
    convertPictures({});
}

void MainWindow::convertPictures(const std::vector<std::string>& fileNames)
{
    // Asked before the dialog, as the New commands ask: its OK replaces the document.
    if (!mayDropDocument())
        return;
    // Window-modal but not blocking: the window's event loop runs the dialog.
    auto* dialog = new ConvertDialog(toolkit_, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        runCommand([&] {
            if (const convert::Result* result = dialog->result())
                keepConversion(*result, dialog->firstSourceName());
        });
    });
    dialog->addSources(fileNames);
    dialog->open();
}

void MainWindow::keepConversion(const convert::Result& result, const std::string& firstSource)
{
    resetDocument();
    // Set while the document is empty: the result's loop flag is no change of its own to undo.
    loopFlag(result.loop);
    doc_ = result.document;
    // As the New commands end: the last frame current and on show.
    doc_.setCurrentFrame(doc_.lastFrame());
    dimensionsText(dimensionsLabel(doc_.frameWidth(), doc_.frameHeight()));
    coloursText(coloursLabel(doc_));
    // Named after the first picture, as a new animation is.
    openDialog_.fileName = firstSource;
    openDialog_.fileNames = {firstSource};
    newAnimationName_ = std::filesystem::path(firstSource).replace_extension(".sba").string();
    showCurrentFrame();
    updateFrameLabels();
    changed_ = true;
    documentChanged();
    // A new history starts with the new animation, which is not saved yet.
    history_.resetClean();
    updateTitle();
}

void MainWindow::openAnimation(const std::string& fileName)
{
    if (!mayDropDocument())
        return;
    resetDocument();
    // As if chosen there: the exports are named after it.
    openDialog_.fileName = fileName;
    openDialog_.fileNames = {fileName};
    readAndShow(fileName);
}

void MainWindow::readAndShow(const std::string& fileName)
{
    // The reader's change of the box runs its handler while there is no frame yet; it counts as a change
    // once the frames are there.
    const bool loopBefore = loop();
    // Taken before the read: a change made while it reads counts as a change since.
    const std::optional<FileIdentity> identity = identityOf(fileName);
    try {
        readAnimation(doc_, fileName, *this);
    } catch (...) {
        clearShownFrame();
        throw;
    }
    fileName_ = fileName;
    fileIdentity_ = identity;
    rememberRecent(fileName);
    updateTitle();
    showCurrentFrame();
    updateFrameLabels();
    changed_ = loop() != loopBefore;
    documentChanged();
}

void MainWindow::clearShownFrame()
{
    picture_->showPicture(Picture());
    setLabel(sizeLabel_, "");
    setLabel(frameLabel_, "");
}

void MainWindow::saveAs()
{
    saveAnimationAs();
}

void MainWindow::save()
{
    if (doc_.empty())
        return;
    if (fileName_.empty()) {
        saveAnimationAs();
        return;
    }
    saveTo(fileName_);
}

bool MainWindow::saveAnimationAs()
{
    if (doc_.empty())
        return false;
    saveDialog_.filterIndex = 2;
    saveDialog_.defaultExt = "sba";
    // The animation's own name, never the picture an export last wrote.
    const std::string proposal = fileName_.empty() ? newAnimationName_ : fileName_;
    if (!proposal.empty())
        saveDialog_.fileName = proposal;
    if (!saveDialog_.execute())
        return false;
    // Another file of that name is replaced only when the user says so; the animation's own is not asked
    // about unless it changed since it was read.
    const std::string target = saveDialog_.fileName;
    if (!isOwnFile(target) && identityOf(target)
        && !toolkit_.askToReplace(applicationTitle, shownName(target) + " already exists.\n\rReplace it?"))
        return false;
    return saveTo(target);
}

bool MainWindow::saveTo(const std::string& target)
{
    if (changedSinceRead(target)
        && !toolkit_.askYesNo(applicationTitle,
                              "The file has changed since it was read:\n\r" + shownName(target) + "\n\rReplace it?"))
        return false;
    writeAnimation(doc_, target, loop());
    fileName_ = target;
    fileIdentity_ = identityOf(fileName_);
    history_.setClean();
    rememberRecent(fileName_);
    updateTitle();
    return true;
}

bool MainWindow::isOwnFile(const std::string& target) const
{
    if (fileName_.empty() || !fileIdentity_)
        return false;
    // The same file by name, or by what it is while another name leads to it.
    std::error_code error;
    const bool sameName =
        target == fileName_
        || std::filesystem::weakly_canonical(target, error) == std::filesystem::weakly_canonical(fileName_, error);
    const std::optional<FileIdentity> there = identityOf(target);
    return sameName || (there && there->device == fileIdentity_->device && there->inode == fileIdentity_->inode);
}

bool MainWindow::changedSinceRead(const std::string& target) const
{
    return isOwnFile(target) && identityOf(fileName_) != fileIdentity_;
}

void MainWindow::quit()
{
    close();
}

void MainWindow::deleteFrame()
{
    if (doc_.empty())
        return;
    changed_ = true;
    if (doc_.frameCount() > 1) {
        const int current = doc_.currentFrame();
        DocumentChange change{current, framesOf(doc_, current, 1), {}, stateOf(doc_, loop()), {}};
        doc_.deleteCurrentFrame();
        change.after = stateOf(doc_, loop());
        record(std::move(change), QStringLiteral("Delete frame %1").arg(current + 1));
    }
    documentChanged();
    showCurrentFrame();
    updateFrameLabels();
}

void MainWindow::showAbout()
{
    if (aboutWindow_ == nullptr && makeAboutWindow_)
        aboutWindow_ = makeAboutWindow_();
    if (aboutWindow_ == nullptr)
        return;
    aboutWindow_->show();
    // Beside the main window, never over its labels; placed once shown, when its frame is known.
    if (const QScreen* screen = this->screen()) {
        const QPoint frame = placeClearOf(aboutWindow_->frameGeometry().size(), frameGeometry(),
                                          screen->availableGeometry(), aboutWindow_->frameGeometry().topLeft());
        // Platforms differ in whether a window's position is its frame's; it is the frame that must fit.
        aboutWindow_->move(aboutWindow_->pos() + frame - aboutWindow_->frameGeometry().topLeft());
    }
    aboutWindow_->raise();
}

void MainWindow::stepFrame(void (Animation::*step)())
{
    if (doc_.empty())
        return;
    (doc_.*step)();
    showCurrentFrame();
    updateFrameLabels();
}

void MainWindow::previousFrame()
{
    stepFrame(&Animation::previousFrame);
}

void MainWindow::nextFrame()
{
    stepFrame(&Animation::nextFrame);
}

void MainWindow::setLoop()
{
    if (doc_.empty() || replaying_)
        return;
    changed_ = true;
    DocumentChange change{0, {}, {}, stateOf(doc_, !loop()), stateOf(doc_, loop())};
    record(std::move(change), loop() ? QStringLiteral("Loop on") : QStringLiteral("Loop off"));
    updateActions();
}

void MainWindow::duplicateFrame()
{
    if (doc_.empty())
        return;
    // The frame limits of the import hold here too: an animation at its limit takes no copy.
    if (doc_.frameCount() >= frameLimit(doc_) || doc_.frameCount() >= maxFrames) {
        toolkit_.messageBox(warningCaption, frameLimitText(isFullSize(doc_)));
        return;
    }
    const int current = doc_.currentFrame();
    DocumentChange change{current + 1, {}, framesOf(doc_, current, 1), stateOf(doc_, loop()), {}};
    doc_.duplicateCurrentFrame();
    change.after = stateOf(doc_, loop());
    record(std::move(change), QStringLiteral("Duplicate frame %1").arg(current + 1));
    documentChanged();
    showCurrentFrame();
    updateFrameLabels();
}

void MainWindow::moveFrame(int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= doc_.frameCount() || to >= doc_.frameCount())
        return;
    const int first = std::min(from, to);
    const int count = std::abs(to - from) + 1;
    DocumentChange change{first, framesOf(doc_, first, count), {}, stateOf(doc_, loop()), {}};
    doc_.moveFrame(from, to);
    change.inserted = framesOf(doc_, first, count);
    change.after = stateOf(doc_, loop());
    record(std::move(change), QStringLiteral("Move frame %1").arg(from + 1));
    documentChanged();
    showCurrentFrame();
    updateFrameLabels();
}

void MainWindow::moveFrameLeft()
{
    if (!doc_.empty())
        moveFrame(doc_.currentFrame(), doc_.currentFrame() - 1);
}

void MainWindow::moveFrameRight()
{
    if (!doc_.empty())
        moveFrame(doc_.currentFrame(), doc_.currentFrame() + 1);
}

void MainWindow::showFrameMenu(int index, QPoint globalPosition)
{
    runCommand([&] {
        showFrame(index);
        frameMenu_->popup(globalPosition);
    });
}

void MainWindow::play()
{
    playButton_->hide();
    playback_.start();
}

void MainWindow::stop()
{
    playback_.requestStop();
    playButton_->show();
}

}  // namespace tarvin
