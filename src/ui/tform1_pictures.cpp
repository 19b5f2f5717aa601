// The commands that build frames from pictures and write frames out as pictures. Their rules live in
// pictures/import and pictures/export; here are the dialogs, boxes, labels and enabling.

#include "pictures/bitmap.h"
#include "pictures/export.h"
#include "pictures/import.h"
#include "ui/tform1.h"

namespace tarvin {
namespace {

// The animation's "Open" dialog selects one file: multiple selection goes off on every way out.
class SingleSelectionAfter {
public:
    explicit SingleSelectionAfter(FileDialog& dialog) : dialog_(dialog) { }
    ~SingleSelectionAfter() { dialog_.multiSelect = false; }
    SingleSelectionAfter(const SingleSelectionAfter&) = delete;
    SingleSelectionAfter& operator=(const SingleSelectionAfter&) = delete;

private:
    FileDialog& dialog_;
};

class WindowImportHost : public ImportHost {
public:
    explicit WindowImportHost(TForm1& form) : form_(form) { }

    void message(const std::string& caption, const std::string& text) override { form_.messageBox(caption, text); }
    void dimensionsText(const std::string& text) override { form_.dimensionsText(text); }
    void coloursText(const std::string& text) override { form_.coloursText(text); }
    void frameAdded() override
    {
        form_.showCurrentFrame();
        form_.updateFrameLabels();
        form_.enableSaveAs();
        form_.enableFrameCommands();
    }

private:
    TForm1& form_;
};

class WindowExportHost : public ExportHost {
public:
    explicit WindowExportHost(TForm1& form) : form_(form) { }

    // The labels follow, so that they never name another frame than the one on show.
    void showCurrentFrame() override
    {
        form_.showCurrentFrame();
        form_.updateFrameLabels();
    }
    void savePictureOnShow(const std::string& fileName) override
    {
        form_.SaveDialog1.fileName = fileName;
        savePicture(form_.Image1->picture(), fileName);
    }

private:
    TForm1& form_;
};

// The open dialog set up for pictures, then run; false when the user cancels.
bool choosePictures(TForm1& form, const char* title)
{
    form.OpenDialog1.filterIndex = 2;
    form.OpenDialog1.title = title;
    form.OpenDialog1.multiSelect = true;
    return form.OpenDialog1.execute();
}

// The model (paletteMode) and an empty palette are set by the caller.
void newAnimation(TForm1& form)
{
    form.doc.clearAnimation();
    form.disableFrameCommands();
    SingleSelectionAfter single(form.OpenDialog1);
    if (!choosePictures(form, "Select image(s) for new frame(s)"))
        return;
    WindowImportHost host(form);
    buildAnimation(form.doc, form.OpenDialog1.fileNames, host);
}

void exportFrame(TForm1& form)
{
    form.SaveDialog1.filterIndex = 1;
    form.SaveDialog1.defaultExt = "bmp";
    form.SaveDialog1.fileName = exportName(form.OpenDialog1.fileName, form.doc.currentFrame);
    if (!form.SaveDialog1.execute())
        return;
    savePicture(form.Image1->picture(), form.SaveDialog1.fileName);
}

void exportAllFrames(TForm1& form)
{
    WindowExportHost host(form);
    const std::string list = exportFrames(form.doc, form.OpenDialog1.fileName, host);
    form.messageBox(exportedCaption, list);
}

}  // namespace

void TForm1::new1Click()
{
    doc.palette.clear();
    doc.paletteMode = false;
    newAnimation(*this);
}

void TForm1::NewMC601Click()
{
    doc.palette.clear();
    doc.paletteMode = true;
    newAnimation(*this);
}

void TForm1::AddFrame1Click()
{
    SingleSelectionAfter single(OpenDialog1);
    if (!choosePictures(*this, "Select image(s) for new frame"))
        return;
    WindowImportHost host(*this);
    addFrames(doc, OpenDialog1.fileNames, host);
}

void TForm1::Exportframe1Click()
{
    exportFrame(*this);
}

void TForm1::Exportallframes2Click()
{
    exportAllFrames(*this);
}

}  // namespace tarvin
