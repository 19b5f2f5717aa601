// The main window's controls as designed, their places at the zoom, the frame strip, the picture on show
// and the value labels.

#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <functional>
#include <utility>

#include "coding/decoder.h"
#include "document/phone_model.h"
#include "pictures/qt_picture.h"
#include "ui/main_window.h"
#include "ui/object_names.h"
#include "ui/platform.h"
#include "ui/settings.h"

namespace tarvin {
namespace {

constexpr int clientWidth = 127;
constexpr int clientHeight = 230;
constexpr int pictureSide = largestPictureSide;
// Room right of the widest label.
constexpr int labelMargin = 2;

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, QPoint position)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->move(position);
    label->adjustSize();
    return label;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& hint, QRect geometry)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    button->setGeometry(geometry);
    return button;
}

// The client area: its natural size is what the controls take at the zoom, and it places them again
// whenever the window gives it another size.
class ClientArea : public QWidget {
public:
    explicit ClientArea(QWidget* parent) : QWidget(parent) { }

    QSize natural{clientWidth, clientHeight};
    QSize minimum{clientWidth, clientHeight};
    std::function<void()> resized;

    QSize sizeHint() const override { return natural; }
    QSize minimumSizeHint() const override { return minimum; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (resized)
            resized();
    }
};

}  // namespace

void MainWindow::makeControls()
{
    auto* client = new ClientArea(this);
    client->setObjectName(QLatin1String(objectName::client));
    client->resize(clientWidth, clientHeight);
    setCentralWidget(client);
    client_ = client;

    // In the designed order: later controls lie on top of earlier ones.
    QLabel* sizeCaption = makeLabel(client, objectName::sizeCaption, tr("Size:"), {0, 185});
    QLabel* dimensionsCaption = makeLabel(client, objectName::dimensionsCaption, tr("WxH:"), {0, 169});
    QLabel* frameCaption = makeLabel(client, objectName::frameCaption, tr("Frame:"), {0, 201});
    dimensionsLabel_ = makeLabel(client, objectName::dimensionsLabel, {}, {45, 169});
    sizeLabel_ = makeLabel(client, objectName::sizeLabel, {}, {45, 185});
    frameLabel_ = makeLabel(client, objectName::frameLabel, {}, {45, 201});

    // At 1 x one pixel wider than the client area: the rightmost column of a full-size frame is cut off.
    // It scrolls where the window is too small for it at the zoom.
    pictureScroll_ = new QScrollArea(client);
    pictureScroll_->setObjectName(QLatin1String(objectName::pictureScroll));
    pictureScroll_->setFrameShape(QFrame::NoFrame);
    pictureScroll_->setWidgetResizable(true);
    pictureScroll_->setGeometry(0, 0, pictureSide, pictureSide);
    picture_ = new PictureArea;
    picture_->setObjectName(QLatin1String(objectName::picture));
    pictureScroll_->setWidget(picture_);
    // Over the window's own background, as before.
    picture_->setAutoFillBackground(false);
    pictureScroll_->viewport()->setAutoFillBackground(false);

    QLabel* coloursCaption = makeLabel(client, objectName::coloursCaption, tr("Colors:"), {0, 152});
    coloursLabel_ = makeLabel(client, objectName::coloursLabel, {}, {45, 153});
    const int values = columnAfter(45, {sizeCaption, dimensionsCaption, frameCaption, coloursCaption});
    for (QLabel* value : {dimensionsLabel_, sizeLabel_, frameLabel_, coloursLabel_})
        value->move(values, value->y());

    stopButton_ = makeButton(client, objectName::stopButton, tr("stop"), {24, 130, 25, 20});
    stopButton_->setIcon(stopIcon(*stopButton_));
    previousButton_ = makeButton(client, objectName::previousButton, tr("prev frame"), {0, 130, 25, 20});
    previousButton_->setText(QStringLiteral("<"));
    previousButton_->setFont(windowFont(windowPointSize, true));
    nextButton_ = makeButton(client, objectName::nextButton, tr("next frame"), {48, 130, 25, 20});
    nextButton_->setText(QStringLiteral(">"));
    nextButton_->setFont(windowFont(windowPointSize, true));

    loopBox_ = new QCheckBox(tr("Loop"), client);
    loopBox_->setObjectName(QLatin1String(objectName::loopBox));
    loopBox_->setLayoutDirection(Qt::RightToLeft);  // the caption left of the box
    loopBox_->setGeometry(-1, 214, 60, 17);

    // Over the stop button, which shows while this one is hidden.
    playButton_ = makeButton(client, objectName::playButton, tr("play"), {24, 130, 25, 20});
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
        if (widget != nullptr && widget != pictureScroll_)
            designedPlaces_.emplace_back(widget, widget->pos());
    }

    client->resized = [this] { placeControls(); };

    // Under the controls, hidden unless asked for.
    stripArea_ = new QScrollArea(client);
    stripArea_->setObjectName(QLatin1String(objectName::stripArea));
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
    connect(strip_, &FrameStrip::framesMoved, this, [this](const std::vector<int>& frames, int gap) {
        runCommand([this, &frames, gap] { moveFrames(frames, gap); });
    });
    connect(strip_, &FrameStrip::frameMenuRequested, this, &MainWindow::showFrameMenu);
    picture_->setZoom(zoom_);
    connect(picture_, &PictureArea::zoomStep, this, &MainWindow::zoomBy);
    connect(&history_.stack(), &QUndoStack::cleanChanged, this, &MainWindow::updateTitle);
    const ProgramSettings settings;
    actions_.grid->setChecked(settings.value(QLatin1String(gridKey), false).toBool());
    setGrid(actions_.grid->isChecked());
    actions_.strip->setChecked(settings.value(QLatin1String(stripKey), false).toBool());
    updateZoomActions();
}

int MainWindow::labelsWidth() const
{
    int width = clientWidth;
    for (QLabel* label : client_->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        width = std::max(width, label->geometry().right() + 1 + labelMargin);
    return width;
}

int MainWindow::neededClientWidth() const
{
    // At 1 x one pixel narrower than the picture, as designed; from 2 x on the whole picture shows.
    return std::max(zoom_ == minZoom ? pictureSide - 1 : pictureSide * zoom_, labelsWidth());
}

int MainWindow::stripHeight(int width) const
{
    if (stripArea_->isHidden())
        return 0;
    strip_->setAvailableWidth(width);
    return strip_->height() + stripArea_->horizontalScrollBar()->sizeHint().height();
}

void MainWindow::layoutControls()
{
    auto* client = static_cast<ClientArea*>(client_);
    const int width = neededClientWidth();
    const QSize natural(width, clientHeight + pictureSide * (zoom_ - 1) + stripHeight(width));
    const QSize minimum(labelsWidth(), clientHeight);
    if (natural != client->natural || minimum != client->minimum) {
        client->natural = natural;
        client->minimum = minimum;
        client->setMinimumSize(minimum);
        client->updateGeometry();
        fitWindowToContent();
    }
    placeControls();
}

void MainWindow::placeControls()
{
    if (pictureScroll_ == nullptr || designedPlaces_.empty())
        return;
    const QSize client = client_->size();
    const int strip = stripHeight(client.width());
    // Everything under the picture keeps its designed place below it; the picture takes what is left, up
    // to its own size.
    const int controls = clientHeight - pictureSide;
    const int side = pictureSide * zoom_;
    const int width = zoom_ == minZoom ? pictureSide : std::min(client.width(), side);
    const int height = std::clamp(client.height() - controls - strip, 0, side);
    pictureScroll_->setGeometry(0, 0, width, height);
    const int below = height - pictureSide;
    for (const auto& [widget, designed] : designedPlaces_)
        widget->move(designed.x(), designed.y() + below);
    if (strip > 0)
        stripArea_->setGeometry(0, height + controls, client.width(), strip);
}

void MainWindow::fitWindowToContent()
{
    if (isMaximized() || isFullScreen())
        return;
    layout()->activate();
    QSize wanted = sizeHint();
    if (const QScreen* screen = this->screen())
        wanted = wanted.boundedTo(screen->availableGeometry().size() - frameExtent());
    resize(wanted);
    keepOnScreen(*this, pos());
}

QSize MainWindow::frameExtent() const
{
    // Before the window is shown it has no frame yet: room for a title bar and borders.
    const QSize frame = frameGeometry().size() - geometry().size();
    return isVisible() && !frame.isEmpty() ? frame : QSize(8, 32);
}

int MainWindow::fittingZoom() const
{
    const QScreen* screen = this->screen();
    QSize room = screen == nullptr || isMaximized() || isFullScreen()
                     ? size()
                     : screen->availableGeometry().size() - frameExtent();
    // Less all that is not the picture: the menu bar, the controls, the strip, a tool bar.
    room -= size() - pictureScroll_->size();
    const Picture& shown = picture_->picture();
    const QSize frame = shown.isNull() ? QSize(pictureSide, pictureSide) : QSize(shown.width(), shown.height());
    const int fits = std::min(room.width() / std::max(1, frame.width()), room.height() / std::max(1, frame.height()));
    return std::clamp(fits, minZoom, maxZoom);
}

void MainWindow::setZoom(int zoom)
{
    zoom_ = std::clamp(zoom, minZoom, maxZoom);
    picture_->setZoom(zoom_);
    fitPictureMinimum();
    refreshStrip();
    layoutControls();
    updateZoomActions();
}

void MainWindow::fitPictureMinimum()
{
    // The scroll area never squeezes the picture: below its shown size it scrolls.
    const Picture& shown = picture_->picture();
    const QSize minimum = shown.isNull() ? QSize(0, 0) : QSize(shown.width(), shown.height()) * zoom_;
    if (picture_->minimumSize() != minimum)
        picture_->setMinimumSize(minimum);
}

void MainWindow::fitZoomToScreen()
{
    const QScreen* screen = this->screen();
    if (screen == nullptr)
        return;
    // Room for the title bar and the frame, which the window has not got before it is shown.
    const QSize room = screen->availableGeometry().size() - QSize(8, 32);
    layout()->activate();
    while (zoom_ > minZoom && (sizeHint().height() > room.height() || sizeHint().width() > room.width())) {
        setZoom(zoom_ - 1);
        layout()->activate();
    }
}

void MainWindow::zoomBy(int steps)
{
    setZoom(zoom_ + steps);
    ProgramSettings().setValue(QLatin1String(zoomKey), zoom_);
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
    // At their own size, each decoded when its thumbnail is first painted: the strip scales them to its
    // width. Every change of the frames comes here again before the strip paints.
    strip_->setFrames(
        doc_.frameCount(), doc_.empty() ? QSize() : QSize(doc_.frameWidth(), doc_.frameHeight()),
        [this](int k) { return k < doc_.frameCount() ? toQImage(decodeFrame(doc_, doc_.frame(k).data)) : QImage(); },
        doc_.empty() ? -1 : doc_.currentFrame());
    layoutControls();
    // Thumbnails of another size move every frame's place.
    scrollStripToCurrent();
}

void MainWindow::scrollStripToCurrent()
{
    if (stripArea_->isHidden() || doc_.empty())
        return;
    const QRect cell = strip_->cellRect(doc_.currentFrame());
    stripArea_->ensureVisible(cell.center().x(), cell.center().y(), cell.width() / 2 + 1, 0);
}

void MainWindow::showCurrentFrame()
{
    if (doc_.empty())
        return;
    drawing_->frameAboutToShow();
    picture_->showPicture(decodeCurrentFrame(doc_));
    fitPictureMinimum();
    paintLabels();
    if (!stripArea_->isHidden()) {
        strip_->setCurrent(doc_.currentFrame());
        scrollStripToCurrent();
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
    showFrameWithLabels();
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
    if (neededClientWidth() != static_cast<ClientArea*>(client_)->natural.width())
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
    setLabel(sizeLabel_, std::to_string(doc_.current().size) + "/" + std::to_string(doc_.shownSize()) + "b");
    setLabel(frameLabel_, std::to_string(doc_.currentFrame() + 1) + "/" + std::to_string(doc_.lastFrame() + 1));
}

void MainWindow::paintLabels()
{
    if (unpaintedLabels_.isNull())
        return;
    client_->repaint(unpaintedLabels_);
    unpaintedLabels_ = QRect();
}

void MainWindow::clearShownFrame()
{
    picture_->showPicture(Picture());
    setLabel(sizeLabel_, "");
    setLabel(frameLabel_, "");
}

}  // namespace tarvin
