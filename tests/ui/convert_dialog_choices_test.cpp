// The convert dialog's choices as they follow each other: the size when the model changes, the engine's
// default dither while the sources change, the preview's pace, what the window counts after OK, and Stop
// while a picture is read.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QSlider>
#include <QSpinBox>

#include <string>
#include <vector>

#include "convert_dialog_fixture.h"
#include "document/phone_model.h"
#include "sba/sba_file.h"
#include "support/format_fixtures.h"
#include "ui/conversion_worker.h"

namespace tarvin::test {
namespace {

TEST_F(ConvertDialogTest, ASizeLeftFullFollowsTheModelAndASmallerOneStays)
{
    // 14 frames of 100 ms: 10 instants of the pause, 9 kept at full size and 6 at a smaller one.
    const std::string walk = gif("walk.gif", movingBox(14, 100));
    ConvertDialog* dialog = openDialog({walk});
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(settle(*dialog));
    auto* width = in<QSpinBox>(*dialog, "Width1");
    auto* height = in<QSpinBox>(*dialog, "Height1");
    const struct {
        const char* name;
        int model;
        QSize set;  // asked for after the model; empty: left as it is
        QSize size;
        std::size_t frames;
    } steps[] = {
        {"MC60", 2, {}, {101, 80}, 9},
        {"back to CF62", 0, {}, {128, 128}, 9},
        {"CF62 8-bit", 1, {}, {128, 128}, 9},
        {"a smaller MC60 size", 2, {64, 48}, {64, 48}, 6},
        {"CF62 keeps the smaller size", 0, {}, {64, 48}, 6},
        {"so does MC60", 2, {}, {64, 48}, 6},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        in<QComboBox>(*dialog, "Model1")->setCurrentIndex(step.model);
        if (!step.set.isEmpty()) {
            width->setValue(step.set.width());
            height->setValue(step.set.height());
        }
        ASSERT_TRUE(settle(*dialog));
        EXPECT_EQ(QSize(width->value(), height->value()), step.size);
        const convert::Result* result = dialog->result();
        ASSERT_NE(result, nullptr) << labelText(*dialog, "Status1");
        EXPECT_EQ(QSize(result->size.width, result->size.height), step.size);
        EXPECT_EQ(result->frames.size(), step.frames);
        const std::string summary = labelText(*dialog, "ResultInfo1");
        const std::string dimensions = std::to_string(step.size.width()) + "x" + std::to_string(step.size.height());
        EXPECT_NE(summary.find(", " + dimensions + ", "), std::string::npos) << summary;
    }
}

TEST_F(ConvertDialogTest, TheEngineDitherFollowsTheSourcesUntilOneIsChosen)
{
    const std::string still = png("still.png", photo(60, 40));
    const std::string walk = gif("walk.gif", movingBox(6, 150));
    ConvertDialog* dialog = openDialog({still});
    ASSERT_NE(dialog, nullptr);
    auto* dither = in<QComboBox>(*dialog, "Dither1");
    auto* list = in<QListWidget>(*dialog, "SourceList1");
    const auto shows = [&](const char* caption, Dither engine) {
        ASSERT_TRUE(settle(*dialog));
        EXPECT_EQ(dither->currentText().toStdString(), caption);
        ASSERT_NE(dialog->result(), nullptr) << labelText(*dialog, "Status1");
        EXPECT_EQ(dialog->result()->dither, engine);
    };
    {
        SCOPED_TRACE("a still");
        shows("Diffuse", Dither::Diffuse);
    }
    {
        SCOPED_TRACE("an animation added");
        dialog->addSources({walk});
        shows("Ordered", Dither::Ordered);
    }
    {
        SCOPED_TRACE("the animation removed");
        list->setCurrentRow(1);
        in<QPushButton>(*dialog, "RemoveSource1")->click();
        shows("Diffuse", Dither::Diffuse);
    }
    // The user's choice stays whatever the sources.
    SCOPED_TRACE("chosen");
    dither->setCurrentIndex(0);
    shows("None", Dither::None);
    dialog->addSources({walk});
    shows("None", Dither::None);
}

// Each frame of the preview stands for one pause of the phone, whatever the source's own delays.
TEST_F(ConvertDialogTest, ThePreviewPlaysAtThePhonesPause)
{
    const std::string quick = gif("quick.gif", movingBox(20, 60));
    ConvertDialog* dialog = openDialog({quick});
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(settle(*dialog));
    auto* slider = in<QSlider>(*dialog, "FrameSlider1");
    ASSERT_GE(slider->maximum(), 4);
    slider->setValue(0);
    QElapsedTimer clock;
    clock.start();
    in<QPushButton>(*dialog, "PlayPreview1")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return slider->value() >= 4; }, settleTimeout));
    const qint64 elapsed = clock.elapsed();
    in<QPushButton>(*dialog, "PlayPreview1")->click();
    // Four steps, none sooner than the pause (less a coarse timer's 5 %).
    EXPECT_GE(elapsed, 4 * framePauseMs * 95 / 100) << "ms for four steps";
}

// The window's total after OK counts every frame's record with its head, and an MC60 colour table.
TEST_F(ConvertDialogTest, TheTotalSizeAfterOkCountsTheRecordHeads)
{
    const std::string walk = gif("walk.gif", movingBox(8, 150));
    for (const int model : {0, 2}) {
        SCOPED_TRACE(model == 0 ? "CF62" : "MC60");
        ConvertDialog* dialog = openDialog({walk});
        ASSERT_NE(dialog, nullptr);
        in<QComboBox>(*dialog, "Model1")->setCurrentIndex(model);
        ASSERT_TRUE(settle(*dialog));
        const convert::Result* result = dialog->result();
        ASSERT_NE(result, nullptr) << labelText(*dialog, "Status1");
        std::size_t total = headerSize;
        for (const convert::OutputFrame& frame : result->frames)
            total += recordHeadSize + static_cast<std::size_t>(frame.codedSize);
        const bool mc60 = model == 2;
        const std::size_t table = mc60 ? recordHeadSize + 2 * result->document.palette().size() : 0;
        okButton(*dialog)->click();
        // With the colour table of MC60, as the file saved holds it.
        const std::string label = text(control<QLabel>(*form, "Label7"));
        EXPECT_EQ(label.substr(label.find('/') + 1), std::to_string(total + table) + "b");
        const std::string saved = folder.path(mc60 ? "mc60.sba" : "cf62.sba");
        toolkit.answers.clear();
        toolkit.answer(saved, 2);
        control<QAction>(*form, "save1")->trigger();
        EXPECT_EQ(readFile(saved).size(), total + table);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Stop while a picture is read: the reading ends at its next step, and nothing half read is kept.
TEST(ConversionJob, AStopWhileReadingEndsTheReadingAtItsNextStep)
{
    application();
    support::TempFolder folder;
    fixtures::GifFile file;
    file.width = file.height = 16;
    file.colours = {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    for (int k = 0; k < 40; ++k) {
        fixtures::GifFrame frame;
        frame.width = frame.height = 16;
        frame.indices.assign(256, static_cast<std::uint8_t>(k % 4));
        frame.delay = 15;
        file.frames.push_back(frame);
    }
    const std::string walk = folder.write("walk.gif", fixtures::gifBytes(file));
    ConversionJob job({SourceEntry{3, walk, nullptr}}, {}, 1);
    std::vector<double> reportsAfterStop;
    bool stopped = false;
    job.onProgress = [&](double done, const std::string& what) {
        if (what.rfind("Reading", 0) != 0)
            return;
        if (stopped)
            reportsAfterStop.push_back(done);
        // Once the reading is under way, well before its end.
        if (!stopped && done > 0 && done < 0.5) {
            job.cancel();
            stopped = true;
        }
    };
    const ConversionOutcome outcome = job.run();
    ASSERT_TRUE(stopped) << "no report while reading";
    EXPECT_EQ(outcome.state, ConversionOutcome::State::Cancelled);
    EXPECT_TRUE(outcome.read.empty()) << "a picture whose reading was stopped is kept as read";
    EXPECT_LE(reportsAfterStop.size(), 1u) << "read on after the stop";
    EXPECT_FALSE(outcome.result);
}

}  // namespace
}  // namespace tarvin::test
