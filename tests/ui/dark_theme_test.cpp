// The window, the about window and the convert dialog on a dark theme: Fusion with a dark palette. Every
// text and glyph takes its colour from the palette, so none is dark on the dark ground.

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>

#include "ui/about_window.h"
#include "ui/convert_dialog.h"
#include "ui/object_names.h"
#include "ui/platform.h"
#include "ui_fixture.h"

namespace tarvin::test {
namespace {

QPalette darkPalette()
{
    QPalette dark;
    const QColor ground(0x35, 0x35, 0x35), base(0x2a, 0x2a, 0x2a), light(0xee, 0xee, 0xee), pale(0x7f, 0x7f, 0x7f);
    for (const auto& [role, colour] : {std::pair{QPalette::Window, ground},
                                       {QPalette::WindowText, light},
                                       {QPalette::Base, base},
                                       {QPalette::AlternateBase, ground},
                                       {QPalette::Text, light},
                                       {QPalette::Button, ground},
                                       {QPalette::ButtonText, light},
                                       {QPalette::Link, QColor(0x5a, 0xa8, 0xff)},
                                       {QPalette::Highlight, QColor(0x2a, 0x82, 0xda)},
                                       {QPalette::HighlightedText, QColor(Qt::black)}})
        dark.setColor(role, colour);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(QPalette::Disabled, role, pale);
    return dark;
}

class DarkTheme : public WindowTest {
protected:
    DarkTheme() : style_(QApplication::style()->name()), palette_(QApplication::palette())
    {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(darkPalette());
    }
    ~DarkTheme() override
    {
        form.reset();
        QApplication::setStyle(QStyleFactory::create(style_));
        QApplication::setPalette(palette_);
    }

    // The lightness of the lightest pixel of the widget as shown, and of its top left corner (its ground).
    static std::pair<int, int> lightestAndGround(QWidget& widget)
    {
        const QImage shown = widget.grab().toImage();
        int lightest = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                lightest = std::max(lightest, QColor(shown.pixel(x, y)).lightness());
        return {lightest, QColor(shown.pixel(2, 2)).lightness()};
    }

private:
    QString style_;
    QPalette palette_;
};

// The play and stop glyphs are drawn in the light button text, enabled, and in the pale disabled text.
TEST_F(DarkTheme, PlayAndStopGlyphsAreLightOnTheDarkButtons)
{
    MainWindow& f = startWith(animation8(2, 2, false, {1, 2}));
    for (const char* name : {objectName::playButton, objectName::stopButton}) {
        SCOPED_TRACE(name);
        auto* button = control<QPushButton>(f, name);
        for (const auto& [mode, group] :
             {std::pair{QIcon::Normal, QPalette::Active}, std::pair{QIcon::Disabled, QPalette::Disabled}}) {
            const QImage glyph = button->icon().pixmap(QSize(16, 16), mode).toImage();
            int drawn = 0;
            for (int y = 0; y < glyph.height(); ++y)
                for (int x = 0; x < glyph.width(); ++x)
                    if (qAlpha(glyph.pixel(x, y)) == 255) {
                        ++drawn;
                        EXPECT_EQ(QColor(glyph.pixel(x, y)), darkPalette().color(group, QPalette::ButtonText));
                    }
            EXPECT_GT(drawn, 20) << "mode " << mode;
        }
    }
    // And so on the screen: a light glyph on the dark button.
    const auto [lightest, ground] = lightestAndGround(*control<QPushButton>(f, objectName::playButton));
    EXPECT_GT(lightest, 200);
    EXPECT_LT(ground, 100);
}

TEST_F(DarkTheme, AboutLinksAreInTheThemesLinkColour)
{
    MainWindow& f = start();
    AboutWindow about(&f);
    for (const char* name : {objectName::frameLabel, "Label9"})
        EXPECT_EQ(control<QLabel>(about, name)->palette().color(QPalette::WindowText), QColor(0x5a, 0xa8, 0xff))
            << name;
}

// A warning in red that stands out from the ground: the light theme's dark red, a light red on dark.
TEST_F(DarkTheme, TheConvertDialogsStatusIsALightRed)
{
    ConvertDialog dialog(toolkit);
    const QColor status = control<QLabel>(dialog, "Status1")->palette().color(QPalette::WindowText);
    EXPECT_GT(status.lightness(), 160);
    EXPECT_GT(status.red(), status.green() + 64);
    EXPECT_EQ(alertColour(QColor(0xef, 0xef, 0xef)), QColor(0xb0, 0x00, 0x00));
    // Its preview's play glyph is in the light button text too.
    const QImage glyph = control<QPushButton>(dialog, "PlayPreview1")->icon().pixmap(QSize(16, 16)).toImage();
    int drawn = 0;
    for (int y = 0; y < glyph.height(); ++y)
        for (int x = 0; x < glyph.width(); ++x)
            if (qAlpha(glyph.pixel(x, y)) == 255) {
                ++drawn;
                EXPECT_EQ(QColor(glyph.pixel(x, y)), darkPalette().color(QPalette::ButtonText));
            }
    EXPECT_GT(drawn, 20);
}

}  // namespace
}  // namespace tarvin::test
