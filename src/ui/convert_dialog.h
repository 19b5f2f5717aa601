#pragma once

// "Convert pictures...": the pictures to convert, the target's options and a preview of the result beside
// its source, kept by OK. Every change re-converts off the window's thread; nothing of the window's
// document changes until OK, and then only through the result the dialog hands over.

#include <QDialog>
#include <QImage>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "convert/convert.h"
#include "ui/conversion_worker.h"
#include "ui/preview_picture.h"
#include "ui/toolkit.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QDialogButtonBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;
class QColorDialog;

namespace tarvin {

// The dialog's controls carry object names for tests and automation: "SourceList1", "AddSource1",
// "RemoveSource1", "MoveSourceUp1", "MoveSourceDown1", "SourceInfo1", "SourceFrames1"; "Model1",
// "Width1", "Height1", "Fit1", "Background1", "Resample1", "Dither1", "AllFrames1", "Loop1", "Keep1", "From1",
// "To1", "FrameTime1", "SheetColumns1", "SheetRows1"; "SourcePreview1",
// "ResultPreview1", "Zoom1", "FrameSlider1", "PlayPreview1", "FrameInfo1", "ResultInfo1", "Messages1",
// "Status1", "Progress1", "CancelConversion1"; the OK and Cancel buttons in "ButtonBox1".
class ConvertDialog : public QDialog {
    Q_OBJECT
public:
    // The toolkit runs the dialog's own file dialog ("Add...").
    explicit ConvertDialog(ToolkitRunner& toolkit, QWidget* parent = nullptr);
    ~ConvertDialog() override;

    // Appends pictures to the list; they are read off the window's thread.
    void addSources(const std::vector<std::string>& fileNames);

    // The result of the options on show, once it is there and can be kept; null otherwise.
    const convert::Result* result() const;
    // The first picture of the list (the name a new animation is proposed under); empty without one.
    std::string firstSourceName() const;
    // Conversion or reading is going on, or about to start.
    bool converting() const;

    // How long a job runs before the progress bar shows (a quick preview never flashes it).
    void setProgressDelay(std::chrono::milliseconds delay) { progressDelay_.setInterval(delay); }

    void accept() override;

signals:
    // A new result is on show in the preview (or its failure in the status line).
    void previewShown();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void makeControls();
    // The options of the last OK, or the defaults on a fresh start; the engine's own choices are not kept.
    void restoreOptions();
    void rememberOptions() const;
    // At a size the screen holds, centred over the window it belongs to, kept on the screen.
    void placeOverParent();
    QWidget* makeSourcesBox();
    QWidget* makeTargetBox();
    QWidget* makePreviewBox();

    // The options as the controls show them.
    convert::Options options() const;
    convert::Size modelSize() const;
    // Pixel art for pictures all at most half the output across and down, until the user chooses.
    convert::Resample automaticResample() const;
    // Why the time asked for cannot be; empty when it can.
    QString timeProblem() const;
    // The first picture that cannot be used and why, for the status line; empty when all can.
    QString unusableText() const;
    void modelChanged();
    void chooseBackground();
    void showBackground();

    void addClicked();
    void removeClicked();
    void moveClicked(int step);
    void refreshSourceList();
    void showSelectedSource();

    // Something changed: the running job is told to stop converting and a new one starts after it.
    void scheduleConversion();
    void startConversion();
    void cancelConversion();
    void progressed(std::uint64_t generation, double done, const QString& what);
    void finished(const std::shared_ptr<const ConversionOutcome>& outcome);
    void showOutcome(const ConversionOutcome& outcome);
    void showFailure(const QString& reason);
    // The automatic resampling on show, until the user chooses one.
    void showResampling();
    void showPreviewFrame();
    void stepPreview();
    void togglePlay();
    void updateButtons();

    ToolkitRunner& toolkit_;
    OpenDialog sourceDialog_;
    std::vector<SourceEntry> entries_;
    int nextId_ = 1;
    Colour background_{0, 0, 0};
    // The user's choice; until then the engine's default is shown and used.
    bool ditherChosen_ = false;
    bool loopChosen_ = false;
    bool placed_ = false;  // put over the window at its first showing
    bool resampleChosen_ = false;
    convert::Resample startedResample_ = convert::Resample::Smooth;  // of the job running
    bool closed_ = false;                                            // OK or Cancel: nothing more is started

    ConversionRunner runner_;
    std::uint64_t generation_ = 0;  // of the newest request
    bool rerun_ = false;            // a request came while a job ran
    QTimer startTimer_;             // gathers the changes of one moment into one request
    QTimer progressDelay_;
    QTimer playTimer_;
    std::shared_ptr<const ConversionOutcome> shown_;  // the outcome on show, if it matches the options
    std::shared_ptr<const CombinedRead> combined_;    // the last reading for a choice of time

    QListWidget* sourceList_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* removeButton_ = nullptr;
    QPushButton* upButton_ = nullptr;
    QPushButton* downButton_ = nullptr;
    QLabel* sourceInfo_ = nullptr;
    QListWidget* sourceFrames_ = nullptr;

    QComboBox* model_ = nullptr;
    QSpinBox* width_ = nullptr;
    QSpinBox* height_ = nullptr;
    QComboBox* fit_ = nullptr;
    QPushButton* backgroundButton_ = nullptr;
    QColorDialog* colourDialog_ = nullptr;
    QComboBox* resample_ = nullptr;
    QComboBox* dither_ = nullptr;
    QCheckBox* allFrames_ = nullptr;
    QCheckBox* loop_ = nullptr;
    QComboBox* keep_ = nullptr;
    QDoubleSpinBox* from_ = nullptr;
    QDoubleSpinBox* to_ = nullptr;
    QSpinBox* frameTime_ = nullptr;
    QSpinBox* sheetColumns_ = nullptr;
    QSpinBox* sheetRows_ = nullptr;

    PreviewPicture* sourcePreview_ = nullptr;
    PreviewPicture* resultPreview_ = nullptr;
    QSpinBox* zoom_ = nullptr;
    QSlider* slider_ = nullptr;
    QPushButton* playButton_ = nullptr;
    QLabel* frameInfo_ = nullptr;
    QLabel* resultInfo_ = nullptr;
    QLabel* ditherInfo_ = nullptr;  // each dither's file size and quality
    QLabel* messages_ = nullptr;
    QLabel* status_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
};

}  // namespace tarvin
