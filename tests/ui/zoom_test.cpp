// Zoom, the pixel grid and labels that are never cut, in the real window.

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

#include "ui/object_names.h"
#include "ui/platform.h"
#include "ui/settings.h"
#include "ui_fixture.h"

namespace tarvin::test {
namespace {

class Zoom : public WindowTest {
protected:
    void trigger(const char* name) { control<QAction>(*form, name)->trigger(); }
    QImage shownPicture() const { return control<QWidget>(*form, objectName::picture)->grab().toImage(); }
    QSize clientSize() const { return form->centralWidget()->size(); }
};

// 4 x 2, the top row 1, 2, 3, 4 (8-bit codes), the bottom row all 5: no two neighbours alike above.
Bytes fourColours()
{
    // A length byte read as signed leads each run: 0xFC is -4, so four literal pixels follow and
    // fill the top row; 0x04 repeats the next byte four times for the bottom row.
    return sbaFile(4, 2, false, 4, {{0xFC, 0x03, 0x1F, 0xE0, 0xFC, 0x04, 0x05}});
}

TEST_F(Zoom, AtThreeEachPhonePixelIsACrispSquareAndTheControlsMoveDown)
{
    MainWindow& f = startWith(animation8(101, 80, false, {0xE0}));  // pure red
    trigger(objectName::zoomIn);
    trigger(objectName::zoomIn);
    ASSERT_EQ(f.zoom(), 3);
    EXPECT_EQ(control<QWidget>(f, objectName::picture)->geometry(), QRect(0, 0, 384, 384));
    // The whole picture from 2 x up: only at 1 x its last column is cut off, as designed.
    EXPECT_EQ(clientSize(), QSize(384, 230 + 256));
    EXPECT_EQ(control<QPushButton>(f, objectName::stopButton)->geometry(), QRect(24, 130 + 256, 25, 20));
    EXPECT_EQ(control<QPushButton>(f, objectName::playButton)->geometry(), QRect(24, 130 + 256, 25, 20));
    EXPECT_EQ(control<QLabel>(f, objectName::frameLabel)->y(), 201 + 256);
    EXPECT_EQ(f.centralWidget()->childAt(30, 140 + 256), control<QPushButton>(f, objectName::playButton));
    // The window grew with its client area.
    EXPECT_GE(f.height(), clientSize().height());

    const QImage shown = shownPicture();
    ASSERT_EQ(shown.size(), QSize(384, 384));
    const QRgb red = qRgb(255, 0, 0);
    // (384 - 303) / 2 = 40 columns left, (384 - 240) / 2 = 72 rows above.
    EXPECT_EQ(shown.pixel(40, 72), red);
    EXPECT_EQ(shown.pixel(342, 311), red);
    EXPECT_NE(shown.pixel(39, 72), red);
    EXPECT_NE(shown.pixel(40, 71), red);
    EXPECT_NE(shown.pixel(343, 311), red);
    EXPECT_NE(shown.pixel(342, 312), red);
}

TEST_F(Zoom, NeighbouringPixelsAreNeverBlended)
{
    MainWindow& f = startWith(fourColours());
    f.setZoom(5);
    const QImage shown = shownPicture();
    // The picture area is 5 * 128 = 640 square and the picture 20 x 10, so its corner is at (310,
    // 315).
    const QPoint origin((640 - 20) / 2, (640 - 10) / 2);
    const Picture& picture = f.pictureOnShow();
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 20; ++x) {
            // Integer division maps each 5 x 5 block to one phone pixel: x 0 to 4 gives column 0,
            // x 5 to 9 column 1. The exact match needs the pixel grid off, since at 5 its lines
            // would be drawn.
            const Colour c = picture.pixel(x / 5, y / 5);
            ASSERT_EQ(shown.pixel(origin + QPoint(x, y)), qRgb(c.red, c.green, c.blue)) << x << "," << y;
        }
    }
}

TEST_F(Zoom, KeysAndTheWheelZoomWithinOneToEight)
{
    MainWindow& f = startWith(animation8(2, 2, false, {1}));
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    struct Step {
        std::function<void()> act;
        int zoom;
    };
    QWidget* picture = control<QWidget>(f, objectName::picture);
    const auto wheel = [picture](int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(QPointF(10, 10), picture->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(picture, &event);
    };
    const std::vector<Step> steps{
        {[&] { QTest::keyClick(&f, Qt::Key_Equal, Qt::ControlModifier); }, 2},
        {[&] { QTest::keyClick(&f, Qt::Key_Plus, Qt::ControlModifier); }, 3},
        {[&] { QTest::keyClick(&f, Qt::Key_Minus, Qt::ControlModifier); }, 2},
        {[&] { wheel(120, Qt::ControlModifier); }, 3},
        {[&] { wheel(120, Qt::NoModifier); }, 3},
        {[&] { wheel(-120, Qt::ControlModifier); }, 2},
        {[&] { QTest::keyClick(&f, Qt::Key_0, Qt::ControlModifier); }, 1},
        {[&] { QTest::keyClick(&f, Qt::Key_Minus, Qt::ControlModifier); }, 1},
    };
    for (std::size_t k = 0; k < steps.size(); ++k) {
        steps[k].act();
        EXPECT_EQ(f.zoom(), steps[k].zoom) << "step " << k;
    }
    EXPECT_FALSE(control<QAction>(f, objectName::zoomOut)->isEnabled());
    EXPECT_TRUE(control<QAction>(f, objectName::zoomIn)->isEnabled());
    for (int k = 0; k < 9; ++k)
        QTest::keyClick(&f, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(f.zoom(), 8);
    EXPECT_FALSE(control<QAction>(f, objectName::zoomIn)->isEnabled());
    // What the controls take at 8 x; the window has that much room only on a screen large enough.
    EXPECT_EQ(f.centralWidget()->sizeHint(), QSize(8 * 128, 230 + 7 * 128));
}

TEST_F(Zoom, TheViewMenuHoldsZoomGridAndStrip)
{
    MainWindow& f = start();
    QMenu* view = control<QMenu>(f, objectName::viewMenu);
    std::vector<std::string> captions;
    for (QAction* action : view->actions())
        captions.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    EXPECT_EQ(captions, (std::vector<std::string>{"Zoom in", "Zoom out", "Actual size", "Zoom to fit", "-",
                                                  "Pixel grid", "Frame strip"}));
    EXPECT_EQ(control<QAction>(f, objectName::zoomIn)->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)}));
    EXPECT_EQ(control<QAction>(f, objectName::zoomOut)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Minus));
    EXPECT_EQ(control<QAction>(f, objectName::actualSize)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_0));
    EXPECT_EQ(control<QAction>(f, objectName::pixelGrid)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
    EXPECT_TRUE(control<QAction>(f, objectName::pixelGrid)->isCheckable());
    // File, Edit, View and "@" all fit the designed window's width: none hides behind the bar's "more" button.
    auto* bar = control<QMenuBar>(f, objectName::menuBar);
    ASSERT_EQ(f.centralWidget()->width(), 127);
    for (QAction* entry : bar->actions()) {
        const QRect at = bar->actionGeometry(entry);
        EXPECT_FALSE(at.isEmpty()) << entry->text().toStdString();
        EXPECT_TRUE(bar->rect().contains(at)) << entry->text().toStdString();
    }
    const auto* more = bar->findChild<QWidget*>(QStringLiteral("qt_menubar_ext_button"));
    EXPECT_TRUE(more == nullptr || !more->isVisible());
}

TEST_F(Zoom, IsRememberedBetweenRunsButNotWhenSetForOneRun)
{
    start();
    trigger(objectName::zoomIn);
    trigger(objectName::zoomIn);
    form.reset();
    EXPECT_EQ(start().zoom(), 3);
    form->setZoom(6);  // as --zoom 6 does
    form.reset();
    EXPECT_EQ(start().zoom(), 3);
    EXPECT_EQ(ProgramSettings().value(QLatin1String(zoomKey)).toInt(), 3);
}

// A remembered zoom too large for this screen is lowered for the run to the largest at which the window
// fits, and stays remembered for a larger screen.
TEST_F(Zoom, ARememberedZoomIsFittedToTheScreenAtEveryStart)
{
    ProgramSettings().setValue(QLatin1String(zoomKey), 8);
    for (int run = 0; run < 2; ++run) {
        MainWindow& f = start();
        const QSize room = f.screen()->availableGeometry().size() - QSize(8, 32);
        ASSERT_GT(128 * 8, room.height()) << "a screen too small for zoom 8";
        EXPECT_LT(f.zoom(), 8);
        EXPECT_LE(f.height(), room.height());
        EXPECT_LE(f.width(), room.width());
        f.setZoom(f.zoom() + 1);
        EXPECT_GT(f.sizeHint().height(), room.height()) << "one step more would still have fitted";
        EXPECT_EQ(ProgramSettings().value(QLatin1String(zoomKey)).toInt(), 8);
        form.reset();
    }
}

TEST_F(Zoom, TheFirstRunFitsTheWindowToAThirdOfTheScreen)
{
    // With no stored zoom, the start has to derive one from the screen height.
    ProgramSettings().remove(QLatin1String(zoomKey));
    MainWindow& f = start();
    EXPECT_EQ(f.zoom(), firstRunZoom(f.screen()->availableGeometry().height()));
    // The expected values follow height / 3 / 128 rounded down and held within 1 to 8: 1152 gives
    // exactly 3, 1080 gives 2.8 and so 2, 383 would give 0 but becomes 1, and 10000 is capped at
    // 8.
    const std::vector<std::pair<int, int>> heights{{1080, 2}, {1040, 2}, {600, 1},  {383, 1}, {384, 1},
                                                   {1152, 3}, {1440, 3}, {2160, 5}, {100, 1}, {10000, 8}};
    for (const auto& [height, zoom] : heights)
        EXPECT_EQ(firstRunZoom(height), zoom) << height;
}

// How many screen pixels of the grid's colour a row of the picture holds between its first and last
// phone pixel: shown over pure white, the grid is what is darker.
int darkerPixelsInRow(const QImage& shown, int y, int from, int to)
{
    // The column to is excluded. Red alone is enough, because over white any darkening by a grey
    // line lowers it too.
    int darker = 0;
    for (int x = from; x < to; ++x)
        darker += qRed(shown.pixel(x, y)) < 255;
    return darker;
}

TEST_F(Zoom, TheGridLiesBetweenPhonePixelsFromFourUp)
{
    MainWindow& f = startWith(animation8(4, 4, false, {0xFF}));  // white
    QAction* grid = control<QAction>(f, objectName::pixelGrid);
    // Offered from 4 x on, and kept ticked below.
    for (int zoom = MainWindow::minZoom; zoom <= MainWindow::maxZoom; ++zoom) {
        f.setZoom(zoom);
        EXPECT_EQ(grid->isEnabled(), zoom >= 4) << zoom;
    }
    f.setZoom(4);
    trigger(objectName::pixelGrid);
    ASSERT_TRUE(grid->isChecked());
    f.setZoom(3);
    EXPECT_TRUE(grid->isChecked());
    QImage shown = shownPicture();
    int left = (384 - 12) / 2;
    EXPECT_EQ(darkerPixelsInRow(shown, left + 1, left, left + 12), 0) << "no grid below 4";

    f.setZoom(4);
    shown = shownPicture();
    left = (512 - 16) / 2;
    // Three lines between four pixels across, one pixel wide each; a row on a line is dark all along.
    EXPECT_EQ(darkerPixelsInRow(shown, left + 1, left, left + 16), 3);
    EXPECT_EQ(darkerPixelsInRow(shown, left + 4, left, left + 16), 16);
    EXPECT_EQ(qRed(shown.pixel(left + 1, left + 1)), 255);

    trigger(objectName::pixelGrid);
    EXPECT_EQ(darkerPixelsInRow(shownPicture(), left + 1, left, left + 16), 0);
    trigger(objectName::pixelGrid);
    form.reset();
    EXPECT_TRUE(control<QAction>(start(), objectName::pixelGrid)->isChecked()) << "remembered between runs";
}

// 16-bit frames of noise code to literal runs only: the size label grows past the designed window.
Bytes noise16(int frames)
{
    // Each frame is 128 runs of one length byte and 128 two-byte pixels: 128 * 257 = 32896 bytes,
    // the first number the size label must show. 0x80 is -128 as a signed byte, a literal run of
    // 128 pixels.
    std::vector<Bytes> records;
    // The fixed seed makes the file identical on every run, and it carries on across frames so
    // that they differ. Bytes come from the upper half because the low bits of such a generator
    // repeat quickly.
    std::uint32_t seed = 1;
    for (int k = 0; k < frames; ++k) {
        Bytes code;
        for (int run = 0; run < 128; ++run) {
            code.push_back(0x80);
            for (int p = 0; p < 128; ++p) {
                seed = seed * 1103515245u + 12345u;
                code.push_back(static_cast<std::uint8_t>(seed >> 16));
                code.push_back(static_cast<std::uint8_t>(seed >> 24));
            }
        }
        records.push_back(code);
    }
    return sbaFile(128, 128, false, 9, records);
}

TEST_F(Zoom, LabelsAreNeverCutOff)
{
    const Bytes file = noise16(9);
    MainWindow& f = startWith(file);
    const QLabel* size = control<QLabel>(f, objectName::sizeLabel);
    ASSERT_EQ(size->text().toStdString(), "32896/" + std::to_string(file.size()) + "b");
    // Wider than the designed 127 pixels: the window had to widen.
    EXPECT_GT(size->geometry().right(), 126);
    for (int zoom : {1, 2, 3, 1}) {
        f.setZoom(zoom);
        for (const char* name :
             {objectName::dimensionsLabel, objectName::sizeLabel, objectName::frameLabel, objectName::coloursLabel}) {
            const QLabel* label = control<QLabel>(f, name);
            EXPECT_GE(label->width(), label->sizeHint().width()) << name;
            EXPECT_LT(label->geometry().right(), f.centralWidget()->width()) << name << " at zoom " << zoom;
        }
    }
    // The window narrows again for an animation with short labels.
    f.openAnimation(folder.write("small.sba", animation8(2, 2, false, {1})));
    EXPECT_EQ(f.centralWidget()->size(), QSize(127, 230));
}

}  // namespace
}  // namespace tarvin::test
