#pragma once

#include <QMainWindow>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "coding/picture.h"
#include "document/animation.h"
#include "document/phone_model.h"
#include "files/file_lock.h"
#include "ui/document_change.h"
#include "ui/drawing_tools.h"
#include "ui/edit_history.h"
#include "ui/frame_strip.h"
#include "ui/picture_area.h"
#include "ui/playback.h"
#include "ui/toolkit.h"

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;

namespace tarvin {
class ReadAhead;
class RecentFiles;
}  // namespace tarvin

namespace tarvin {

namespace convert {
struct Result;
}

inline constexpr const char* mainWindowCaption = "Tarvin v1.13 by Ostrel.";
// The dialogs' filters, translated where the window makes its dialogs: "Description|pattern|...".
//: File dialog filters: translate the descriptions only, keep each "|", pattern and parenthesis
inline constexpr const char* animationFilter =
    QT_TRANSLATE_NOOP("tarvin::MainWindow", "Animations (*.sba)|*.sba|Images (*.bmp)|*.bmp");
//: File dialog filters: translate the descriptions only, keep each "|", pattern and parenthesis
inline constexpr const char* saveFilter =
    QT_TRANSLATE_NOOP("tarvin::MainWindow", "Bitmap (*.bmp)|*.bmp|Animations (*.sba)|*.sba");
// "Export animation…": the formats in the order of ShareFormat's filters (share_commands.cpp).
//: File dialog filters: translate the descriptions only, keep each "|", pattern and parenthesis
inline constexpr const char* animationExportFilter =
    QT_TRANSLATE_NOOP("tarvin::MainWindow", "Animated GIF (*.gif)|*.gif|Animated WebP (*.webp)|*.webp|"
                                            "Sprite sheet PNG (*.png)|*.png|PNG frames (*.png)|*.png");

// The main window: the document, its picture and labels, the menus and the playback buttons. Each
// control, action and the window itself carries its designed name as its objectName ("Label8", "save1",
// "Form1"); that is how tests and automation find them.
class MainWindow : public QMainWindow, private DocumentListener, private DrawingHost {
    Q_OBJECT
public:
    // arguments as QCoreApplication::arguments(): the program first, then the animation to open, if any.
    MainWindow(ToolkitRunner& toolkit, const QStringList& arguments, QWidget* parent = nullptr);
    // The same, taking the read of the animation named in arguments from readAhead when it is of that
    // file.
    MainWindow(ToolkitRunner& toolkit, const QStringList& arguments, ReadAhead* readAhead, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The about window that "@" shows; not owned.
    void setAboutWindow(QWidget* window) { aboutWindow_ = window; }
    // Or what makes it when "@" first asks for it: a window nobody opens costs no start-up time or memory.
    void setAboutWindowMaker(std::function<QWidget*()> make) { makeAboutWindow_ = std::move(make); }
    QWidget* aboutWindow() const { return aboutWindow_; }

    // Resets, then reads the animation and shows its first frame, as a dropped file is opened.
    void openAnimation(const std::string& fileName);
    // Opens the convert dialog on these pictures (none: an empty list), as a drop of pictures does.
    void convertPictures(const std::vector<std::string>& fileNames);
    // Makes frame index current and shows it with its labels, as stepping does.
    void showFrame(int index);

    const Animation& document() const { return doc_; }
    // The picture on show (null before the first one).
    const Picture& pictureOnShow() const { return picture_->picture(); }
    // What the next "Open" and "Save as" dialogs start from: the names last chosen (exports are named
    // after the open dialog's), the filter, the selection mode.
    const FileDialog& openDialog() const { return openDialog_; }
    const FileDialog& saveDialog() const { return saveDialog_; }
    // Each phone pixel as zoom x zoom screen pixels, minZoom to maxZoom; the window grows with it.
    static constexpr int minZoom = 1;
    static constexpr int maxZoom = 8;
    int zoom() const { return zoom_; }
    // For this run only, as `tarvin --zoom N` sets it; the View menu's zoom is remembered as well.
    void setZoom(int zoom);

    // How long each frame of playback stays on show.
    std::chrono::milliseconds playbackPause() const { return playback_.pause(); }
    void setPlaybackPause(std::chrono::milliseconds pause) { playback_.setPause(pause); }
    const Playback& playback() const { return playback_; }

    // How long an export runs on its worker before its progress dialog shows.
    void setProgressDelay(std::chrono::milliseconds delay) { progressDelay_ = delay; }

signals:
    // The window has closed: the application ends.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    class PictureImport;
    class PictureExport;
    class ChangeCommand;

    // Keeps a change that has been made, for undo and redo, under its name ("Delete frame 3").
    void record(DocumentChange change, const QString& name);
    // Shows the document as a replayed change left it.
    void changeReplayed(const DocumentState& reached, bool paletteChanged);

    // main_window_menus.cpp: the menu bar, the frame menu and the enabling.
    void makeMenus();
    void makeViewMenu();
    // Enables each command as the document allows: frames for every frame command, two or more for
    // playback, stepping, deleting and exporting all, a change since it was opened or made for "Save as".
    void updateActions();
    void updateZoomActions();
    // main_window_keys.cpp: the menus' mnemonics, F10 and the keys of playback and stepping.
    void makeKeys();

    // main_window_layout.cpp: the controls, their places at the zoom, the strip, the picture and labels.
    void makeControls();
    // Places the picture area and the controls below it for the zoom, and sizes the window to fit them
    // and every label's text.
    void layoutControls();
    int neededClientWidth() const;
    // The widest label's right edge with its margin, at least the designed width.
    int labelsWidth() const;
    // The strip's height with its scroll bar at that width; 0 while it is hidden.
    int stripHeight(int width) const;
    // The controls at their places for the client area's size: the picture takes the room left.
    void placeControls();
    // The window at its natural size for the zoom, as far as the screen allows.
    void fitWindowToContent();
    // What the window's frame adds to its size.
    QSize frameExtent() const;
    // The largest zoom at which the frame on show fits the window the screen has room for.
    int fittingZoom() const;
    // The picture is never squeezed below its size at the zoom: the area scrolls instead.
    void fitPictureMinimum();
    void zoomBy(int steps);
    // Lowers the zoom for this run, never the one remembered, until the window fits its screen: a zoom
    // chosen on a larger screen, or at another scale, would put controls beyond the screen's edge.
    void fitZoomToScreen();
    void setGrid(bool on);
    void setStripShown(bool on);
    // The thumbnails afresh from the document; nothing while the strip is hidden.
    void refreshStrip();
    void scrollStripToCurrent();
    // Decodes the current frame into the picture area; nothing when the document holds no frame.
    void showCurrentFrame();
    void updateFrameLabels();
    // The current frame and the labels that describe it.
    void showFrameWithLabels();
    // Sets a value label and fits it, and the window, to its text. Painted at once, or (paintNow false)
    // with the next frame shown, and then only when the text changed.
    void setLabel(QLabel* label, const std::string& text, bool paintNow = true);
    void paintLabels();
    // No picture and no Size/Frame values: what a failed open leaves.
    void clearShownFrame();

    // After every change of the document: the strip, the enabling and the title follow, and the current
    // frame is shown with its labels.
    void refresh();

    // Runs a handler's body through the error guard.
    template <typename Body> void runCommand(Body&& body) noexcept
    {
        tarvin::runCommand(toolkit_, std::forward<Body>(body));
    }

    // Empties the document: a new history of changes starts.
    void resetDocument();
    // The state of the "Loop" box.
    bool loop() const;
    void readAndShow(const std::string& fileName);
    // The file goes to the recent lists once the window has painted its picture.
    void rememberOnceShown(const std::string& fileName);

    // Unsaved changes: made since the animation was opened or last saved, or a new animation not saved yet.
    bool hasUnsavedChanges() const;
    // True when the document may go: nothing unsaved, or the user saved it or let it go.
    bool mayDropDocument();
    // "Save as" with the animation's own name proposed; true once written. Throws FileError.
    bool saveAnimationAs();
    // Writes the animation to target, asking first when target is its file and that changed since it was
    // read; true once written. Throws FileError.
    bool saveTo(const std::string& target);
    // Whether target is the file the animation came from or was last saved to, by name or by what it is.
    bool isOwnFile(const std::string& target) const;
    // Whether target is the file the animation came from and that file has changed since it was read.
    bool changedSinceRead(const std::string& target) const;
    // "bounce.sba* — Tarvin v1.13 by Ostrel.": the file's name, a star while unsaved; the caption alone
    // without a file.
    void updateTitle();

    // The handlers; each is run through the guard by whatever calls it.
    void newCf62();
    void newMc60();
    void convertPicturesClick();
    void open();
    void save();
    void saveAs();
    void quit();
    void addFrames();
    void deleteFrame();
    void exportFrame();
    void exportAllFrames();
    void exportAnimation();  // share_commands.cpp
    void showAbout();
    void play();
    void stop();
    void previousFrame();
    void nextFrame();
    void setLoop();
    void duplicateFrame();
    void moveFrameLeft();
    void moveFrameRight();
    void moveFrame(int from, int to);
    // frame_commands.cpp. The frames the frame commands act on: the strip's selection, or the current frame alone.
    std::vector<int> selectedFrames() const;
    // Takes frames out and puts them back together, in order, at gap (0 before the first frame).
    void moveFrames(const std::vector<int>& frames, int gap);
    // Copies of frames after the last of them, made the selection.
    void duplicateFrames(const std::vector<int>& frames);
    // The selection on the clipboard, as frames and its first one as a picture.
    void copyFrames();
    void cutFrames();
    // After the current frame: frames of another window or run, as they are when they fit this
    // animation's size, coding and colour table, else brought onto them; or a picture.
    void pasteFrames();
    // add_pictures.cpp: any picture the readers read, each frame of an animated one, fitted and reduced
    // onto the animation.
    void addPictures();
    // Puts frames after the current one as one change, with the palette they need, as many as the frame
    // limits let in (the rest told); they become the selection. The change is named one, or many with
    // the count as %1.
    void insertFrames(std::vector<CodedFrame> frames, std::vector<Colour> palette, const QString& one,
                      const QString& many);
    void showFrameMenu(int index, QPoint globalPosition);

    // The convert dialog's OK: the result becomes the document, as a New command leaves it.
    void keepConversion(const convert::Result& result, const std::string& firstSource);
    // Both New commands after the model is set: the pictures chosen become the frames.
    void newAnimation();
    // The open dialog set up for pictures, then run; false when the user cancels.
    bool choosePictures(const char* title);
    // Previous or next frame, shown with its labels.
    void stepFrame(void (Animation::*step)());

    // drawing_commands.cpp: the drawing tools, and their strokes as changes of the document.
    void makeDrawingTools();
    const Animation& drawnDocument() const override { return doc_; }
    bool mayDraw() const override;
    void replaceDrawnFrame(int index, CodedFrame frame, std::vector<Colour> palette, const QString& name) override;
    void replacePalette(std::vector<Colour> palette, const QString& name) override;
    void showDocumentFrame() override;

    // DocumentListener: what the reader and the palette builder hand over goes to the labels at once.
    void dimensionsText(const std::string& text) override;
    void loopFlag(bool loop) override;
    void coloursText(const std::string& text) override;

    static constexpr double windowPointSize = 8;

    Animation doc_;
    EditHistory history_;
    // An undo or redo is setting the loop box: no change of its own.
    bool replaying_ = false;
    ToolkitRunner& toolkit_;
    OpenDialog openDialog_;
    SaveDialog saveDialog_;
    SaveDialog animationExportDialog_;  // its own, so that "Save as" proposes what it did before
    QWidget* aboutWindow_ = nullptr;
    std::function<QWidget*()> makeAboutWindow_;
    // The file the animation came from or was last saved to; empty for a new animation.
    std::string fileName_;
    // That file as it was when it was read or written: "Save as" over it asks when it has changed since.
    std::optional<FileIdentity> fileIdentity_;
    // What "Save as" proposes for a new animation: its first picture's name as ".sba".
    std::string newAnimationName_;
    // Where "Add pictures…" chose last.
    std::string picturesChosen_;
    int zoom_ = 1;
    std::chrono::milliseconds progressDelay_{400};  // a short export never flashes a dialog

    // The actions that are enabled as the document allows or that the view settings set; the others
    // live in their menus alone.
    struct Actions {
        QAction* saveAs = nullptr;
        QAction* addFrames = nullptr;
        QAction* deleteFrame = nullptr;
        QAction* exportFrame = nullptr;
        QAction* exportAllFrames = nullptr;
        QAction* exportAnimation = nullptr;
        QAction* duplicate = nullptr;
        QAction* addPictures = nullptr;
        QAction* cut = nullptr;
        QAction* copy = nullptr;
        QAction* paste = nullptr;
        QAction* moveLeft = nullptr;
        QAction* moveRight = nullptr;
        QAction* zoomIn = nullptr;
        QAction* zoomOut = nullptr;
        QAction* grid = nullptr;
        QAction* strip = nullptr;
        QMenu* frameMenu = nullptr;
    };
    Actions actions_;
    RecentFiles* recentFiles_ = nullptr;
    // While the window is made: the read of the animation named on the command line, under way.
    ReadAhead* readAhead_ = nullptr;

    QWidget* client_ = nullptr;
    // Every control below the picture, at its place at zoom 1.
    std::vector<std::pair<QWidget*, QPoint>> designedPlaces_;
    // Where labels changed that are painted with the next frame.
    QRect unpaintedLabels_;

    QLabel* dimensionsLabel_ = nullptr;                          // "128x128"
    QLabel* sizeLabel_ = nullptr;                                // "2170/6410b"
    QLabel* frameLabel_ = nullptr;                               // "3/7"
    QLabel* coloursLabel_ = nullptr;                             // "8bit", "16bit", "37", "256[cutted!]"
    std::unordered_map<const QLabel*, std::string> labelTexts_;  // what setLabel last gave each
    QScrollArea* pictureScroll_ = nullptr;                       // around picture_
    PictureArea* picture_ = nullptr;
    QPushButton* playButton_ = nullptr;
    QPushButton* stopButton_ = nullptr;  // under the play button
    QPushButton* previousButton_ = nullptr;
    QPushButton* nextButton_ = nullptr;
    QCheckBox* loopBox_ = nullptr;  // the animation's loop flag
    QScrollArea* stripArea_ = nullptr;
    FrameStrip* strip_ = nullptr;
    DrawingTools* drawing_ = nullptr;
    // Declared last, so that it goes first: no tick outlives what it shows.
    Playback playback_;
};

}  // namespace tarvin
