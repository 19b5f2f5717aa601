#pragma once

// What the convert dialog's tests share: pictures that show every option, and the real main window with
// the dialog it opens, waited for until the result of the options on show is there.

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

#include "convert/source_files.h"
#include "ui/convert_dialog.h"
#include "ui/settings.h"
#include "ui_fixture.h"

namespace tarvin::test {

// Long enough for a conversion under the sanitizers and valgrind.
inline constexpr int settleTimeout = 120000;

// A picture with smooth gradients and a fine pattern: every dither, resampling and fit shows on it.
inline QImage photo(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           qRgb(x * 255 / width, y * 255 / height, ((x * 7 + y * 13) % 64) * 4 ^ ((x / 3) % 2) * 40));
    return image;
}

// Frames of a box moving over a coloured ground, each shown for delay ms.
inline std::vector<::tarvin::testing::TimedFrame> movingBox(int count, int delay, int side = 48)
{
    std::vector<::tarvin::testing::TimedFrame> frames;
    for (int k = 0; k < count; ++k)
        frames.push_back(
            {::tarvin::testing::drawFrame(side * 2, side, QColor(40, 90 + k % 100, 160),
                                          QRect(k % side, side / 4, side / 2, side / 2), QColor(250, 200 - k % 100, 20))
                 .convertToFormat(QImage::Format_RGB32),
             delay});
    return frames;
}

class ConvertDialogTest : public WindowTest {
protected:
    void SetUp() override { start(); }
    void TearDown() override
    {
        // The dialogs closed by the test are deleted now, before the window; their abandoned work is waited
        // for when the window goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ConvertDialog* openDialog(const std::vector<std::string>& files)
    {
        form->convertPictures(files);
        auto* dialog = form->findChild<ConvertDialog*>();
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }
    // Until the result of the options on show (or its failure) is there.
    static bool settle(ConvertDialog& dialog)
    {
        const bool settled = QTest::qWaitFor([&] { return !dialog.converting(); }, settleTimeout);
        EXPECT_TRUE(settled) << "the conversion did not end";
        return settled;
    }
    template <typename T> static T* in(ConvertDialog& dialog, const char* name) { return control<T>(dialog, name); }
    static QPushButton* okButton(ConvertDialog& dialog)
    {
        return in<QDialogButtonBox>(dialog, "ButtonBox1")->button(QDialogButtonBox::Ok);
    }
    static QPushButton* cancelButton(ConvertDialog& dialog)
    {
        return in<QDialogButtonBox>(dialog, "ButtonBox1")->button(QDialogButtonBox::Cancel);
    }
    // The options the dialog remembers from its last OK, forgotten: the next one opens with the defaults.
    static void forgetConvertOptions() { ProgramSettings().remove(QLatin1String(convertOptionsGroup)); }
    static void setBackground(ConvertDialog& dialog, QColor colour)
    {
        in<QPushButton>(dialog, "Background1")->click();
        auto* picker = dialog.findChild<QColorDialog*>();
        ASSERT_NE(picker, nullptr);
        ASSERT_TRUE(picker->isVisible());
        picker->setCurrentColor(colour);
        picker->accept();
    }
    static std::string labelText(ConvertDialog& dialog, const char* name)
    {
        return in<QLabel>(dialog, name)->text().toStdString();
    }
    // The bytes tarvin-cli convert writes for these inputs and options.
    Bytes commandLine(const std::vector<std::string>& inputs, const std::vector<std::string>& options)
    {
        QStringList arguments{QStringLiteral("convert")};
        for (const std::string& input : inputs)
            arguments.push_back(QString::fromStdString(input));
        for (const std::string& option : options)
            arguments.push_back(QString::fromStdString(option));
        const std::string out = folder.path("cli.sba");
        arguments << QStringLiteral("-o") << QString::fromStdString(out);
        QProcess cli;
        cli.start(QStringLiteral(TARVIN_CLI), arguments);
        EXPECT_TRUE(cli.waitForFinished(settleTimeout));
        EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
        return readFile(out);
    }
    std::string png(const std::string& name, const QImage& image)
    {
        return ::tarvin::testing::savePicture(folder, name, image, "PNG");
    }
    std::string gif(const std::string& name, const std::vector<::tarvin::testing::TimedFrame>& frames)
    {
        return ::tarvin::testing::animatedGif(folder, name, frames);
    }
};

}  // namespace tarvin::test
