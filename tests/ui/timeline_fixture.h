#pragma once

// What the clipboard and "Add pictures…" tests share: animations of 4 x 4 frames of one colour each,
// written and opened in the fixture's window or in other windows, and the strip's selection.

#include <QAction>
#include <QTest>
#include <memory>

#include "convert/convert.h"
#include "sba/sba_file.h"
#include "support/animation_builder.h"
#include "ui_fixture.h"

namespace tarvin::test {

inline constexpr int side = 4;

class TimelineTest : public WindowTest {
protected:
    static Animation eightBit(const std::vector<std::uint8_t>& codes)
    {
        support::AnimationBuilder doc;
        doc.size(side, side).mode(ColourMode::Colour8);
        for (const std::uint8_t code : codes)
            doc.frame(filledFrame(side * side, code));
        return doc.build();
    }
    static Animation sixteenBit(const std::vector<std::uint16_t>& codes)
    {
        support::AnimationBuilder doc;
        doc.size(side, side).mode(ColourMode::Colour16);
        for (const std::uint16_t code : codes)
            doc.frame(filledFrame16(side * side, code));
        return doc.build();
    }
    static Animation mc60(const std::vector<Colour>& palette, const std::vector<std::uint8_t>& indices)
    {
        support::AnimationBuilder doc;
        doc.size(side, side).mode(ColourMode::Palette).palette(palette);
        for (const std::uint8_t index : indices)
            doc.frame(filledFrame(side * side, index));
        return doc.build();
    }
    std::string write(const Animation& doc, const std::string& name)
    {
        const std::string path = folder.path(name);
        writeAnimation(doc, path, false);
        return path;
    }
    // The fixture's window on doc, its strip shown.
    MainWindow& open(const Animation& doc)
    {
        MainWindow& f = start({write(doc, "anim.sba")});
        showStrip(f);
        return f;
    }
    // Another window, as a second run of the program would show it.
    std::unique_ptr<MainWindow> another(const Animation& doc, const std::string& name)
    {
        auto window = std::make_unique<MainWindow>(
            toolkit, QStringList{QStringLiteral("tarvin"), QString::fromStdString(write(doc, name))});
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        showStrip(*window);
        return window;
    }
    static void showStrip(MainWindow& f) { control<QAction>(f, objectName::frameStrip)->setChecked(true); }
    static FrameStrip* strip(MainWindow& f) { return control<FrameStrip>(f, objectName::strip); }
    static QAction* action(MainWindow& f, const char* name) { return control<QAction>(f, name); }
    // A click on the first frame, then Ctrl+clicks on the others: the last one is current.
    static void select(MainWindow& f, const std::vector<int>& frames)
    {
        for (std::size_t k = 0; k < frames.size(); ++k)
            QTest::mouseClick(strip(f), Qt::LeftButton, k == 0 ? Qt::NoModifier : Qt::ControlModifier,
                              strip(f)->cellRect(frames[k]).center());
    }
    // The one-byte code each frame is filled with (8-bit and palette frames of this fixture).
    static std::vector<int> codes(const MainWindow& f)
    {
        std::vector<int> out;
        for (const CodedFrame& frame : f.document().frames())
            out.push_back(frame.data.at(1));
        return out;
    }
    // Frame k as the file shows it.
    static std::vector<Colour> shown(const MainWindow& f, int k)
    {
        return convert::shownColours(f.document(), static_cast<std::size_t>(k));
    }
    static Bytes saved(const MainWindow& f) { return animationBytes(f.document(), false); }
};

}  // namespace tarvin::test
