// The convert dialog as a window: the options of its last OK back at the next opening (a fresh start shows
// the defaults), and a place over the main window, on the screen, at a size that fits it.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QScreen>
#include <QSpinBox>

#include <string>
#include <vector>

#include "convert_dialog_fixture.h"
#include "sba/sba_file.h"
#include "support/format_fixtures.h"

namespace tarvin::test {
namespace {

// What the option controls show.
struct Shown {
    std::string model;
    int width, height;
    std::string fit, background, resample, dither;
    bool allFrames;
    std::string keep;
    int frameTime, zoom;
    friend bool operator==(const Shown&, const Shown&) = default;
};

std::string textOf(ConvertDialog& d, const char* name)
{
    return control<QComboBox>(d, name)->currentText().toStdString();
}

Shown shownBy(ConvertDialog& d)
{
    return Shown{textOf(d, "Model1"),
                 control<QSpinBox>(d, "Width1")->value(),
                 control<QSpinBox>(d, "Height1")->value(),
                 textOf(d, "Fit1"),
                 control<QPushButton>(d, "Background1")->text().toStdString(),
                 textOf(d, "Resample1"),
                 textOf(d, "Dither1"),
                 control<QCheckBox>(d, "AllFrames1")->isChecked(),
                 textOf(d, "Keep1"),
                 control<QSpinBox>(d, "FrameTime1")->value(),
                 control<QSpinBox>(d, "Zoom1")->value()};
}

void PrintTo(const Shown& s, std::ostream* out)
{
    *out << s.model << " " << s.width << "x" << s.height << " " << s.fit << " " << s.background << " " << s.resample
         << " '" << s.dither << "' " << s.allFrames << " " << s.keep << " " << s.frameTime << " ms " << s.zoom << "x";
}

TEST_F(ConvertDialogTest, TheOptionsOfTheLastOkComeBackAtTheNextOpening)
{
    const std::string picture = png("photo.png", photo(160, 100));
    const Shown defaults{"CF62 16-bit", 128, 128, "Cover", "#000000", "Smooth", "", false, "The first frames", 150, 2};
    ConvertDialog* dialog = openDialog({picture});
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(shownBy(*dialog), defaults);
    ASSERT_TRUE(settle(*dialog));
    in<QComboBox>(*dialog, "Model1")->setCurrentIndex(2);
    in<QSpinBox>(*dialog, "Width1")->setValue(64);
    in<QSpinBox>(*dialog, "Height1")->setValue(48);
    in<QComboBox>(*dialog, "Fit1")->setCurrentIndex(1);
    setBackground(*dialog, QColor(255, 0, 0));
    in<QComboBox>(*dialog, "Resample1")->setCurrentIndex(1);
    // Not the engine's diffuse for a still: a choice of the user's.
    in<QComboBox>(*dialog, "Dither1")->setCurrentIndex(1);
    in<QCheckBox>(*dialog, "AllFrames1")->setChecked(true);
    in<QComboBox>(*dialog, "Keep1")->setCurrentIndex(1);
    in<QSpinBox>(*dialog, "FrameTime1")->setValue(300);
    in<QSpinBox>(*dialog, "Zoom1")->setValue(3);
    in<QDoubleSpinBox>(*dialog, "From1")->setValue(0.3);
    ASSERT_TRUE(settle(*dialog));
    const Shown chosen = shownBy(*dialog);
    ASSERT_TRUE(okButton(*dialog)->isEnabled()) << labelText(*dialog, "Status1");
    okButton(*dialog)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Back as they were, and converting with them; the time range belongs to the pictures it was for.
    dialog = openDialog({picture});
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(shownBy(*dialog), chosen);
    EXPECT_EQ(in<QDoubleSpinBox>(*dialog, "From1")->value(), 0);
    ASSERT_TRUE(settle(*dialog));
    ASSERT_NE(dialog->result(), nullptr) << labelText(*dialog, "Status1");
    EXPECT_EQ(
        animationBytes(dialog->result()->document, dialog->result()->loop),
        commandLine({picture}, {"--mc60", "--size", "64x48", "--fit", "contain", "--background", "#ff0000",
                                "--resample", "nearest", "--dither", "ordered", "--all-frames", "--keep", "whole"}));

    // Cancel keeps nothing of what was changed.
    in<QComboBox>(*dialog, "Model1")->setCurrentIndex(0);
    in<QSpinBox>(*dialog, "Zoom1")->setValue(5);
    cancelButton(*dialog)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    dialog = openDialog({});
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(shownBy(*dialog), chosen);
    cancelButton(*dialog)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The engine's own choices are not remembered as the user's: pixel art for a tiny picture, its dither.
    forgetConvertOptions();
    dialog = openDialog({png("tiny.png", photo(14, 25))});
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(settle(*dialog));
    EXPECT_EQ(textOf(*dialog, "Resample1"), "Pixel art");
    EXPECT_EQ(textOf(*dialog, "Dither1"), "Diffuse");
    okButton(*dialog)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    dialog = openDialog({});
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(shownBy(*dialog), defaults);
}

// The screen the dialog opens on, and where it may go there.
QRect room(const QWidget& widget)
{
    return widget.screen()->availableGeometry();
}

TEST_F(ConvertDialogTest, OpensOverTheWindowOnTheScreenAndCanBeResized)
{
    ConvertDialog* dialog = openDialog({png("photo.png", photo(160, 100))});
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(settle(*dialog));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    const QRect screen = room(*dialog);
    const QRect placed = dialog->frameGeometry();
    EXPECT_TRUE(screen.contains(placed)) << "screen " << screen.width() << "x" << screen.height() << ", dialog "
                                         << placed.width() << "x" << placed.height() << " at " << placed.x() << ","
                                         << placed.y();
    // Centred over the window, as far as the screen lets it.
    const QPoint centre = form->frameGeometry().center();
    const auto expected = [](int at, int size, int from, int span) {
        return std::clamp(at - size / 2, from, std::max(from, from + span - size));
    };
    EXPECT_NEAR(placed.left(), expected(centre.x(), placed.width(), screen.left(), screen.width()), 1);
    EXPECT_NEAR(placed.top(), expected(centre.y(), placed.height(), screen.top(), screen.height()), 1);
    // OK stays within reach whatever the size the user gives it.
    for (const QSize size : {dialog->size(), QSize(360, 240)}) {
        dialog->resize(size);
        EXPECT_EQ(dialog->size(), size);
        const QRect ok(okButton(*dialog)->mapTo(dialog, QPoint()), okButton(*dialog)->size());
        EXPECT_TRUE(dialog->rect().contains(ok));
    }
}

}  // namespace
}  // namespace tarvin::test
