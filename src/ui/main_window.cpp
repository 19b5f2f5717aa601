#include "ui/main_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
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
#include "ui/object_names.h"
#include "ui/platform.h"
#include "ui/qt_toolkit.h"
#include "ui/read_ahead.h"
#include "ui/recent_files.h"
#include "ui/settings.h"
#include "ui/translations.h"

namespace tarvin {
namespace {

constexpr QPoint designedPosition{194, 200};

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
    : MainWindow(toolkit, arguments, nullptr, parent)
{ }

MainWindow::MainWindow(ToolkitRunner& toolkit, const QStringList& arguments, ReadAhead* readAhead, QWidget* parent)
    : QMainWindow(parent), toolkit_(toolkit), openDialog_(toolkit, tr(animationFilter).toStdString()),
      saveDialog_(toolkit, tr(saveFilter).toStdString()),
      animationExportDialog_(toolkit, tr(animationExportFilter).toStdString()),
      playback_(
          doc_, toolkit, [this] { showFrameWithLabels(); }, [this] { return loop(); }, this)
{
    setObjectName(QLatin1String(objectName::mainWindow));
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
    makeDrawingTools();
    makeKeys();
    layoutControls();
    fitZoomToScreen();
    fitWindowToContent();
    keepOnScreen(*this, designedPosition);
    // A tool bar shown or hidden changes the room the client area needs.
    for (QToolBar* bar : findChildren<QToolBar*>())
        connect(bar, &QToolBar::visibilityChanged, this, [this] { fitWindowToContent(); });
    setAcceptDrops(true);
    readAhead_ = readAhead;
    runCommand([&] {
        resetDocument();
        if (arguments.size() > 1)
            openAnimation(toFileName(arguments[1]));
    });
    readAhead_ = nullptr;
}

MainWindow::~MainWindow()
{
    // The history goes before the members its signals reach (the file name of the title): it tells
    // nothing more.
    disconnect(&history_.stack(), nullptr, this, nullptr);
    history_.clear();
}

void MainWindow::refresh()
{
    refreshStrip();
    updateActions();
    updateTitle();
    showFrameWithLabels();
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
    history_.clear();
    fileName_.clear();
    fileIdentity_.reset();
    newAnimationName_.clear();
    refresh();
}

bool MainWindow::hasUnsavedChanges() const
{
    return !doc_.empty() && history_.hasUnsavedChanges();
}

bool MainWindow::mayDropDocument()
{
    if (!hasUnsavedChanges())
        return true;
    const std::string name = fileName_.empty() ? tr("the new animation").toStdString()
                                               : shownName(std::filesystem::path(fileName_).filename().string());
    switch (toolkit_.askToSave(applicationTitle, fill(tr("Save changes to %1?").toStdString(), {name}))) {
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
    const QString caption = QString::fromUtf8(mainWindowCaption);
    if (fileName_.empty() && doc_.empty()) {
        setWindowModified(false);
        setWindowTitle(caption);
        return;
    }
    QString name = fileName_.empty() ? tr("Untitled") : QFileInfo(fromFileName(fileName_)).fileName();
    // The star goes first, where a narrow title bar never cuts; a "[*]" of the name's own stays text.
    name.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
    setWindowTitle(QStringLiteral("[*]") + name + QStringLiteral(" \u2014 ") + caption);
    setWindowModified(hasUnsavedChanges());
}

void MainWindow::record(DocumentChange change, const QString& name)
{
    history_.record(std::make_unique<ChangeCommand>(*this, std::move(change), name));
}

void MainWindow::changeReplayed(const DocumentState& reached, bool paletteChanged)
{
    history_.changed();
    if (loop() != reached.loop) {
        replaying_ = true;
        loopBox_->setChecked(reached.loop);
        replaying_ = false;
    }
    if (paletteChanged)
        setLabel(coloursLabel_, coloursLabel(doc_));
    refresh();
}

bool MainWindow::loop() const
{
    return loopBox_->isChecked();
}

void MainWindow::dimensionsText(const std::string& text)
{
    setLabel(dimensionsLabel_, text, false);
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
    openDialog_.title = tr("Select animation to open").toStdString();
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
    // A new history starts with the new animation, which is not saved yet.
    history_.startUnsaved();
    refresh();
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
    std::optional<FileIdentity> identity;
    try {
        if (readAhead_ != nullptr && !readAhead_->taken() && readAhead_->fileName() == fileName) {
            readAhead_->take(doc_, *this, identity);
        } else {
            // Taken before the read: a change made while it reads counts as a change since.
            identity = identityOf(fileName);
            readAnimation(doc_, fileName, *this);
        }
    } catch (...) {
        clearShownFrame();
        throw;
    }
    fileName_ = fileName;
    fileIdentity_ = identity;
    if (loop() != loopBefore)
        history_.changed();
    refresh();
    // The lists are written to disk (and synced) once the frame is on screen.
    if (isVisible())
        recentFiles_->remember(fileName);
    else
        rememberOnceShown(fileName);
}

void MainWindow::rememberOnceShown(const std::string& fileName)
{
    recentFiles_->hold(fileName);
    // Right after the first paint of the picture; or with whatever comes first that reads or writes the lists.
    class FirstPaint : public QObject {
    public:
        explicit FirstPaint(RecentFiles& recent, QObject* parent) : QObject(parent), recent_(recent) { }
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint) {
                watched->removeEventFilter(this);
                QTimer::singleShot(0, &recent_, &RecentFiles::writeHeld);
                deleteLater();
            }
            return QObject::eventFilter(watched, event);
        }

    private:
        RecentFiles& recent_;
    };
    picture_->installEventFilter(new FirstPaint(*recentFiles_, this));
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
        && !toolkit_.askToReplace(applicationTitle,
                                  fill(tr("%1 already exists.\n\rReplace it?").toStdString(), {shownName(target)})))
        return false;
    return saveTo(target);
}

bool MainWindow::saveTo(const std::string& target)
{
    if (changedSinceRead(target)
        && !toolkit_.askYesNo(applicationTitle,
                              fill(tr("The file has changed since it was read:\n\r%1\n\rReplace it?").toStdString(),
                                   {shownName(target)})))
        return false;
    writeAnimation(doc_, target, loop());
    fileName_ = target;
    fileIdentity_ = identityOf(fileName_);
    history_.saved();
    recentFiles_->remember(fileName_);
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
    history_.changed();
    if (doc_.frameCount() > 1) {
        const int current = doc_.currentFrame();
        DocumentChange change{current, framesOf(doc_, current, 1), {}, stateOf(doc_, loop()), {}};
        doc_.deleteCurrentFrame();
        change.after = stateOf(doc_, loop());
        record(std::move(change), tr("Delete frame %1").arg(current + 1));
    }
    refresh();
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
    showFrameWithLabels();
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
    DocumentChange change{0, {}, {}, stateOf(doc_, !loop()), stateOf(doc_, loop())};
    record(std::move(change), loop() ? tr("Loop on") : tr("Loop off"));
    updateActions();
}

void MainWindow::duplicateFrame()
{
    if (doc_.empty())
        return;
    if (const std::vector<int> frames = selectedFrames(); frames.size() > 1) {
        duplicateFrames(frames);
        return;
    }
    // The frame limits of the import hold here too: an animation at its limit takes no copy.
    if (doc_.frameCount() >= frameLimit(doc_) || doc_.frameCount() >= maxFrames) {
        toolkit_.messageBox(windowText("Messages", warningCaption),
                            windowText("Messages", frameLimitText(isFullSize(doc_))));
        return;
    }
    const int current = doc_.currentFrame();
    DocumentChange change{current + 1, {}, framesOf(doc_, current, 1), stateOf(doc_, loop()), {}};
    doc_.duplicateCurrentFrame();
    change.after = stateOf(doc_, loop());
    record(std::move(change), tr("Duplicate frame %1").arg(current + 1));
    refresh();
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
    record(std::move(change), tr("Move frame %1").arg(from + 1));
    refresh();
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
        actions_.frameMenu->popup(globalPosition);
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
