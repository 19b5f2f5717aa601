// How the windows sit on the screen and look, run at the normal scale and at QT_SCALE_FACTOR=2: the about
// window beside the main window, the file dialog inside the screen, a disabled play button that looks
// disabled.

#include <QAction>
#include <QFileDialog>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "ui/about_window.h"
#include "ui/object_names.h"
#include "ui/platform.h"
#include "ui/qt_toolkit.h"
#include "ui_fixture.h"

namespace tarvin::test {
namespace {

using Look = WindowTest;

TEST_F(Look, TheAboutWindowNeverCoversTheMainWindow)
{
    MainWindow& f = start();
    AboutWindow about(&f);
    f.setAboutWindow(&about);
    for (int zoom : {1, 3}) {
        f.setZoom(zoom);
        control<QAction>(f, objectName::about)->trigger();
        ASSERT_TRUE(about.isVisible());
        const QRect room = f.screen()->availableGeometry();
        const QRect shown = about.frameGeometry();
        const QRect main = f.frameGeometry();
        EXPECT_TRUE(room.contains(shown)) << "zoom " << zoom;
        // Where the screen has room for both side by side or one above the other.
        constexpr int gap = 8;
        if (room.width() >= main.width() + shown.width() + gap
            || room.height() >= main.height() + shown.height() + gap) {
            EXPECT_FALSE(shown.intersects(main)) << "zoom " << zoom << ": about at " << shown.x() << "," << shown.y();
        }
        about.hide();
    }
}

TEST(PlaceClearOf, TriesTheDesignedPlaceThenEachSide)
{
    const QRect room(0, 0, 1000, 800);
    const QRect avoid(100, 100, 200, 300);
    const QSize size(150, 100);
    const struct {
        QPoint designed;
        QRect avoid;
        QPoint expected;
    } cases[] = {
        {{600, 500}, avoid, {600, 500}},                      // clear already
        {{150, 150}, avoid, {308, 100}},                      // right of it
        {{850, 150}, QRect(800, 100, 200, 300), {642, 100}},  // no room right: left of it
        {{150, 150}, QRect(0, 100, 1000, 300), {0, 408}},     // below
        {{150, 350}, QRect(0, 300, 1000, 500), {0, 192}},     // above
        {{900, 750}, QRect(0, 0, 1000, 800), {850, 700}},     // nowhere clear: on the screen at least
    };
    for (const auto& c : cases)
        EXPECT_EQ(placeClearOf(size, c.avoid, room, c.designed), c.expected) << c.designed.x() << "," << c.designed.y();
    EXPECT_EQ(fitInto(QSize(400, 2000), room), QRect(300, 0, 400, 800));
    EXPECT_EQ(fitInto(QSize(400, 200), room), QRect(300, 300, 400, 200));
}

TEST_F(Look, TheFileDialogFitsTheScreen)
{
    MainWindow& f = start();
    QtToolkit real;
    real.setParentWindow(&f);
    OpenDialog dialog(real, animationFilter);
    QRect shown;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&shown] {
        if (auto* fileDialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            shown = fileDialog->frameGeometry();
            fileDialog->reject();
        }
    });
    closer.start(10);
    EXPECT_FALSE(dialog.execute());
    ASSERT_FALSE(shown.isNull());
    EXPECT_TRUE(f.screen()->availableGeometry().contains(shown))
        << shown.width() << "x" << shown.height() << " at " << shown.x() << "," << shown.y();
}

// The darkest grey in the middle of a button, where its glyph is.
int darkestGrey(QWidget* button)
{
    const QImage shown = button->grab().toImage();
    int darkest = 255;
    for (int y = shown.height() / 4; y < shown.height() * 3 / 4; ++y)
        for (int x = shown.width() / 4; x < shown.width() * 3 / 4; ++x)
            darkest = std::min(darkest, qGray(shown.pixel(x, y)));
    return darkest;
}

TEST_F(Look, ADisabledPlayButtonIsAsPaleAsTheDisabledStepButtons)
{
    MainWindow& f = start();
    auto* play = control<QPushButton>(f, objectName::playButton);
    auto* previous = control<QPushButton>(f, objectName::previousButton);
    ASSERT_FALSE(play->isEnabled());
    const int paleGlyph = darkestGrey(play);
    const int paleText = darkestGrey(previous);
    f.openAnimation(folder.write("two.sba", animation8(1, 1, false, {1, 2})));
    ASSERT_TRUE(play->isEnabled());
    const int darkGlyph = darkestGrey(play);
    EXPECT_LT(darkGlyph + 40, paleGlyph) << "the disabled glyph is no paler than the enabled one";
    EXPECT_NEAR(paleGlyph, paleText, 40);
}

}  // namespace
}  // namespace tarvin::test
