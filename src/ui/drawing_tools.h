#pragma once

// The drawing tools on the current frame: a tool bar, hidden unless the Edit menu shows it, with the
// tools as checkable actions and the colour to draw in; the onion skin. A stroke (press, drag,
// release) works on the frame's own units and becomes one change of the document when it ends.

#include <QObject>
#include <QPoint>
#include <QString>
#include <optional>
#include <vector>

#include "document/animation.h"
#include "drawing/code_plane.h"
#include "drawing/shown_colours.h"

class QAction;
class QActionGroup;
class QMainWindow;
class QMenu;
class QToolBar;

namespace tarvin {

class PictureArea;
class ToolkitRunner;

// What the tools need of the window that holds the document.
class DrawingHost {
public:
    virtual ~DrawingHost() = default;
    virtual const Animation& drawnDocument() const = 0;
    // Not while playback runs: the frame would change under the stroke.
    virtual bool mayDraw() const = 0;
    // Frame index becomes frame, and the palette palette: one change, under name.
    virtual void replaceDrawnFrame(int index, CodedFrame frame, std::vector<Colour> palette, const QString& name) = 0;
    virtual void replacePalette(std::vector<Colour> palette, const QString& name) = 0;
    // The current frame on show again, as the document holds it.
    virtual void showDocumentFrame() = 0;
};

class DrawingTools : public QObject {
    Q_OBJECT
public:
    enum class Tool { None, Pencil, Eraser, Line, Rectangle, FilledRectangle, Fill, Picker };

    DrawingTools(DrawingHost& host, ToolkitRunner& toolkit, PictureArea& area, QMainWindow& window);

    // The "Drawing" menu at the end of the Edit menu: the tool bar and the onion skin.
    void addMenuItems(QMenu& edit);
    Tool tool() const;
    // The unit drawn in: an 8-bit code, a 16-bit code or a palette index.
    drawing::Unit colour() const { return colour_; }
    void setColour(drawing::Unit unit);
    // Opens the colour chooser for the current frame's coding; its OK sets the colour (and the table).
    void chooseColour();
    // Before the current frame goes on show: its onion skin, and a colour the document can show. A
    // stroke under way is given up, as the frame it began on may have gone.
    void frameAboutToShow();

protected:
    // Escape during a stroke gives it up, as it gives up a drag elsewhere.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Stroke {
        Tool tool = Tool::None;
        int frame = 0;
        std::vector<std::uint8_t> code;  // the frame's as it began
        std::vector<Colour> palette;     // with a transparent entry the eraser added
        drawing::CodePlane start;
        drawing::CodePlane plane;
        drawing::ShownColours colours{ColourMode::Colour8, {}};
        drawing::Unit unit = 0;
        drawing::Point anchor;
        drawing::Point last;
        drawing::PixelRect shape;  // where the line or rectangle on show lies
    };

    QAction* addTool(Tool tool, const char* name, const QString& text, const QKeySequence& key);
    void setToolBarShown(bool on);
    void toolChosen();
    void press(QPoint pixel);
    void drag(QPoint pixel);
    void release(QPoint pixel);
    // No stroke under way any more.
    void endStroke();
    // The stroke's pixels in rect, from its plane onto the picture on show.
    void showStroke(const drawing::PixelRect& rect);
    QString changeName(Tool tool, int frame) const;
    void updateColourIcon();
    void updateOnionSkin();

    DrawingHost& host_;
    ToolkitRunner& toolkit_;
    PictureArea& area_;
    QMainWindow& window_;
    QToolBar* toolBar_ = nullptr;
    QActionGroup* tools_ = nullptr;
    QAction* colourAction_ = nullptr;
    QAction* onionPrevious_ = nullptr;
    QAction* onionNext_ = nullptr;
    ColourMode colourMode_ = ColourMode::Colour8;
    drawing::Unit colour_ = 0;
    std::optional<Stroke> stroke_;
};

}  // namespace tarvin
