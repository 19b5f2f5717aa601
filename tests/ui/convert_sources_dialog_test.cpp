// The convert dialog on the sources beyond a few pictures: what is kept of a long animation and of a time
// range, folders and video, a picture that must wait for its bytes (Stop and closing never wait for it),
// pictures refused by the limits, pixel art blown up, and frames kept at the output's size.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "convert/convert.h"
#include "convert_dialog_fixture.h"
#include "files/input_file.h"
#include "sba/sba_file.h"
#include "support/format_fixtures.h"
#include "ui/convert_dialog.h"
#include "ui_fixture.h"

namespace tarvin::test {
namespace {

class ConvertSourcesTest : public ConvertDialogTest {
protected:
    static QPushButton* button(ConvertDialog& dialog, QDialogButtonBox::StandardButton which)
    {
        return in<QDialogButtonBox>(dialog, "ButtonBox1")->button(which);
    }
    // The bytes of the dialog's result as OK would keep them.
    static Bytes resultBytes(ConvertDialog& dialog)
    {
        const convert::Result* result = dialog.result();
        return result ? animationBytes(result->document, result->loop) : Bytes{};
    }
    // count frames of width x height, frame k all of colour k, each shown for delay hundredths.
    std::string gif(const std::string& name, int width, int height, int count, int delay = 15)
    {
        fixtures::GifFile file{width, height, {}, 0, {}};
        for (int k = 0; k < 256; ++k)
            file.colours.push_back(0xFF000000u | static_cast<std::uint32_t>(k * 0x010305 % 0xFFFFFF));
        for (int k = 0; k < count; ++k)
            file.frames.push_back(fixtures::GifFrame{
                0, 0, width, height,
                std::vector<std::uint8_t>(std::size_t(width) * std::size_t(height), std::uint8_t(k)), delay});
        return folder.write(name, fixtures::gifBytes(file));
    }
    std::string png(const std::string& name, int width, int height)
    {
        return folder.write(name,
                            fixtures::pngBytes(width, height, fixtures::card(width, height), fixtures::PngKind::Rgba8));
    }
};

struct TimeCase {
    const char* name;
    std::function<void(ConvertDialog&)> set;
    std::vector<std::string> cli;
    std::size_t frames;
    const char* note;  // a part of the note on how much was kept
};

TEST_F(ConvertSourcesTest, WhatIsKeptOfALongAnimationIsWhatTheCommandLineKeeps)
{
    // 20 frames of 150 ms: 3 s, where a full-size file holds 9 frames.
    const std::string walk = gif("long.gif", 48, 24, 20);
    const auto keep = [](int index) {
        return [index](ConvertDialog& d) { in<QComboBox>(d, "Keep1")->setCurrentIndex(index); };
    };
    const std::vector<TimeCase> cases{
        {"the first frames", keep(0), {}, 9, "Sampled evenly, the whole of it would play 2.22 times as fast"},
        {"the whole loop", keep(1), {"--keep", "whole"}, 9, "it plays 2.22 times as fast"},
        // Frames 1 to 5 and back to 2: the loop then starts again at 1 without showing it twice.
        {"ping-pong", keep(2), {"--keep", "ping-pong"}, 8, "played forward and back"},
        {"a range",
         [](ConvertDialog& d) {
             in<QDoubleSpinBox>(d, "From1")->setValue(0.6);
             in<QDoubleSpinBox>(d, "To1")->setValue(1.5);
         },
         {"--from", "0.6", "--to", "1.5"},
         6,
         "Kept 0.60 s to 1.50 s of the source's 3.00 s"},
        {"the whole of a range",
         [](ConvertDialog& d) {
             in<QComboBox>(d, "Keep1")->setCurrentIndex(1);
             in<QDoubleSpinBox>(d, "From1")->setValue(0.3);
         },
         {"--keep", "whole", "--from", "0.3"},
         9,
         "Kept 0.30 s to 3.00 s"},
    };
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ConvertDialog* dialog = openDialog({walk});
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(settle(*dialog));
        c.set(*dialog);
        ASSERT_TRUE(settle(*dialog));
        ASSERT_NE(dialog->result(), nullptr) << labelText(*dialog, "Status1");
        EXPECT_EQ(dialog->result()->frames.size(), c.frames);
        EXPECT_NE(labelText(*dialog, "Messages1").find(c.note), std::string::npos) << labelText(*dialog, "Messages1");
        std::vector<std::string> cli{"--cf62"};
        cli.insert(cli.end(), c.cli.begin(), c.cli.end());
        EXPECT_EQ(resultBytes(*dialog), commandLine({walk}, cli));
        // The kept frames are shown in the preview, frame by frame.
        EXPECT_NE(labelText(*dialog, "FrameInfo1").find("from long.gif frame"), std::string::npos);
        button(*dialog, QDialogButtonBox::Cancel)->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ConvertSourcesTest, ATimeThatEndsBeforeItStartsIsRefused)
{
    ConvertDialog* dialog = openDialog({gif("long.gif", 48, 24, 20)});
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(settle(*dialog));
    in<QDoubleSpinBox>(*dialog, "From1")->setValue(1.5);
    in<QDoubleSpinBox>(*dialog, "To1")->setValue(0.9);
    ASSERT_TRUE(settle(*dialog));
    EXPECT_EQ(dialog->result(), nullptr);
    EXPECT_FALSE(button(*dialog, QDialogButtonBox::Ok)->isEnabled());
    EXPECT_EQ(labelText(*dialog, "Status1"), "The time must end later than it starts.");
    in<QDoubleSpinBox>(*dialog, "To1")->setValue(0);  // to the end
    ASSERT_TRUE(settle(*dialog));
    ASSERT_NE(dialog->result(), nullptr) << labelText(*dialog, "Status1");
    EXPECT_EQ(dialog->result()->frames.size(), 9u);
}

TEST_F(ConvertSourcesTest, AFolderAndAVideoAreAnimations)
{
    const std::filesystem::path pictures = folder.path("pictures");
    std::filesystem::create_directory(pictures);
    for (int k = 0; k < 3; ++k) {
        const std::vector<std::uint32_t> pixels(40 * 30, 0xFF000000u | static_cast<std::uint32_t>(0x402010 * (k + 1)));
        support::writeFile(pictures / ("frame" + std::to_string(k) + ".png"),
                           fixtures::pngBytes(40, 30, pixels, fixtures::PngKind::Rgba8));
    }
    ConvertDialog* dialog = openDialog({pictures.string()});
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(settle(*dialog));
    ASSERT_NE(dialog->result(), nullptr) << labelText(*dialog, "Status1");
    EXPECT_EQ(in<QListWidget>(*dialog, "SourceList1")->item(0)->text().toStdString(), "pictures: 3 frames, 40x30");
    EXPECT_EQ(dialog->result()->frames.size(), 3u);
    // Each picture shown twice as long: each comes twice at the phones' pause.
    in<QSpinBox>(*dialog, "FrameTime1")->setValue(300);
    ASSERT_TRUE(settle(*dialog));
    ASSERT_NE(dialog->result(), nullptr) << labelText(*dialog, "Status1");
    EXPECT_EQ(dialog->result()->frames.size(), 6u);
    EXPECT_EQ(resultBytes(*dialog), commandLine({pictures.string()}, {"--cf62", "--frame-time", "300"}));
    button(*dialog, QDialogButtonBox::Cancel)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Two seconds of video at 10 frames a second, not small enough to be taken for pixel art.
    const std::string clip = folder.path("clip.mp4");
    const std::string command = "ffmpeg -loglevel error -y -f lavfi -i testsrc=s=96x64:r=10:d=2 -c:v mpeg4 -q:v 2 "
                                "-pix_fmt yuv420p "
                                + clip;
    ASSERT_EQ(std::system(command.c_str()), 0) << "ffmpeg failed (run scripts/install-deps)";
    dialog = openDialog({clip});
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(settle(*dialog));
    ASSERT_NE(dialog->result(), nullptr) << labelText(*dialog, "Status1");
    const std::string item = in<QListWidget>(*dialog, "SourceList1")->item(0)->text().toStdString();
    EXPECT_NE(item.find("frames, 96x64"), std::string::npos) << item;
    EXPECT_EQ(dialog->result()->frames.size(), 9u);
    in<QComboBox>(*dialog, "Keep1")->setCurrentIndex(1);
    ASSERT_TRUE(settle(*dialog));
    EXPECT_EQ(resultBytes(*dialog), commandLine({clip}, {"--cf62", "--keep", "whole"}));
}

// A FIFO with a writer that never writes: reading it waits, within the stream's bound, for bytes.
class SilentFifo {
public:
    explicit SilentFifo(const std::string& path) : path_(path)
    {
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
        writer_ = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
        EXPECT_GE(writer_, 0);
    }
    ~SilentFifo() { ::close(writer_); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    int writer_ = -1;
};

TEST_F(ConvertSourcesTest, StopAndClosingDoNotWaitForAPictureThatWaitsForItsBytes)
{
    using Clock = std::chrono::steady_clock;
    const SilentFifo fifo(folder.path("waiting.gif"));
    ConvertDialog* dialog = openDialog({});
    ASSERT_NE(dialog, nullptr);
    dialog->setProgressDelay(std::chrono::milliseconds(0));
    dialog->addSources({fifo.path()});
    auto* stop = in<QPushButton>(*dialog, "CancelConversion1");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return stop->isVisible() && labelText(*dialog, "Status1") == "Reading waiting.gif..."; }, settleTimeout));
    const auto stopped = Clock::now();
    stop->click();
    ASSERT_TRUE(settle(*dialog));
    // Stopped by the user, not given up on after the stream's wait.
    EXPECT_LT(Clock::now() - stopped, streamWait);
    EXPECT_EQ(labelText(*dialog, "Status1").rfind("Stopped", 0), 0u) << labelText(*dialog, "Status1");
    const std::string item = in<QListWidget>(*dialog, "SourceList1")->item(0)->text().toStdString();
    EXPECT_NE(item.find("reading was stopped"), std::string::npos) << item;

    // Closing while it waits: the dialog goes at once, and with it its work.
    const SilentFifo again(folder.path("again.gif"));
    dialog->addSources({again.path()});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return labelText(*dialog, "Status1") == "Reading again.gif..."; }, settleTimeout));
    const auto closing = Clock::now();
    button(*dialog, QDialogButtonBox::Cancel)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form->findChild<ConvertDialog*>(), nullptr);
    EXPECT_LT(Clock::now() - closing, streamWait);
}

TEST_F(ConvertSourcesTest, APictureBeyondTheLimitsIsSaidInTheStatus)
{
    // 20000 x 20000 declared, one pixel drawn: refused before anything is decoded.
    fixtures::GifFile huge{20000, 20000, {0xFF000000u, 0xFFFFFFFFu}, 0, {}};
    huge.frames.push_back(fixtures::GifFrame{0, 0, 1, 1, {1}});
    const std::string refused = folder.write("huge.gif", fixtures::gifBytes(huge));
    ConvertDialog* dialog = openDialog({refused, png("good.png", 60, 40)});
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(settle(*dialog));
    ASSERT_NE(dialog->result(), nullptr);
    EXPECT_EQ(dialog->result()->frames.size(), 1u);
    for (const std::string& text :
         {labelText(*dialog, "Status1"), in<QListWidget>(*dialog, "SourceList1")->item(0)->text().toStdString()})
        EXPECT_NE(text.find("20000x20000 pixels are beyond the 64-megapixel limit"), std::string::npos) << text;

    in<QListWidget>(*dialog, "SourceList1")->setCurrentRow(1);
    in<QPushButton>(*dialog, "RemoveSource1")->click();
    ASSERT_TRUE(settle(*dialog));
    EXPECT_EQ(dialog->result(), nullptr);
    EXPECT_NE(labelText(*dialog, "Status1").find("megapixel limit"), std::string::npos)
        << labelText(*dialog, "Status1");
}

TEST_F(ConvertSourcesTest, PixelArtBlownUpIsSharpUntilTheUserChooses)
{
    const std::string tiny = png("tiny.png", 14, 25);
    ConvertDialog* dialog = openDialog({tiny});
    ASSERT_NE(dialog, nullptr);
    auto* resample = in<QComboBox>(*dialog, "Resample1");
    EXPECT_EQ(resample->currentText().toStdString(), "Smooth");
    ASSERT_TRUE(settle(*dialog));
    EXPECT_EQ(resample->currentText().toStdString(), "Pixel art");
    EXPECT_EQ(resultBytes(*dialog), commandLine({tiny}, {"--cf62", "--resample", "nearest"}));

    // A picture that is not blown up twice over is smooth, with the others.
    dialog->addSources({png("photo.png", 90, 70)});
    ASSERT_TRUE(settle(*dialog));
    EXPECT_EQ(resample->currentText().toStdString(), "Smooth");
    in<QListWidget>(*dialog, "SourceList1")->setCurrentRow(1);
    in<QPushButton>(*dialog, "RemoveSource1")->click();
    ASSERT_TRUE(settle(*dialog));
    EXPECT_EQ(resample->currentText().toStdString(), "Pixel art");

    // Chosen, it stays whatever is added.
    resample->setCurrentIndex(0);
    ASSERT_TRUE(settle(*dialog));
    dialog->addSources({png("tiny2.png", 10, 10)});
    ASSERT_TRUE(settle(*dialog));
    EXPECT_EQ(resample->currentText().toStdString(), "Smooth");
    EXPECT_EQ(resultBytes(*dialog), commandLine({tiny, folder.path("tiny2.png")}, {"--cf62"}));
}

TEST_F(ConvertSourcesTest, ASpriteSheetByItsGridOrItsJson)
{
    // Two 40 x 30 cells side by side, one colour each.
    std::vector<std::uint32_t> pixels(80 * 30);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = i % 80 < 40 ? 0xFF2040C0u : 0xFFC04020u;
    const std::string sheet = folder.write("sheet.png", fixtures::pngBytes(80, 30, pixels, fixtures::PngKind::Rgba8));
    ConvertDialog* dialog = openDialog({sheet});
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(settle(*dialog));
    ASSERT_NE(dialog->result(), nullptr) << labelText(*dialog, "Status1");
    EXPECT_EQ(dialog->result()->frames.size(), 1u);
    in<QSpinBox>(*dialog, "SheetColumns1")->setValue(2);
    in<QSpinBox>(*dialog, "SheetRows1")->setValue(1);
    ASSERT_TRUE(settle(*dialog));
    ASSERT_NE(dialog->result(), nullptr) << labelText(*dialog, "Status1");
    EXPECT_EQ(dialog->result()->frames.size(), 2u);
    EXPECT_EQ(resultBytes(*dialog), commandLine({sheet}, {"--cf62", "--grid", "2x1"}));
    button(*dialog, QDialogButtonBox::Cancel)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Its JSON says where the frames are, the second first here, and for how long.
    const std::string json = R"({"frames": [{"frame": {"x": 40, "y": 0, "w": 40, "h": 30}, "duration": 300},
        {"frame": {"x": 0, "y": 0, "w": 40, "h": 30}, "duration": 150}], "meta": {"image": "sheet.png", "loop": true}})";
    const std::string named = folder.write("sheet.json", std::vector<std::uint8_t>(json.begin(), json.end()));
    dialog = openDialog({named});
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(settle(*dialog));
    ASSERT_NE(dialog->result(), nullptr) << labelText(*dialog, "Status1");
    EXPECT_EQ(dialog->result()->frames.size(), 3u);
    EXPECT_EQ(resultBytes(*dialog), commandLine({named}, {"--cf62"}));
}

// The job as the dialog runs it: frames larger than the output are kept fitted, read again only when
// the fitting changes.
TEST(ConversionJob, KeepsFramesAtTheOutputSize)
{
    application();
    support::TempFolder folder;
    fixtures::GifFile file{600, 400, {0xFF102030u, 0xFFF0E0D0u}, 0, {}};
    for (int k = 0; k < 4; ++k)
        file.frames.push_back(
            fixtures::GifFrame{k * 10, 0, 10, 10, std::vector<std::uint8_t>(100, std::uint8_t(k % 2)), 15});
    const std::string big = folder.write("big.gif", fixtures::gifBytes(file));

    convert::Options options;
    ConversionJob first({SourceEntry{1, big, nullptr}}, options, 1);
    ConversionOutcome outcome = first.run();
    ASSERT_EQ(outcome.state, ConversionOutcome::State::Done) << outcome.failure;
    ASSERT_EQ(outcome.read.size(), 1u);
    const std::shared_ptr<const LoadedSource> loaded = outcome.read[0].second;
    const convert::SourceInput& input = loaded->sources.inputs.front();
    EXPECT_EQ(input.width, 600);
    EXPECT_EQ(input.height, 400);
    ASSERT_EQ(loaded->sources.frames.size(), 4u);
    for (const convert::SourceFrame& frame : loaded->sources.frames)
        EXPECT_EQ(QSize(frame.image.width(), frame.image.height()), QSize(128, 128));

    // Another dither converts what was read; another size reads it again for that size.
    options.dither = Dither::None;
    ConversionJob again({SourceEntry{1, big, loaded}}, options, 2);
    outcome = again.run();
    ASSERT_EQ(outcome.state, ConversionOutcome::State::Done) << outcome.failure;
    EXPECT_TRUE(outcome.read.empty());
    options.size = convert::Size{64, 32};
    ConversionJob smaller({SourceEntry{1, big, loaded}}, options, 3);
    outcome = smaller.run();
    ASSERT_EQ(outcome.state, ConversionOutcome::State::Done) << outcome.failure;
    ASSERT_EQ(outcome.read.size(), 1u);
    const ArgbPicture& picture = outcome.read[0].second->sources.frames.front().image;
    EXPECT_EQ(QSize(picture.width(), picture.height()), QSize(64, 32));
}

}  // namespace
}  // namespace tarvin::test
