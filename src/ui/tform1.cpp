/*
 * Builds the main window and turns menu, button, checkbox and drag input into work on one
 * document, doc. A handler runs inside runCommand, changes doc or has a file read into it, then
 * decodes the current frame into the picture, refreshes the labels and adjusts which commands are
 * enabled. Opening a file starts with a reset: the frame commands go off before reading and come
 * back only if there are frames. Playback is a loop inside the play handler that lets other
 * handlers run between frames, and doc.stopRequested is how they end it.
 */
#include "ui/tform1.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <optional>

#include "coding/decoder.h"
#include "sba/sba_file.h"
#include "ui/platform.h"
#include "ui/qt_toolkit.h"

namespace tarvin {
namespace {

constexpr int clientWidth = 127;
constexpr int clientHeight = 230;
constexpr int pictureSide = 128;
constexpr QPoint designedPosition{194, 200};
constexpr double windowPointSize = 8;

// The one local ".sba" file of a drag, if that is all it carries.
std::optional<QString> droppedAnimation(const QMimeData* mime)
{
    if (mime == nullptr || !mime->hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = mime->urls();
    // Several files at once are refused rather than the first one taken. Case is ignored below, so
    // "walk.SBA" passes while "walk.sba.bak" does not.
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return std::nullopt;
    const QString path = urls.front().toLocalFile();
    if (!path.endsWith(QLatin1String(".sba"), Qt::CaseInsensitive))
        return std::nullopt;
    return path;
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

// Both dialogs keep a pointer to the runner and the window a reference, so the runner must outlive
// the window.
TForm1::TForm1(ToolkitRunner& runner, const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent), toolkit(runner), OpenDialog1(runner, animationFilter), SaveDialog1(runner, saveFilter)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf8(mainWindowCaption));
    makeToolWindow(*this);
    setFont(windowFont(windowPointSize));
    makeMenus();
    makeControls();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    placeOnScreen(*this, designedPosition);
    setAcceptDrops(true);
    // Comes after makeMenus and makeControls because it disables actions and controls through
    // pointers those two set. The guard turns an exception from reading the start file into an
    // error box instead of letting it leave the constructor.
    runCommand([&] { FormCreate(arguments); });
}

TForm1::~TForm1() = default;

void TForm1::makeMenus()
{
    const auto bind = [this](QAction* action, void (TForm1::*handler)()) {
        connect(action, &QAction::triggered, this,
                [this, handler] { runCommand([this, handler] { (this->*handler)(); }); });
    };
    const auto item = [this, &bind](QMenu* menu, const char* name, const char* caption, QKeySequence shortcut,
                                    void (TForm1::*handler)()) {
        QAction* action = menu->addAction(QString::fromUtf8(caption));
        action->setObjectName(QLatin1String(name));
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        // Without a status line a menu item's hint is kept but not shown.
        addAction(action);
        bind(action, handler);
        return action;
    };

    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

    open1 = MainMenu1->addMenu(QStringLiteral("File"));
    open1->setObjectName(QStringLiteral("open1"));
    open1->menuAction()->setObjectName(QStringLiteral("open1"));
    open1->menuAction()->setToolTip(QStringLiteral("Opens a \".sba\" animation"));
    new1 = item(open1, "new1", "New CF62", QKeySequence(Qt::CTRL | Qt::Key_N), &TForm1::new1Click);
    new1->setToolTip(QStringLiteral("Create new animation"));
    NewMC601 = item(open1, "NewMC601", "New MC60", QKeySequence(Qt::CTRL | Qt::Key_M), &TForm1::NewMC601Click);
    Open2 = item(open1, "Open2", "Open", QKeySequence(Qt::CTRL | Qt::Key_O), &TForm1::Open2Click);
    save1 = item(open1, "save1", "Save as", QKeySequence(Qt::CTRL | Qt::Key_S), &TForm1::save1Click);
    save1->setToolTip(QStringLiteral("Save current animation"));
    N1 = open1->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    N1->setEnabled(false);
    Quit1 = item(open1, "Quit1", "Quit", QKeySequence(Qt::CTRL | Qt::Key_W), &TForm1::Quit1Click);

    Edit1 = MainMenu1->addMenu(QStringLiteral("Edit"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->menuAction()->setObjectName(QStringLiteral("Edit1"));
    AddFrame1 =
        item(Edit1, "AddFrame1", "Add frame after current", QKeySequence(Qt::Key_Insert), &TForm1::AddFrame1Click);
    Delframe1 = item(Edit1, "Delframe1", "Del current frame", QKeySequence(Qt::Key_Delete), &TForm1::Delframe1Click);
    Exportframe1 = item(Edit1, "Exportframe1", "Export frame", {}, &TForm1::Exportframe1Click);
    Exportallframes2 = item(Edit1, "Exportallframes2", "Export all frames", {}, &TForm1::Exportallframes2Click);

    about = MainMenu1->addAction(QStringLiteral("@"));
    about->setObjectName(QStringLiteral("about"));
    bind(about, &TForm1::aboutClick);
}

void TForm1::makeControls()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(clientWidth, clientHeight);
    setCentralWidget(client);

    // In the designed order: later controls lie on top of earlier ones.
    Label1 = makeLabel(client, "Label1", "Size:", {0, 185});
    Label2 = makeLabel(client, "Label2", "WxH:", {0, 169});
    Label4 = makeLabel(client, "Label4", "Frame:", {0, 201});
    Label5 = makeLabel(client, "Label5", "", {45, 169});
    Label7 = makeLabel(client, "Label7", "", {45, 185});
    Label8 = makeLabel(client, "Label8", "", {45, 201});

    // One pixel wider than the client area: the rightmost column of a full-size frame is cut off.
    Image1 = new PictureArea(client);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, pictureSide, pictureSide);

    Label11 = makeLabel(client, "Label11", "Colors:", {0, 152});
    Label12 = makeLabel(client, "Label12", "", {45, 153});
    const int values = columnAfter(45, {Label1, Label2, Label4, Label11});
    for (QLabel* value : {Label5, Label7, Label8, Label12})
        value->move(values, value->y());

    Button4 = makeButton(client, "Button4", "stop", {24, 130, 25, 20});
    Button4->setIcon(stopIcon(*Button4));
    Button2 = makeButton(client, "Button2", "prev frame", {0, 130, 25, 20});
    Button2->setText(QStringLiteral("<"));
    Button2->setFont(windowFont(windowPointSize, true));
    Button3 = makeButton(client, "Button3", "next frame", {48, 130, 25, 20});
    Button3->setText(QStringLiteral(">"));
    Button3->setFont(windowFont(windowPointSize, true));

    CheckBox1 = new QCheckBox(QStringLiteral("Loop"), client);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setLayoutDirection(Qt::RightToLeft);  // the caption left of the box
    CheckBox1->setGeometry(-1, 214, 60, 17);

    // Over the stop button, which shows while this one is hidden.
    Button1 = makeButton(client, "Button1", "play", {24, 130, 25, 20});
    Button1->setIcon(playIcon(*Button1));

    // Previous, next, Loop, play, stop. Qt 6.4 does not move a widget behind the last one of the chain,
    // so the stop button goes behind the box first and play in between.
    setTabOrder(Button2, Button3);
    setTabOrder(Button3, CheckBox1);
    setTabOrder(CheckBox1, Button4);
    setTabOrder(CheckBox1, Button1);

    const auto bind = [this](QPushButton* button, void (TForm1::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { runCommand([this, handler] { (this->*handler)(); }); });
    };
    bind(Button1, &TForm1::Button1Click);
    bind(Button2, &TForm1::Button2Click);
    bind(Button3, &TForm1::Button3Click);
    bind(Button4, &TForm1::Button4Click);
    // Every change of state, also one made by the reader, runs the handler.
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { runCommand([this] { CheckBox1Click(); }); });
}

// The program itself is arguments[0], so the file is taken from index 1 and later ones are
// ignored. Clearing and disabling run even without a file, which starts the window with no frame
// command on offer.
void TForm1::FormCreate(const QStringList& arguments)
{
    doc.clearAnimation();
    disableFrameCommands();
    if (arguments.size() > 1)
        openAnimation(toFileName(arguments[1]));
}

void TForm1::FormClose()
{
    // Playback may be running further down the call stack, as it handles events from inside its
    // own loop. The flag makes that loop finish after at most one more frame.
    doc.stopRequested = true;
}

void TForm1::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
    emit closed();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    if (droppedAnimation(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TForm1::dropEvent(QDropEvent* event)
{
    const std::optional<QString> name = droppedAnimation(event->mimeData());
    if (!name) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    runCommand([&] { openAnimation(toFileName(*name)); });
}

void TForm1::showCurrentFrame()
{
    if (doc.empty())
        return;
    // The tarvin:: is required: inside the class the member of the same name hides the free
    // function.
    tarvin::showCurrentFrame(doc, *Image1);
}

void TForm1::setLabel(QLabel* label, const std::string& text)
{
    // Taken before the text changes. If a label shrinks from 60 to 20 pixels wide, the united
    // rectangle is still 60 wide, so the leftover of the old text is painted over.
    const QRect before = label->geometry();
    label->setText(QString::fromStdString(text));
    label->adjustSize();
    // Painted now, as the picture is: playback sleeps right after without handling events. The parent
    // repaints the label and whatever a shorter text uncovered.
    if (QWidget* parent = label->parentWidget())
        parent->repaint(before.united(label->geometry()));
}

void TForm1::updateFrameLabels()
{
    if (doc.empty())
        return;
    setLabel(Label7, std::to_string(doc.current().size) + "/" + std::to_string(doc.totalSize) + "b");
    // Frames are counted from 0 inside and from 1 on screen: currentFrame 2 with lastFrame 6 reads
    // "3/7".
    setLabel(Label8, std::to_string(doc.currentFrame + 1) + "/" + std::to_string(doc.lastFrame + 1));
}

void TForm1::disableFrameCommands()
{
    // The casts give the list one element type, without which it would not compile. Button4 is
    // left out, so a playback in progress can still be stopped.
    for (QWidget* control : {static_cast<QWidget*>(Button1), static_cast<QWidget*>(Button2),
                             static_cast<QWidget*>(Button3), static_cast<QWidget*>(CheckBox1)})
        control->setEnabled(false);
    for (QAction* action : {save1, AddFrame1, Delframe1, Exportframe1, Exportallframes2})
        action->setEnabled(false);
}

// Switches commands on but never off, so after a reset disableFrameCommands has to run first. The
// save1 action is not touched here; that is left to enableSaveAs.
void TForm1::enableFrameCommands()
{
    if (doc.empty())
        return;
    AddFrame1->setEnabled(true);
    Exportframe1->setEnabled(true);
    CheckBox1->setEnabled(true);
    // lastFrame is an index, so above 0 means at least two frames. With a single frame there is
    // nothing to step through or play, and deleting it is not offered.
    if (doc.lastFrame > 0) {
        Delframe1->setEnabled(true);
        Exportallframes2->setEnabled(true);
        Button1->setEnabled(true);
        Button2->setEnabled(true);
        Button3->setEnabled(true);
    }
}

// An animation without frames cannot be stored, so it is never offered.
void TForm1::enableSaveAs()
{
    if (!doc.empty())
        save1->setEnabled(true);
}

bool TForm1::loop() const
{
    return CheckBox1->isChecked();
}

void TForm1::dimensionsText(const std::string& text)
{
    setLabel(Label5, text);
}

void TForm1::loopFlag(bool flag)
{
    // Qt emits toggled only when the state really changes, so a flag equal to the box's present
    // state does not run CheckBox1Click.
    CheckBox1->setChecked(flag);
}

void TForm1::coloursText(const std::string& text)
{
    setLabel(Label12, text);
}

void TForm1::openAnimation()
{
    // The reset precedes the dialog, so a cancel leaves an empty document and the frame commands
    // disabled.
    doc.clearAnimation();
    disableFrameCommands();
    // The picture commands share this dialog and leave their own filter and title in it, so the
    // settings are made afresh each time. Index 1 is the "*.sba" pair of animationFilter.
    OpenDialog1.filterIndex = 1;
    OpenDialog1.title = "Select animation to open";
    OpenDialog1.multiSelect = false;
    if (!OpenDialog1.execute())
        return;
    readAndShow(OpenDialog1.fileName);
}

void TForm1::openAnimation(const std::string& fileName)
{
    doc.clearAnimation();
    disableFrameCommands();
    // As if chosen there: the exports are named after it.
    OpenDialog1.fileName = fileName;
    OpenDialog1.fileNames = {fileName};
    readAndShow(fileName);
}

void TForm1::readAndShow(const std::string& fileName)
{
    // The reader's change of the box runs its handler while there is no frame yet; Save as follows here.
    const bool loopBefore = loop();
    // This window is passed as the listener, so labels and the box can change during the read. An
    // exception here skips everything below, and the commands stay disabled as the callers left
    // them.
    readAnimation(doc, fileName, *this);
    showCurrentFrame();
    updateFrameLabels();
    enableFrameCommands();
    if (loop() != loopBefore)
        enableSaveAs();
}

void TForm1::Open2Click()
{
    openAnimation();
}

void TForm1::save1Click()
{
    if (doc.empty())
        return;
    // saveFilter lists bitmaps first, so here the ".sba" pair is number 2, unlike in
    // animationFilter. With the default extension a typed "walk" becomes "walk.sba".
    SaveDialog1.filterIndex = 2;
    SaveDialog1.defaultExt = "sba";
    if (!SaveDialog1.execute())
        return;
    writeAnimation(doc, SaveDialog1.fileName, loop());
}

void TForm1::Quit1Click()
{
    // Ends in closeEvent, so quitting from the menu also stops playback and emits closed().
    close();
}

void TForm1::Delframe1Click()
{
    if (doc.empty())
        return;
    doc.deleteCurrentFrame();
    enableSaveAs();
    // Mirrors the two-or-more part of enableFrameCommands, which cannot switch anything off:
    // deleting one of two frames takes lastFrame from 1 to 0.
    if (doc.lastFrame == 0) {
        Delframe1->setEnabled(false);
        Exportallframes2->setEnabled(false);
        Button2->setEnabled(false);
        Button3->setEnabled(false);
        Button1->setEnabled(false);
    }
    showCurrentFrame();
    updateFrameLabels();
}

void TForm1::aboutClick()
{
    if (Form2 == nullptr)
        return;
    Form2->show();
    Form2->raise();
}

// Taking the step as a member pointer lets both buttons share the empty check and the redraw;
// Animation decides what happens at either end.
void TForm1::stepFrame(void (Animation::*step)())
{
    if (doc.empty())
        return;
    (doc.*step)();
    showCurrentFrame();
    updateFrameLabels();
}

void TForm1::Button2Click()
{
    stepFrame(&Animation::previousFrame);
}

void TForm1::Button3Click()
{
    stepFrame(&Animation::nextFrame);
}

void TForm1::CheckBox1Click()
{
    enableSaveAs();
}

// Playback runs here, handling pending events once a cycle, so every other command can run between
// two frames; the document is read afresh each cycle.
void TForm1::Button1Click()
{
    // The flag is still set from the end of the previous playback, and would end this one after a
    // single frame.
    doc.stopRequested = false;
    Button1->hide();
    doc.currentFrame = 0;
    std::uint8_t frameOnShow = 0;
    bool lastCycle = false;
    do {
        toolkit.processEvents();
        // A command run just now may have left no frame: nothing is left to show.
        if (doc.empty())
            break;
        showCurrentFrame();
        frameOnShow = doc.currentFrame;
        updateFrameLabels();
        // With lastFrame 2 and no loop, frames 0, 1 and 2 are shown; in the third cycle
        // currentFrame stays 2 and lastCycle ends the loop after its pause. The box is asked at
        // the last frame, so ticking it during playback still counts.
        if (doc.currentFrame < doc.lastFrame)
            ++doc.currentFrame;
        else if (loop())
            doc.currentFrame = 0;
        else
            lastCycle = true;
        toolkit.sleep(pause);
        // A stop clicked during the sleep is handled by processEvents in the next cycle, which
        // still shows its frame. If that is frame 3 of a longer animation, currentFrame is already
        // 4 and is set back to 3, so export and delete act on what is visible.
        if (lastCycle || doc.stopRequested)
            doc.currentFrame = frameOnShow;
    } while (!lastCycle && !doc.stopRequested);
    // The flag stays set between playbacks. The break for an empty document also arrives here, so
    // the play button returns.
    doc.stopRequested = true;
    Button1->show();
}

void TForm1::Button4Click()
{
    doc.stopRequested = true;
    Button1->show();
}

}  // namespace tarvin
