// The drawing tools in the window: each stroke, and each edit of the colour table, is one change of
// the document, undone and redone as the others are.

#include <QMenu>
#include <QMenuBar>

#include "ui/main_window.h"
#include "ui/object_names.h"

namespace tarvin {

void MainWindow::makeDrawingTools()
{
    drawing_ = new DrawingTools(*this, toolkit_, *picture_, *this);
    if (auto* edit = menuBar()->findChild<QMenu*>(QLatin1String(objectName::editMenu)))
        drawing_->addMenuItems(*edit);
}

bool MainWindow::mayDraw() const
{
    return !playback_.isPlaying();
}

void MainWindow::replaceDrawnFrame(int index, CodedFrame frame, std::vector<Colour> palette, const QString& name)
{
    if (index < 0 || index >= doc_.frameCount())
        return;
    DocumentChange change{index, framesOf(doc_, index, 1), {frame}, stateOf(doc_, loop()), {}};
    doc_.replaceFrames(index, 1, {std::move(frame)});
    doc_.setPalette(std::move(palette));
    change.after = stateOf(doc_, loop());
    const bool paletteChanged = change.before.palette != change.after.palette;
    record(std::move(change), name);
    if (paletteChanged)
        setLabel(coloursLabel_, coloursLabel(doc_));
    refresh();
}

void MainWindow::replacePalette(std::vector<Colour> palette, const QString& name)
{
    if (doc_.empty() || palette == doc_.palette())
        return;
    DocumentChange change{0, {}, {}, stateOf(doc_, loop()), {}};
    doc_.setPalette(std::move(palette));
    change.after = stateOf(doc_, loop());
    record(std::move(change), name);
    setLabel(coloursLabel_, coloursLabel(doc_));
    refresh();
}

void MainWindow::showDocumentFrame()
{
    showCurrentFrame();
}

}  // namespace tarvin
