#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QProgressBar>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/convert_dialog.h"
#include "ui/convert_dialog_parts.h"
#include "ui/platform.h"
#include "ui/qt_toolkit.h"

namespace tarvin {

namespace {

// Asks for the room its contents want, so that the dialog opens at that size where the screen holds it,
// and scrolls them where it does not.
class ContentsArea : public QScrollArea {
public:
    QSize sizeHint() const override
    {
        if (widget() == nullptr)
            return QScrollArea::sizeHint();
        const int frame = 2 * frameWidth();
        return widget()->sizeHint() + QSize(frame, frame);
    }
};

}  // namespace

namespace convert_dialog_parts {

QPushButton* makeButton(const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption);
    button->setObjectName(QLatin1String(name));
    return button;
}

QLabel* makeLabel(const char* name)
{
    auto* label = new QLabel;
    label->setObjectName(QLatin1String(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace convert_dialog_parts

using namespace convert_dialog_parts;

void ConvertDialog::makeControls()
{
    auto* top = new QHBoxLayout;
    top->addWidget(makeSourcesBox(), 1);
    top->addWidget(makeTargetBox(), 0);

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons_->setObjectName(QStringLiteral("ButtonBox1"));
    connect(buttons_, &QDialogButtonBox::accepted, this, &ConvertDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &ConvertDialog::reject);

    auto* contents = new QWidget;
    auto* inner = new QVBoxLayout(contents);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addLayout(top);
    inner->addWidget(makePreviewBox(), 1);
    auto* area = new ContentsArea;
    area->setObjectName(QStringLiteral("ConvertContents1"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(contents);

    // OK and Cancel stay in reach, below what scrolls.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(area, 1);
    layout->addWidget(buttons_);
}

QWidget* ConvertDialog::makeSourcesBox()
{
    auto* box = new QGroupBox(tr("Pictures"));
    sourceList_ = new QListWidget;
    sourceList_->setObjectName(QStringLiteral("SourceList1"));
    sourceList_->setMinimumWidth(260);
    connect(sourceList_, &QListWidget::currentRowChanged, this, [this] {
        showSelectedSource();
        updateButtons();
    });

    addButton_ = makeButton("AddSource1", tr("Add..."));
    removeButton_ = makeButton("RemoveSource1", tr("Remove"));
    upButton_ = makeButton("MoveSourceUp1", tr("Up"));
    downButton_ = makeButton("MoveSourceDown1", tr("Down"));
    connect(addButton_, &QPushButton::clicked, this, [this] { runCommand(toolkit_, [this] { addClicked(); }); });
    connect(removeButton_, &QPushButton::clicked, this, &ConvertDialog::removeClicked);
    connect(upButton_, &QPushButton::clicked, this, [this] { moveClicked(-1); });
    connect(downButton_, &QPushButton::clicked, this, [this] { moveClicked(1); });
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {addButton_, removeButton_, upButton_, downButton_})
        buttons->addWidget(button);

    sourceInfo_ = makeLabel("SourceInfo1");
    sourceFrames_ = new QListWidget;
    sourceFrames_->setObjectName(QStringLiteral("SourceFrames1"));
    sourceFrames_->setMaximumHeight(90);
    sourceFrames_->setSelectionMode(QAbstractItemView::NoSelection);

    auto* layout = new QVBoxLayout(box);
    layout->addWidget(sourceList_, 1);
    layout->addLayout(buttons);
    layout->addWidget(sourceInfo_);
    layout->addWidget(sourceFrames_);
    return box;
}

QWidget* ConvertDialog::makeTargetBox()
{
    auto* box = new QGroupBox(tr("Target"));
    model_ = new QComboBox;
    model_->setObjectName(QStringLiteral("Model1"));
    for (const Target& target : targets)
        model_->addItem(tr(target.caption));

    const convert::Size full = convert::fullSize(convert::Model::CF62);
    width_ = new QSpinBox;
    width_->setObjectName(QStringLiteral("Width1"));
    height_ = new QSpinBox;
    height_->setObjectName(QStringLiteral("Height1"));
    for (QSpinBox* spin : {width_, height_}) {
        spin->setRange(1, spin == width_ ? full.width : full.height);
        spin->setValue(spin->maximum());
        spin->setKeyboardTracking(false);
    }
    auto* size = new QHBoxLayout;
    size->addWidget(width_);
    size->addWidget(new QLabel(tr("x")));
    size->addWidget(height_);

    fit_ = makeChoice("Fit1", fits);
    backgroundButton_ = makeButton("Background1", {});
    resample_ = makeChoice("Resample1", resamples);
    dither_ = makeChoice("Dither1", dithers);
    // Empty until the engine has said which it takes for these pictures.
    dither_->setCurrentIndex(-1);
    allFrames_ = new QCheckBox(tr("All frames"));
    allFrames_->setObjectName(QStringLiteral("AllFrames1"));
    allFrames_->setToolTip(tr("Keep frames beyond the 9 (full size) or 6 that the phones are known to show"));
    loop_ = new QCheckBox(tr("Loop"));
    loop_->setObjectName(QStringLiteral("Loop1"));
    showBackground();

    keep_ = makeChoice("Keep1", keeps);
    keep_->setToolTip(tr("What is kept of a source longer than the frames the file may hold"));
    from_ = new QDoubleSpinBox;
    from_->setObjectName(QStringLiteral("From1"));
    from_->setSpecialValueText(tr("the start"));
    to_ = new QDoubleSpinBox;
    to_->setObjectName(QStringLiteral("To1"));
    to_->setSpecialValueText(tr("the end"));
    for (QDoubleSpinBox* time : {from_, to_}) {
        // Seconds of the source, in the phones' steps of 0.15 s.
        time->setRange(0, 86400);
        time->setDecimals(2);
        time->setSingleStep(framePauseMs / 1000.0);
        time->setSuffix(tr(" s"));
        time->setKeyboardTracking(false);
    }
    auto* range = new QHBoxLayout;
    range->addWidget(from_);
    range->addWidget(new QLabel(tr("to")));
    range->addWidget(to_);
    frameTime_ = new QSpinBox;
    frameTime_->setObjectName(QStringLiteral("FrameTime1"));
    frameTime_->setRange(20, 60000);
    frameTime_->setValue(defaultFrameTime);
    frameTime_->setSuffix(tr(" ms"));
    frameTime_->setKeyboardTracking(false);
    frameTime_->setToolTip(tr("How long each picture of a folder or a numbered sequence shows"));
    sheetColumns_ = new QSpinBox;
    sheetColumns_->setObjectName(QStringLiteral("SheetColumns1"));
    sheetRows_ = new QSpinBox;
    sheetRows_->setObjectName(QStringLiteral("SheetRows1"));
    for (QSpinBox* spin : {sheetColumns_, sheetRows_}) {
        // 0: the pictures are no sheets.
        spin->setRange(0, 999);
        spin->setSpecialValueText(tr("none"));
        spin->setKeyboardTracking(false);
        spin->setToolTip(tr("Each still picture is a sprite sheet of these columns and rows, each frame shown "
                            "for the frame time"));
    }
    auto* sheet = new QHBoxLayout;
    sheet->addWidget(sheetColumns_);
    sheet->addWidget(new QLabel(tr("x")));
    sheet->addWidget(sheetRows_);

    auto* form = new QFormLayout(box);
    form->addRow(tr("Phone:"), model_);
    form->addRow(tr("Size:"), size);
    form->addRow(tr("Fit:"), fit_);
    form->addRow(tr("Background:"), backgroundButton_);
    form->addRow(tr("Resampling:"), resample_);
    form->addRow(tr("Dither:"), dither_);
    form->addRow(allFrames_);
    form->addRow(loop_);
    form->addRow(tr("Keep:"), keep_);
    form->addRow(tr("Time:"), range);
    form->addRow(tr("Frame time:"), frameTime_);
    form->addRow(tr("Sheet:"), sheet);

    const auto changed = [this] { scheduleConversion(); };
    connect(model_, &QComboBox::currentIndexChanged, this, &ConvertDialog::modelChanged);
    connect(width_, &QSpinBox::valueChanged, this, changed);
    connect(height_, &QSpinBox::valueChanged, this, changed);
    connect(fit_, &QComboBox::currentIndexChanged, this, changed);
    connect(backgroundButton_, &QPushButton::clicked, this, &ConvertDialog::chooseBackground);
    connect(resample_, &QComboBox::currentIndexChanged, this, [this] {
        resampleChosen_ = true;
        scheduleConversion();
    });
    connect(dither_, &QComboBox::currentIndexChanged, this, [this] {
        ditherChosen_ = true;
        scheduleConversion();
    });
    connect(allFrames_, &QCheckBox::toggled, this, changed);
    connect(loop_, &QCheckBox::toggled, this, [this] {
        loopChosen_ = true;
        scheduleConversion();
    });
    connect(keep_, &QComboBox::currentIndexChanged, this, changed);
    connect(from_, &QDoubleSpinBox::valueChanged, this, changed);
    connect(to_, &QDoubleSpinBox::valueChanged, this, changed);
    connect(frameTime_, &QSpinBox::valueChanged, this, changed);
    connect(sheetColumns_, &QSpinBox::valueChanged, this, changed);
    connect(sheetRows_, &QSpinBox::valueChanged, this, changed);
    return box;
}

QWidget* ConvertDialog::makePreviewBox()
{
    auto* box = new QGroupBox(tr("Preview"));
    auto* pictures = new QHBoxLayout;
    for (auto [caption, name, picture] : {std::tuple{QT_TR_NOOP("Source"), "SourcePreview1", &sourcePreview_},
                                          std::tuple{QT_TR_NOOP("Result"), "ResultPreview1", &resultPreview_}}) {
        *picture = new PreviewPicture;
        (*picture)->setObjectName(QLatin1String(name));
        (*picture)->setZoom(defaultZoom);
        auto* scroll = new QScrollArea;
        scroll->setWidget(*picture);
        scroll->setWidgetResizable(true);
        scroll->setMinimumSize((*picture)->sizeHint() + QSize(4, 4));
        auto* column = new QVBoxLayout;
        auto* title = new QLabel(tr(caption));
        title->setAlignment(Qt::AlignCenter);
        column->addWidget(title);
        column->addWidget(scroll, 1);
        pictures->addLayout(column);
    }

    playButton_ = makeButton("PlayPreview1", {});
    playButton_->setIcon(playIcon(*playButton_));
    playButton_->setToolTip(tr("play"));
    connect(playButton_, &QPushButton::clicked, this, &ConvertDialog::togglePlay);
    slider_ = new QSlider(Qt::Horizontal);
    slider_->setObjectName(QStringLiteral("FrameSlider1"));
    slider_->setRange(0, 0);
    slider_->setPageStep(1);
    connect(slider_, &QSlider::valueChanged, this, &ConvertDialog::showPreviewFrame);
    zoom_ = new QSpinBox;
    zoom_->setObjectName(QStringLiteral("Zoom1"));
    zoom_->setRange(1, largestZoom);
    zoom_->setValue(defaultZoom);
    zoom_->setSuffix(tr(" x"));
    connect(zoom_, &QSpinBox::valueChanged, this, &ConvertDialog::showPreviewFrame);
    auto* controls = new QHBoxLayout;
    controls->addWidget(playButton_);
    controls->addWidget(slider_, 1);
    controls->addWidget(new QLabel(tr("Zoom:")));
    controls->addWidget(zoom_);

    frameInfo_ = makeLabel("FrameInfo1");
    resultInfo_ = makeLabel("ResultInfo1");
    ditherInfo_ = makeLabel("DitherInfo1");
    messages_ = makeLabel("Messages1");
    status_ = makeLabel("Status1");
    QPalette alert = status_->palette();
    alert.setColor(QPalette::WindowText, alertColour(alert.color(QPalette::Window)));
    status_->setPalette(alert);

    progress_ = new QProgressBar;
    progress_->setObjectName(QStringLiteral("Progress1"));
    progress_->hide();
    cancelButton_ = makeButton("CancelConversion1", tr("Stop"));
    cancelButton_->setToolTip(tr("Stop reading and converting"));
    cancelButton_->hide();
    connect(cancelButton_, &QPushButton::clicked, this, &ConvertDialog::cancelConversion);
    auto* working = new QHBoxLayout;
    working->addWidget(progress_, 1);
    working->addWidget(cancelButton_);

    auto* layout = new QVBoxLayout(box);
    layout->addLayout(pictures, 1);
    layout->addLayout(controls);
    layout->addWidget(frameInfo_);
    layout->addWidget(resultInfo_);
    layout->addWidget(ditherInfo_);
    layout->addWidget(messages_);
    layout->addWidget(status_);
    layout->addLayout(working);
    return box;
}

}  // namespace tarvin
