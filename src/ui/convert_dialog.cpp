#include "ui/convert_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "convert/timeline.h"
#include "texts/convert_messages.h"
#include "ui/convert_dialog_parts.h"
#include "ui/platform.h"
#include "ui/qt_toolkit.h"
#include "ui/settings.h"
#include "ui/translations.h"

namespace tarvin {
namespace {

using namespace convert_dialog_parts;

QString baseName(const std::string& fileName)
{
    return QFileInfo(fromFileName(fileName)).fileName();
}

QString sizeText(int width, int height)
{
    return QStringLiteral("%1x%2").arg(width).arg(height);
}

QString psnrText(double psnr)
{
    return std::isfinite(psnr) ? QCoreApplication::translate("tarvin::ConvertDialog", "%1 dB").arg(psnr, 0, 'f', 1)
                               : QCoreApplication::translate("tarvin::ConvertDialog", "exact");
}

// The engine's texts break lines with "\n\r"; the dialog's labels wrap by themselves.
QString messageText(const std::string& text)
{
    QString shown = QString::fromStdString(text);
    shown.replace(QLatin1String("\n\r"), QLatin1String(" "));
    return shown;
}

// The local files a drag carries, if it carries nothing else.
std::vector<std::string> droppedFiles(const QMimeData* mime)
{
    std::vector<std::string> files;
    if (mime == nullptr || !mime->hasUrls())
        return files;
    for (const QUrl& url : mime->urls()) {
        // One link that is not a local file rejects the whole drag: two pictures and a web link
        // give an empty list, not two files. File types are not looked at here; a file that cannot
        // be read gets its error in the list after the job.
        if (!url.isLocalFile())
            return {};
        files.push_back(toFileName(url.toLocalFile()));
    }
    return files;
}

}  // namespace

ConvertDialog::ConvertDialog(ToolkitRunner& toolkit, QWidget* parent)
    : QDialog(parent), toolkit_(toolkit), sourceDialog_(toolkit, tr(pictureFilter).toStdString())
{
    setObjectName(QStringLiteral("ConvertForm"));
    setWindowTitle(tr("Convert pictures"));
    setSizeGripEnabled(true);
    setAcceptDrops(true);
    makeControls();
    restoreOptions();

    startTimer_.setSingleShot(true);
    startTimer_.setInterval(0);
    connect(&startTimer_, &QTimer::timeout, this, &ConvertDialog::startConversion);
    progressDelay_.setSingleShot(true);
    progressDelay_.setInterval(defaultProgressDelay);
    connect(&progressDelay_, &QTimer::timeout, this, [this] {
        progress_->show();
        cancelButton_->show();
    });
    playTimer_.setInterval(framePause);
    connect(&playTimer_, &QTimer::timeout, this, &ConvertDialog::stepPreview);
    connect(&runner_, &ConversionRunner::progressed, this, &ConvertDialog::progressed);
    connect(&runner_, &ConversionRunner::finished, this, &ConvertDialog::finished);

    status_->setText(tr("Add the pictures to convert."));
    updateButtons();
}

// Raises the cancel flag before any member is destroyed. The runner's own destructor waits for the
// job, and the earlier the flag is up, the shorter that wait.
ConvertDialog::~ConvertDialog()
{
    runner_.cancel();
}

// The clamp maps the -1 of an empty selection to the first target.
convert::Size ConvertDialog::modelSize() const
{
    return convert::fullSize(targets[std::clamp(model_->currentIndex(), 0, 2)].model);
}

convert::Options ConvertDialog::options() const
{
    convert::Options options;
    const Target& target = targets[std::clamp(model_->currentIndex(), 0, 2)];
    options.model = target.model;
    options.colours = target.colours;
    const convert::Size size{width_->value(), height_->value()};
    if (size != convert::fullSize(target.model))
        options.size = size;
    options.fit = chosen(fit_, fits);
    options.background = background_;
    options.resample = resampleChosen_ ? chosen(resample_, resamples) : automaticResample();
    if (ditherChosen_ && dither_->currentIndex() >= 0)
        options.dither = chosen(dither_, dithers);
    options.allFrames = allFrames_->isChecked();
    if (loopChosen_)
        options.loop = loop_->isChecked();
    options.timing.keep = chosen(keep_, keeps);
    const auto milliseconds = [](const QDoubleSpinBox* box) -> std::optional<std::int64_t> {
        if (box->value() <= 0)
            return std::nullopt;
        return std::llround(box->value() * 1000);
    };
    options.timing.fromMs = milliseconds(from_);
    options.timing.toMs = milliseconds(to_);
    return options;
}

convert::Resample ConvertDialog::automaticResample() const
{
    // Blown up twice or more, each source pixel should stay a sharp block; nearer sizes look better smooth,
    // as nearest would double some rows and not others.
    const convert::Size out{width_->value(), height_->value()};
    bool any = false;
    for (const SourceEntry& entry : entries_) {
        if (!entry.loaded || !entry.loaded->usable())
            continue;
        const convert::SourceInput& input = entry.loaded->sources.inputs.front();
        if (input.width * 2 > out.width || input.height * 2 > out.height)
            return convert::Resample::Smooth;
        any = true;
    }
    return any ? convert::Resample::Nearest : convert::Resample::Smooth;
}

QString ConvertDialog::timeProblem() const
{
    if (to_->value() > 0 && to_->value() <= from_->value())
        return tr("The time must end later than it starts.");
    return {};
}

QString ConvertDialog::unusableText() const
{
    QString text;
    int more = 0;
    for (const SourceEntry& entry : entries_) {
        if (!entry.loaded || entry.loaded->usable())
            continue;
        if (text.isEmpty())
            text = QString::fromStdString(entry.loaded->error);
        else
            ++more;
    }
    if (more > 0)
        text += tr(" (and %n more that cannot be read)", nullptr, more);
    return text;
}

// Moves the size limits to the new model and schedules one conversion. Whether the size was full
// must be found out before the maxima change, since lowering a maximum also lowers a larger value.
void ConvertDialog::modelChanged()
{
    // A size left at the former model's full size follows the model; a smaller one is kept where it fits.
    const bool wasFull = width_->value() == width_->maximum() && height_->value() == height_->maximum();
    const convert::Size full = modelSize();
    {
        // Without the blockers, each of the up to four calls could report a new value and schedule
        // a conversion for a half-changed size.
        const QSignalBlocker blockWidth(width_);
        const QSignalBlocker blockHeight(height_);
        width_->setMaximum(full.width);
        height_->setMaximum(full.height);
        if (wasFull) {
            width_->setValue(full.width);
            height_->setValue(full.height);
        }
    }
    scheduleConversion();
}

// Creates the colour dialog at the first use and keeps it, so its signal is connected once. open()
// returns at once; the colour arrives later through colorSelected, and closing the dialog without
// a choice leaves background_ as it was.
void ConvertDialog::chooseBackground()
{
    if (colourDialog_ == nullptr) {
        colourDialog_ = new QColorDialog(this);
        colourDialog_->setObjectName(QStringLiteral("BackgroundColour1"));
        colourDialog_->setOption(QColorDialog::DontUseNativeDialog);
        connect(colourDialog_, &QColorDialog::colorSelected, this, [this](const QColor& colour) {
            background_ = Colour{static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
                                 static_cast<std::uint8_t>(colour.blue())};
            showBackground();
            scheduleConversion();
        });
    }
    // Set at each opening, so the dialog starts from the background in use and not from a colour
    // tried and dropped last time.
    colourDialog_->setCurrentColor(QColor(background_.red, background_.green, background_.blue));
    colourDialog_->open();
}

void ConvertDialog::showBackground()
{
    const QColor colour(background_.red, background_.green, background_.blue);
    QPixmap swatch(16, 16);
    swatch.fill(colour);
    backgroundButton_->setIcon(QIcon(swatch));
    backgroundButton_->setText(colour.name());
}

// Appends the files unread, with a null loaded; the next job reads them. Each gets a fresh id, so
// the same file added twice makes two separate entries.
void ConvertDialog::addSources(const std::vector<std::string>& fileNames)
{
    if (fileNames.empty())
        return;
    for (const std::string& fileName : fileNames)
        entries_.push_back(SourceEntry{nextId_++, fileName, nullptr});
    refreshSourceList();
    // The first pictures added get the first row selected; later additions leave the user's
    // selection alone.
    if (sourceList_->currentRow() < 0)
        sourceList_->setCurrentRow(0);
    scheduleConversion();
}

void ConvertDialog::addClicked()
{
    sourceDialog_.title = tr("Select pictures to convert").toStdString();
    sourceDialog_.multiSelect = true;
    if (!sourceDialog_.execute())
        return;
    addSources(sourceDialog_.fileNames);
}

// A job may still be reading the removed entry. That does no harm to the list: finished() finds no
// entry with its id and drops what was read.
void ConvertDialog::removeClicked()
{
    const int row = sourceList_->currentRow();
    if (row < 0 || row >= static_cast<int>(entries_.size()))
        return;
    entries_.erase(entries_.begin() + row);
    refreshSourceList();
    // The row now holds the next entry, or the last one if the end was removed. With three
    // entries, removing row 2 selects min(2, 1) = 1; removing the sole entry gives -1, no
    // selection.
    sourceList_->setCurrentRow(std::min(row, static_cast<int>(entries_.size()) - 1));
    scheduleConversion();
}

// Step is -1 for up and 1 for down; a move past either end is ignored. The whole entry is swapped,
// id and loaded picture included, so nothing is read again, but the conversion has to run because
// the order of the pictures matters.
void ConvertDialog::moveClicked(int step)
{
    const int row = sourceList_->currentRow();
    const int to = row + step;
    if (row < 0 || to < 0 || to >= static_cast<int>(entries_.size()))
        return;
    std::swap(entries_[static_cast<std::size_t>(row)], entries_[static_cast<std::size_t>(to)]);
    refreshSourceList();
    // The rebuilt list still has the old row selected, so the selection is moved along with the
    // entry; pressing the button again moves the same picture further.
    sourceList_->setCurrentRow(to);
    scheduleConversion();
}

void ConvertDialog::refreshSourceList()
{
    const QSignalBlocker block(sourceList_);
    const int row = sourceList_->currentRow();
    sourceList_->clear();
    for (const SourceEntry& entry : entries_) {
        QString text = baseName(entry.fileName);
        bool broken = false;
        if (!entry.loaded) {
            text += tr(": reading...");
        } else if (!entry.loaded->usable()) {
            text += QStringLiteral(": ") + QString::fromStdString(entry.loaded->error);
            broken = true;
        } else {
            const convert::SourceInput& input = entry.loaded->sources.inputs.front();
            text += input.animated
                        ? (input.complete ? tr(": %1 frames, ") : tr(": first %1 frames, ")).arg(input.framesRead)
                        : tr(": 1 frame, ");
            text += sizeText(input.width, input.height);
        }
        auto* item = new QListWidgetItem(text, sourceList_);
        item->setToolTip(fromFileName(entry.fileName));
        if (broken)
            item->setForeground(alertColour(sourceList_->palette().color(QPalette::Base)));
    }
    sourceList_->setCurrentRow(std::min(row, sourceList_->count() - 1));
    showSelectedSource();
    updateButtons();
}

void ConvertDialog::showSelectedSource()
{
    sourceFrames_->clear();
    const int row = sourceList_->currentRow();
    if (row < 0 || row >= static_cast<int>(entries_.size())) {
        sourceInfo_->clear();
        sourceFrames_->hide();
        return;
    }
    const SourceEntry& entry = entries_[static_cast<std::size_t>(row)];
    if (!entry.loaded) {
        sourceInfo_->setText(tr("%1: reading...").arg(baseName(entry.fileName)));
        sourceFrames_->hide();
        return;
    }
    if (!entry.loaded->usable()) {
        sourceInfo_->setText(QString::fromStdString(entry.loaded->error));
        sourceFrames_->hide();
        return;
    }
    const convert::SourceInput& input = entry.loaded->sources.inputs.front();
    if (!input.animated) {
        sourceInfo_->setText(
            tr("%1: a still picture, %2").arg(baseName(entry.fileName), sizeText(input.width, input.height)));
        sourceFrames_->hide();
        return;
    }
    sourceInfo_->setText(
        (input.complete ? tr("%1: an animation of %2 frames, %3, %4")
                        : tr("%1: an animation of at least %2 frames, %3, %4"))
            .arg(baseName(entry.fileName))
            .arg(input.framesRead)
            .arg(sizeText(input.width, input.height), input.repeats ? tr("repeating") : tr("played once")));
    // Every frame read, also those that no output frame shows.
    for (std::size_t k = 0; k < input.delays.size(); ++k)
        sourceFrames_->addItem(tr("Frame %1: %2 ms").arg(k + 1).arg(input.delays[k]));
    sourceFrames_->show();
}

// Null while a conversion is pending or running, even though shown_ still holds the former result
// for the preview. The pointer leads into shown_, so it must not be kept beyond the next
// conversion.
const convert::Result* ConvertDialog::result() const
{
    if (converting() || !shown_ || shown_->state != ConversionOutcome::State::Done || !shown_->result)
        return nullptr;
    return &*shown_->result;
}

std::string ConvertDialog::firstSourceName() const
{
    return entries_.empty() ? std::string() : entries_.front().fileName;
}

// The timer counts too: between a change and the start of its job no job is running, yet the
// result on show is already out of date.
bool ConvertDialog::converting() const
{
    return runner_.busy() || startTimer_.isActive();
}

// Raising the generation makes the running job's reports stale at once. If that job was started as
// 4, generation_ is now 5: progressed() ignores it, and finished() starts a new one instead of
// showing it.
void ConvertDialog::scheduleConversion()
{
    ++generation_;
    if (runner_.busy()) {
        runner_.supersede();
        rerun_ = true;
    } else {
        startTimer_.start();
    }
    updateButtons();
}

void ConvertDialog::startConversion()
{
    if (closed_)
        return;
    if (runner_.busy()) {
        rerun_ = true;
        return;
    }
    if (entries_.empty()) {
        shown_.reset();
        showFailure(tr("Add the pictures to convert."));
        emit previewShown();
        return;
    }
    if (const QString problem = timeProblem(); !problem.isEmpty()) {
        shown_.reset();
        showFailure(problem);
        updateButtons();
        emit previewShown();
        return;
    }
    status_->setText(tr("Working..."));
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progressDelay_.start();
    const convert::Options asked = options();
    startedResample_ = asked.resample;
    std::optional<convert::SheetGrid> sheet;
    if (sheetColumns_->value() > 0 && sheetRows_->value() > 0)
        sheet = convert::SheetGrid{sheetColumns_->value(), sheetRows_->value(), 0, 0};
    runner_.start(entries_, asked, generation_, frameTime_->value(), combined_, sheet);
    updateButtons();
}

// Both ways to a next job, the rerun flag and the timer, are closed before the running job is told
// to stop. The call does not wait; the end of the job still arrives in finished().
void ConvertDialog::cancelConversion()
{
    rerun_ = false;
    startTimer_.stop();
    runner_.cancel();
}

// Reports of a superseded job are dropped, so the status does not describe work whose result will
// not be shown. A share of 0.456 puts the bar at 46.
void ConvertDialog::progressed(std::uint64_t generation, double done, const QString& what)
{
    if (generation != generation_)
        return;
    progress_->setRange(0, 100);
    progress_->setValue(static_cast<int>(std::lround(done * 100)));
    status_->setText(what + QStringLiteral("..."));
}

void ConvertDialog::finished(const std::shared_ptr<const ConversionOutcome>& outcome)
{
    progressDelay_.stop();
    progress_->hide();
    cancelButton_->hide();

    for (const auto& [id, loaded] : outcome->read) {
        const auto entry =
            std::find_if(entries_.begin(), entries_.end(), [id](const SourceEntry& e) { return e.id == id; });
        if (entry != entries_.end())
            entry->loaded = loaded;
    }
    if (outcome->state == ConversionOutcome::State::Cancelled) {
        // What was not read stays unusable until it is added again: reading it would not be stopped otherwise.
        for (SourceEntry& entry : entries_) {
            if (!entry.loaded) {
                auto stopped = std::make_shared<LoadedSource>();
                stopped->error = tr("reading was stopped; add it again to read it").toStdString();
                entry.loaded = std::move(stopped);
            }
        }
    }
    if (outcome->combined)
        combined_ = outcome->combined;
    refreshSourceList();
    showResampling();

    // The pictures just read can change the automatic resampling the job started with.
    const bool resampled = !resampleChosen_ && automaticResample() != startedResample_;
    if (outcome->state != ConversionOutcome::State::Cancelled
        && (rerun_ || resampled || outcome->generation != generation_)) {
        rerun_ = false;
        startConversion();
        return;
    }
    rerun_ = false;
    if (outcome->state == ConversionOutcome::State::Cancelled) {
        shown_.reset();
        showFailure(tr("Stopped. Change an option to convert again."));
    } else if (outcome->state == ConversionOutcome::State::Done) {
        shown_ = outcome;
        showOutcome(*outcome);
    } else {
        shown_.reset();
        const QString unusable = unusableText();
        showFailure(QString::fromStdString(outcome->failure)
                    + (unusable.isEmpty() ? QString() : QLatin1Char('\n') + unusable));
    }
    updateButtons();
    emit previewShown();
}

void ConvertDialog::showOutcome(const ConversionOutcome& outcome)
{
    const convert::Result& result = *outcome.result;
    // A picture beyond the limits, or damaged, is said while the others make the result.
    status_->setText(unusableText());
    if (!ditherChosen_) {
        const QSignalBlocker block(dither_);
        dither_->setCurrentIndex(indexOf(result.dither, dithers));
    }
    if (!loopChosen_) {
        const QSignalBlocker block(loop_);
        loop_->setChecked(result.loop);
    }
    const int frames = static_cast<int>(result.frames.size());
    {
        const QSignalBlocker block(slider_);
        slider_->setRange(0, std::max(0, frames - 1));
    }
    const Target& target = targets[std::clamp(model_->currentIndex(), 0, 2)];
    resultInfo_->setText(tr("%1, %2, %3 frame(s), %4 bytes, %5 colours, %6 overall, %7")
                             .arg(tr(target.caption), sizeText(result.size.width, result.size.height))
                             .arg(frames)
                             .arg(outcome.fileSize)
                             .arg(result.colours)
                             .arg(psnrText(outcome.overallPsnr), result.loop ? tr("loops") : tr("plays once")));
    QStringList choices;
    for (const convert::DitherFigures& d : outcome.dithers)
        choices.push_back(tr("%1 %2 bytes, %3")
                              .arg(tr(dithers[static_cast<std::size_t>(indexOf(d.dither, dithers))].caption))
                              .arg(d.fileSize)
                              .arg(psnrText(d.psnr)));
    ditherInfo_->setText(tr("Dither: ") + choices.join(QStringLiteral(" · ")));
    QStringList lines;
    for (const std::string& text : convertWarnings(result, windowText))
        lines.push_back(messageText(text));
    for (const std::string& text : convertNotes(result, windowText))
        lines.push_back(messageText(text));
    messages_->setText(lines.join(QLatin1Char('\n')));
    showPreviewFrame();
}

void ConvertDialog::showResampling()
{
    if (resampleChosen_)
        return;
    const QSignalBlocker block(resample_);
    resample_->setCurrentIndex(indexOf(automaticResample(), resamples));
}

void ConvertDialog::showFailure(const QString& reason)
{
    status_->setText(reason);
    frameInfo_->clear();
    resultInfo_->clear();
    ditherInfo_->clear();
    messages_->clear();
    resultPreview_->setPicture({});
    sourcePreview_->setPicture({});
    playTimer_.stop();
    playButton_->setIcon(playIcon(*playButton_));
}

void ConvertDialog::showPreviewFrame()
{
    if (!shown_ || shown_->preview.empty())
        return;
    const convert::Result& result = *shown_->result;
    const std::size_t k = std::min(static_cast<std::size_t>(std::max(0, slider_->value())), shown_->preview.size() - 1);
    const PreviewFrame& frame = shown_->preview[k];
    const int zoom = zoom_->value();
    for (auto [picture, image] : {std::pair{sourcePreview_, &frame.source}, std::pair{resultPreview_, &frame.result}}) {
        picture->setZoom(zoom);
        picture->setPicture(*image);
    }
    const convert::OutputFrame& out = result.frames[k];
    frameInfo_->setText(tr("Frame %1/%2 from %3, %4 bytes, %5")
                            .arg(k + 1)
                            .arg(shown_->preview.size())
                            .arg(QString::fromStdString(frame.from))
                            .arg(out.codedSize)
                            .arg(psnrText(out.psnr)));
}

// Moving the slider is enough, as its signal draws the frame. After the last frame it goes back to
// 0: with a maximum of 8 the values run 7, 8, 0. With a single frame there is nothing to step.
void ConvertDialog::stepPreview()
{
    if (!shown_ || slider_->maximum() <= 0)
        return;
    slider_->setValue(slider_->value() >= slider_->maximum() ? 0 : slider_->value() + 1);
}

void ConvertDialog::togglePlay()
{
    if (playTimer_.isActive()) {
        playTimer_.stop();
        playButton_->setIcon(playIcon(*playButton_));
        playButton_->setToolTip(tr("play"));
    } else {
        playTimer_.start();
        playButton_->setIcon(stopIcon(*playButton_));
        playButton_->setToolTip(tr("stop"));
    }
}

// Has to run after every change of selection, entries, shown_ or conversion state. Of three rows,
// row 0 can go down but not up, and row 2 up but not down.
void ConvertDialog::updateButtons()
{
    const int row = sourceList_->currentRow();
    const int count = static_cast<int>(entries_.size());
    removeButton_->setEnabled(row >= 0 && row < count);
    upButton_->setEnabled(row > 0 && row < count);
    downButton_->setEnabled(row >= 0 && row + 1 < count);
    if (QPushButton* ok = buttons_->button(QDialogButtonBox::Ok))
        ok->setEnabled(result() != nullptr);
    // Playing depends on shown_ and not on result(), so the former preview can still be watched
    // while a new conversion runs and OK is disabled.
    playButton_->setEnabled(shown_ && shown_->preview.size() > 1);
    slider_->setEnabled(shown_ && shown_->preview.size() > 1);
}

void ConvertDialog::accept()
{
    // Only the result of the options on show is kept.
    if (result() == nullptr)
        return;
    rememberOptions();
    QDialog::accept();
}

// Both accept() and reject() end here. closed_ is set before cancelling because the job's outcome
// may be delivered later. Accepting needs a result and so happens with no job running; shown_ is
// left in place and the caller can still fetch result().
void ConvertDialog::done(int result)
{
    closed_ = true;
    cancelConversion();
    playTimer_.stop();
    QDialog::done(result);
}

void ConvertDialog::closeEvent(QCloseEvent* event)
{
    cancelConversion();
    QDialog::closeEvent(event);
}

namespace {

// The keys of the remembered options, in convertOptionsGroup.
constexpr const char* modelKey = "model";
constexpr const char* widthKey = "width";
constexpr const char* heightKey = "height";
constexpr const char* fitKey = "fit";
constexpr const char* backgroundKey = "background";
constexpr const char* resampleKey = "resample";
constexpr const char* ditherKey = "dither";
constexpr const char* allFramesKey = "allFrames";
constexpr const char* keepKey = "keep";
constexpr const char* frameTimeKey = "frameTime";
constexpr const char* previewZoomKey = "zoom";

}  // namespace

void ConvertDialog::restoreOptions()
{
    ProgramSettings settings;
    settings.beginGroup(QLatin1String(convertOptionsGroup));
    std::vector<std::unique_ptr<QSignalBlocker>> blocked;
    for (QWidget* control : std::initializer_list<QWidget*>{model_, width_, height_, fit_, resample_, dither_,
                                                            allFrames_, keep_, frameTime_, zoom_})
        blocked.push_back(std::make_unique<QSignalBlocker>(control));
    // A value that the box does not hold (an older or damaged setting) leaves the default.
    const auto choose = [&](const char* key, QComboBox* box) {
        bool ok = false;
        const int index = settings.value(QLatin1String(key)).toInt(&ok);
        if (!ok || index < 0 || index >= box->count())
            return false;
        box->setCurrentIndex(index);
        return true;
    };
    const auto number = [&](const char* key, QSpinBox* spin) {
        bool ok = false;
        const int value = settings.value(QLatin1String(key)).toInt(&ok);
        if (ok)
            spin->setValue(value);
    };
    choose(modelKey, model_);
    const convert::Size full = modelSize();
    width_->setMaximum(full.width);
    height_->setMaximum(full.height);
    width_->setValue(full.width);
    height_->setValue(full.height);
    number(widthKey, width_);
    number(heightKey, height_);
    choose(fitKey, fit_);
    if (const QColor colour(settings.value(QLatin1String(backgroundKey)).toString()); colour.isValid()) {
        background_ = Colour{static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
                             static_cast<std::uint8_t>(colour.blue())};
        showBackground();
    }
    resampleChosen_ = choose(resampleKey, resample_);
    ditherChosen_ = choose(ditherKey, dither_);
    allFrames_->setChecked(settings.value(QLatin1String(allFramesKey), false).toBool());
    choose(keepKey, keep_);
    number(frameTimeKey, frameTime_);
    number(previewZoomKey, zoom_);
    for (PreviewPicture* picture : {sourcePreview_, resultPreview_})
        picture->setZoom(zoom_->value());
}

void ConvertDialog::rememberOptions() const
{
    ProgramSettings settings;
    settings.beginGroup(QLatin1String(convertOptionsGroup));
    settings.setValue(QLatin1String(modelKey), model_->currentIndex());
    settings.setValue(QLatin1String(widthKey), width_->value());
    settings.setValue(QLatin1String(heightKey), height_->value());
    settings.setValue(QLatin1String(fitKey), fit_->currentIndex());
    settings.setValue(QLatin1String(backgroundKey),
                      QColor(background_.red, background_.green, background_.blue).name());
    const auto chosenOnly = [&](const char* key, bool chosen, const QComboBox* box) {
        if (chosen)
            settings.setValue(QLatin1String(key), box->currentIndex());
        else
            settings.remove(QLatin1String(key));
    };
    chosenOnly(resampleKey, resampleChosen_, resample_);
    chosenOnly(ditherKey, ditherChosen_, dither_);
    settings.setValue(QLatin1String(allFramesKey), allFrames_->isChecked());
    settings.setValue(QLatin1String(keepKey), keep_->currentIndex());
    settings.setValue(QLatin1String(frameTimeKey), frameTime_->value());
    settings.setValue(QLatin1String(previewZoomKey), zoom_->value());
}

void ConvertDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!placed_) {
        placed_ = true;
        placeOverParent();
    }
}

void ConvertDialog::placeOverParent()
{
    const QWidget* over = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    const QScreen* screen = over != nullptr ? over->screen() : this->screen();
    if (screen == nullptr)
        return;
    const QRect room = screen->availableGeometry();
    // The window manager's frame, as far as it is known by now.
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize size = sizeHint().boundedTo(room.size() - frame).expandedTo(QSize(1, 1));
    resize(size);
    QRect placed(QPoint(), size + frame);
    placed.moveCenter(over != nullptr ? over->frameGeometry().center() : room.center());
    const auto within = [](int at, int length, int from, int span) {
        return std::clamp(at, from, std::max(from, from + span - length));
    };
    move(within(placed.left(), placed.width(), room.left(), room.width()),
         within(placed.top(), placed.height(), room.top(), room.height()));
}

// The same test as in dropEvent(), so a drag that would be refused on dropping is already refused
// on entering.
void ConvertDialog::dragEnterEvent(QDragEnterEvent* event)
{
    if (!droppedFiles(event->mimeData()).empty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void ConvertDialog::dropEvent(QDropEvent* event)
{
    const std::vector<std::string> files = droppedFiles(event->mimeData());
    if (files.empty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    addSources(files);
}

}  // namespace tarvin
