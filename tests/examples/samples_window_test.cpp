// The committed samples open in the real window and play, as the README shows them.

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <ostream>
#include <string>
#include <vector>

#include "coding/colours.h"
#include "ui/object_names.h"
#include "ui/ui_fixture.h"

namespace tarvin::test {
namespace {

struct Sample {
    const char* file;
    const char* dimensions;  // Label5
    const char* colours;     // Label12
    int frames;
    bool loop;
};

// Test names and failures give the file, not the record's bytes.
void PrintTo(const Sample& sample, std::ostream* out)
{
    *out << sample.file;
}

const Sample samples[] = {
    {"bounce.sba", "128x128", "8bit", 9, true},
    {"sweep.sba", "64x64", "16bit", 6, false},
    {"ripples.sba", "101x80", "9", 9, false},
};

std::string samplePath(const Sample& sample)
{
    return std::string(TARVIN_EXAMPLES_DIR) + "/" + sample.file;
}

class SamplesTest : public WindowTest, public ::testing::WithParamInterface<Sample> {
protected:
    // Plays the open animation, stopped so that `cycles` frames are shown. Gives the pixels on show
    // after each frame.
    std::vector<std::vector<std::uint8_t>> play(int cycles)
    {
        std::vector<std::vector<std::uint8_t>> shown;
        const QMetaObject::Connection watch = QObject::connect(&form->playback(), &Playback::frameShown,
                                                               [&] { shown.push_back(form->pictureOnShow().bits()); });
        playAndRunOut([&](int due) {
            // The stop is taken up before the frame due: that one is the last.
            if (due == cycles && !form->playback().stopRequested())
                QTest::mouseClick(control<QPushButton>(*form, objectName::stopButton), Qt::LeftButton);
        });
        QObject::disconnect(watch);
        return shown;
    }
};

TEST_P(SamplesTest, OpensWithItsFactsOnShow)
{
    const Sample& sample = GetParam();
    MainWindow& f = start({samplePath(sample)});

    EXPECT_TRUE(toolkit.boxes.empty()) << toolkit.boxes.front().caption << " " << toolkit.boxes.front().text;
    EXPECT_EQ(text(control<QLabel>(f, objectName::dimensionsLabel)), sample.dimensions);
    EXPECT_EQ(text(control<QLabel>(f, objectName::coloursLabel)), sample.colours);
    EXPECT_EQ(text(control<QLabel>(f, objectName::frameLabel)), "1/" + std::to_string(sample.frames));
    EXPECT_EQ(control<QCheckBox>(f, objectName::loopBox)->isChecked(), sample.loop);
    EXPECT_TRUE(control<QPushButton>(f, objectName::playButton)->isEnabled());

    // The samples are drawn without transparent pixels, which the window would show in pure green.
    const Picture& picture = f.pictureOnShow();
    ASSERT_EQ(picture.width(), f.document().frameWidth());
    ASSERT_EQ(picture.height(), f.document().frameHeight());
    int green = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            green += picture.pixel(x, y) == transparencyColour;
    EXPECT_EQ(green, 0);
}

TEST_P(SamplesTest, PlaysEveryFrameAndMovesEachTime)
{
    const Sample& sample = GetParam();
    MainWindow& f = start({samplePath(sample)});
    // A looping sample runs on into its second pass, where it must start over.
    const int cycles = sample.loop ? sample.frames + 2 : sample.frames;

    const auto shown = play(cycles);

    EXPECT_TRUE(toolkit.boxes.empty());
    ASSERT_EQ(static_cast<int>(shown.size()), cycles);
    for (std::size_t k = 1; k < shown.size(); ++k)
        EXPECT_NE(shown[k], shown[k - 1]) << "cycles " << k << " and " << k + 1 << " show the same picture";
    if (sample.loop) {
        const auto frames = static_cast<std::size_t>(sample.frames);
        EXPECT_EQ(shown[frames], shown[0]);
        EXPECT_EQ(shown[frames + 1], shown[1]);
    } else {
        EXPECT_EQ(text(control<QLabel>(f, objectName::frameLabel)),
                  std::to_string(sample.frames) + "/" + std::to_string(sample.frames));
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, SamplesTest, ::testing::ValuesIn(samples),
                         [](const ::testing::TestParamInfo<Sample>& test) {
                             std::string name = test.param.file;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace tarvin::test
