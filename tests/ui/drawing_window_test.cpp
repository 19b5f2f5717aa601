// The drawing tools through the real window: strokes at several zooms onto the coded frame, one undo
// step each, the eraser per coding, the colour chooser of each coding, the onion skin.

#include <QAction>
#include <QColorDialog>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>

#include "coding/colours.h"
#include "coding/encoder.h"
#include "drawing/plane_text.h"
#include "drawing/shown_colours.h"
#include "sba/sba_file.h"
#include "support/sba_bytes.h"
#include "ui/colour_chooser.h"
#include "ui/object_names.h"
#include "ui/picture_area.h"
#include "ui_fixture.h"

namespace tarvin::test {
namespace {

using drawing::CodePlane;
using drawing::Unit;
using drawing::test::Legend;
using drawing::test::planeOf;
using drawing::test::Rows;
using drawing::test::rowsOf;

const char* const toolNames[] = {objectName::pencil,      objectName::eraser,          objectName::line,
                                 objectName::rectangle,   objectName::filledRectangle, objectName::fill,
                                 objectName::colourPicker};

// A file of one frame per plane, in the planes' coding, with the palette given in palette mode.
Bytes fileOf(const std::vector<CodePlane>& planes, const std::vector<Colour>& palette = {})
{
    const ColourMode mode = planes.front().mode();
    std::vector<support::SbaRecord> records;
    if (mode == ColourMode::Palette) {
        Bytes table;
        for (const Colour& c : palette) {
            const std::uint16_t entry = encodePaletteEntry(c);
            table.insert(table.end(), {static_cast<std::uint8_t>(entry), static_cast<std::uint8_t>(entry >> 8)});
        }
        records.push_back({recordPalette, table});
    }
    const std::uint8_t type = mode == ColourMode::Colour8    ? recordFrame8
                              : mode == ColourMode::Colour16 ? recordFrame16
                                                             : recordFramePalette;
    for (const CodePlane& plane : planes)
        records.push_back({type, drawing::encodePlane(plane)});
    return support::sbaFile({.width = static_cast<std::uint8_t>(planes.front().width()),
                             .height = static_cast<std::uint8_t>(planes.front().height()),
                             .frameCount = static_cast<std::uint8_t>(planes.size())},
                            records);
}

class Drawing : public WindowTest {
protected:
    QAction* action(const char* name) const { return control<QAction>(*form, name); }
    PictureArea* area() const { return control<PictureArea>(*form, objectName::picture); }
    std::string label(const char* name) const { return text(control<QLabel>(*form, name)); }
    void showTools()
    {
        if (!action(objectName::drawingTools)->isChecked())
            action(objectName::drawingTools)->trigger();
    }
    void choose(const char* tool)
    {
        showTools();
        if (!action(tool)->isChecked())
            action(tool)->trigger();
    }
    // The last screen pixel of a phone pixel, right and down: a mapping one off lands in the next.
    QPoint at(QPoint pixel) const
    {
        const int z = form->zoom();
        return area()->pictureRect().topLeft() + QPoint(pixel.x() * z + z - 1, pixel.y() * z + z - 1);
    }
    // Press on the first pixel, moves through the others, release on the last.
    void stroke(const std::vector<QPoint>& pixels)
    {
        QTest::mousePress(area(), Qt::LeftButton, {}, at(pixels.front()));
        for (std::size_t i = 1; i < pixels.size(); ++i)
            QTest::mouseMove(area(), at(pixels[i]));
        QTest::mouseRelease(area(), Qt::LeftButton, {}, at(pixels.back()));
    }
    ColourChooser* openChooser()
    {
        showTools();
        action(objectName::drawingColour)->trigger();
        auto* chooser = form->findChild<ColourChooser*>(QLatin1String(objectName::colourChooser));
        EXPECT_NE(chooser, nullptr);
        return chooser;
    }
    void close(ColourChooser* chooser, bool ok)
    {
        if (ok)
            chooser->accept();
        else
            chooser->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void chooseCode(Unit code)
    {
        ColourChooser* chooser = openChooser();
        auto* grid = chooser->findChild<SwatchGrid*>(QLatin1String(objectName::colourGrid));
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(code).center());
        close(chooser, true);
    }
    // The current frame's units, as its code holds them.
    CodePlane units() const
    {
        const Animation& doc = form->document();
        const drawing::ShownColours colours(doc.colourMode(), doc.palette());
        return drawing::decodePlane(doc.current().code(), doc.colourMode(), doc.frameWidth(), doc.frameHeight(),
                                    colours.black());
    }
    Bytes saved() const { return animationBytes(form->document(), false); }
};

// 8-bit: the frame's colour, a wall, the ink, transparency.
const Legend codes{{'.', 0x10}, {'#', 0xFF}, {'r', 0xE0}, {'t', transparencyCode8}};

TEST_F(Drawing, IsOffByDefaultAndTheWindowAsBefore)
{
    MainWindow& f = startWith(animation8(6, 4, false, {0x10}));
    const Bytes before = saved();
    EXPECT_TRUE(control<QToolBar>(f, objectName::drawingToolBar)->isHidden());
    EXPECT_FALSE(action(objectName::drawingTools)->isChecked());
    for (const char* tool : toolNames)
        EXPECT_FALSE(action(tool)->isChecked()) << tool;
    EXPECT_EQ(f.centralWidget()->geometry(), QRect(QPoint(0, f.centralWidget()->y()), QSize(127, 230)));
    // The picture only looks; the tools' keys are not the window's.
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    QTest::keyClick(&f, Qt::Key_B);
    EXPECT_FALSE(action(objectName::pencil)->isChecked());
    stroke({{0, 0}, {5, 3}});
    EXPECT_EQ(saved(), before);
    EXPECT_FALSE(action(objectName::undo)->isEnabled());

    showTools();
    EXPECT_FALSE(control<QToolBar>(f, objectName::drawingToolBar)->isHidden());
    EXPECT_TRUE(action(objectName::pencil)->isChecked());
    EXPECT_GT(f.centralWidget()->x(), 0);
    QTest::keyClick(&f, Qt::Key_L);
    EXPECT_TRUE(action(objectName::line)->isChecked());
    // Hidden again: no tool, and the picture only looks again.
    action(objectName::drawingTools)->trigger();
    EXPECT_TRUE(control<QToolBar>(f, objectName::drawingToolBar)->isHidden());
    for (const char* tool : toolNames)
        EXPECT_FALSE(action(tool)->isChecked()) << tool;
    stroke({{0, 0}, {5, 3}});
    EXPECT_EQ(saved(), before);
    EXPECT_EQ(f.centralWidget()->x(), 0);
}

TEST_F(Drawing, TheToolBarIsRemembered)
{
    start();
    showTools();
    form.reset();
    start();
    EXPECT_FALSE(control<QToolBar>(*form, objectName::drawingToolBar)->isHidden());
    EXPECT_TRUE(action(objectName::drawingTools)->isChecked());
}

class PencilAtZoom : public Drawing, public ::testing::WithParamInterface<int> { };

TEST_P(PencilAtZoom, DrawsTheStrokeIntoTheCodedFrame)
{
    MainWindow& f = startWith(animation8(6, 4, false, {0x10, 0x20}));
    f.setZoom(GetParam());
    chooseCode(0xE0);
    choose(objectName::pencil);
    stroke({{0, 1}, {3, 1}, {5, 1}, {5, 3}});

    const Rows drawn{"......", "rrrrrr", ".....r", ".....r"};
    EXPECT_EQ(rowsOf(units(), codes), drawn);
    const Animation& doc = f.document();
    EXPECT_EQ(Bytes(doc.current().code().begin(), doc.current().code().end()),
              drawing::encodePlane(planeOf(ColourMode::Colour8, drawn, codes)));
    EXPECT_EQ(doc.frame(1).code().size(), filledFrame(24, 0x20).size());
    EXPECT_EQ(f.pictureOnShow().pixel(5, 3), colourTable8[0xE0]);
    EXPECT_EQ(f.pictureOnShow().pixel(4, 3), colourTable8[0x10]);
    EXPECT_EQ(label(objectName::sizeLabel),
              std::to_string(doc.current().size) + "/" + std::to_string(doc.totalSize()) + "b");
    EXPECT_EQ(shownTitle(f).find("*anim.sba"), 0u);
    EXPECT_EQ(action(objectName::undo)->text().toStdString(), "Undo Draw on frame 1");
}

INSTANTIATE_TEST_SUITE_P(Drawing, PencilAtZoom, ::testing::Values(1, 4, 8));

TEST_F(Drawing, ReachesTheRightmostColumnAndLowestRowOfAFullFrame)
{
    MainWindow& f = startWith(animation8(128, 128, false, {0x10}));
    f.setZoom(4);
    chooseCode(0xE0);
    choose(objectName::line);
    stroke({{120, 127}, {127, 127}});
    stroke({{127, 0}, {127, 126}});
    const CodePlane plane = units();
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ(plane.at({127, i}), 0xE0) << i;
    EXPECT_EQ(plane.at({120, 127}), 0xE0);
    EXPECT_EQ(plane.at({119, 127}), 0x10);
    EXPECT_EQ(plane.at({126, 126}), 0x10);
}

TEST_F(Drawing, AStrokeIsOneUndoStep)
{
    startWith(animation8(6, 4, false, {0x10, 0x20}));
    const Bytes before = saved();
    const Picture shownBefore = form->pictureOnShow();
    chooseCode(0xE0);
    choose(objectName::pencil);
    stroke({{0, 0}, {1, 0}, {2, 1}, {3, 2}, {5, 3}});
    const Bytes after = saved();
    ASSERT_NE(after, before);
    for (int round = 0; round < 2; ++round) {
        action(objectName::undo)->trigger();
        EXPECT_EQ(saved(), before);
        EXPECT_EQ(form->pictureOnShow().bits(), shownBefore.bits());
        EXPECT_FALSE(action(objectName::undo)->isEnabled());
        EXPECT_EQ(action(objectName::redo)->text().toStdString(), "Redo Draw on frame 1");
        action(objectName::redo)->trigger();
        EXPECT_EQ(saved(), after);
        EXPECT_EQ(form->pictureOnShow().pixel(5, 3), colourTable8[0xE0]);
    }
}

struct ToolCase {
    const char* name;
    const char* tool;
    std::vector<QPoint> path;
    Rows drawn;
    const char* undoText;
};

void PrintTo(const ToolCase& c, std::ostream* out)
{
    *out << c.name;
}

const Rows walled{"..#..", "..#..", "..#..", "..#.."};

const ToolCase toolCases[] = {
    // A fast drag leaves no gaps.
    {"pencil", objectName::pencil, {{0, 0}, {4, 3}}, {"r.#..", ".r#..", "..rr.", "..#.r"}, "Draw on frame 1"},
    // The line follows the mouse: where it lay before is as it was.
    {"line", objectName::line, {{0, 0}, {4, 0}, {0, 3}}, {"r.#..", "r.#..", "r.#..", "r.#.."}, "Line on frame 1"},
    {"rectangle",
     objectName::rectangle,
     {{0, 0}, {4, 3}, {3, 2}},
     {"rrrr.", "r.#r.", "rrrr.", "..#.."},
     "Rectangle on frame 1"},
    {"filledRectangle",
     objectName::filledRectangle,
     {{1, 1}, {3, 2}},
     {"..#..", ".rrr.", ".rrr.", "..#.."},
     "Rectangle on frame 1"},
    {"fill", objectName::fill, {{0, 0}}, {"rr#..", "rr#..", "rr#..", "rr#.."}, "Fill on frame 1"},
    {"fillTheWall", objectName::fill, {{2, 1}}, {"..r..", "..r..", "..r..", "..r.."}, "Fill on frame 1"},
    {"eraser", objectName::eraser, {{4, 0}, {4, 3}}, {"..#.t", "..#.t", "..#.t", "..#.t"}, "Erase on frame 1"},
};

class Tools : public Drawing, public ::testing::WithParamInterface<ToolCase> { };

TEST_P(Tools, DrawOntoTheCodedFrame)
{
    const ToolCase& c = GetParam();
    startWith(fileOf({planeOf(ColourMode::Colour8, walled, codes)}));
    form->setZoom(3);
    chooseCode(0xE0);
    choose(c.tool);
    stroke(c.path);
    EXPECT_EQ(rowsOf(units(), codes), c.drawn);
    const Animation& doc = form->document();
    EXPECT_EQ(Bytes(doc.current().code().begin(), doc.current().code().end()),
              drawing::encodePlane(planeOf(ColourMode::Colour8, c.drawn, codes)));
    EXPECT_EQ(action(objectName::undo)->text().toStdString(), std::string("Undo ") + c.undoText);
}

INSTANTIATE_TEST_SUITE_P(Drawing, Tools, ::testing::ValuesIn(toolCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(Drawing, NothingIsDrawnWhilePlaying)
{
    startWith(animation8(6, 4, true, {0x10, 0x20}));
    chooseCode(0xE0);
    choose(objectName::pencil);
    const Bytes before = saved();
    QTest::mouseClick(control<QPushButton>(*form, objectName::playButton), Qt::LeftButton);
    ASSERT_TRUE(form->playback().isPlaying());
    stroke({{0, 0}, {5, 3}});
    EXPECT_EQ(saved(), before);
    QTest::mouseClick(control<QPushButton>(*form, objectName::stopButton), Qt::LeftButton);
    while (form->playback().isPlaying())
        runOutPause();
    stroke({{0, 0}});
    EXPECT_NE(saved(), before);
}

TEST_F(Drawing, AnotherCodingStartsFromItsOwnFirstColour)
{
    MainWindow& f = startWith(animation8(3, 2, false, {0x10}));
    chooseCode(0xE0);
    const Legend codes16{{'.', 0xF820}, {'k', 0x0020}};
    f.openAnimation(folder.write("sixteen.sba", fileOf({planeOf(ColourMode::Colour16, {"...", "..."}, codes16)})));
    choose(objectName::pencil);
    stroke({{2, 0}});
    EXPECT_EQ(rowsOf(units(), codes16), (Rows{"..k", "..."}));
}

TEST_F(Drawing, EscapeGivesUpTheStroke)
{
    MainWindow& f = startWith(animation8(6, 4, false, {0x00}));
    f.setZoom(2);
    chooseCode(0xFF);
    choose(objectName::pencil);
    const Bytes before = saved();
    const auto painted = [&](QPoint pixel) { return QColor(area()->grab().toImage().pixel(at(pixel))); };
    QTest::mousePress(area(), Qt::LeftButton, {}, at({0, 0}));
    QTest::mouseMove(area(), at({3, 0}));
    ASSERT_EQ(painted({2, 0}), QColor(255, 255, 255));
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_EQ(painted({2, 0}), QColor(0, 0, 0));
    QTest::mouseMove(area(), at({5, 0}));
    QTest::mouseRelease(area(), Qt::LeftButton, {}, at({5, 0}));
    EXPECT_EQ(saved(), before);
    EXPECT_FALSE(action(objectName::undo)->isEnabled());
    EXPECT_EQ(painted({5, 0}), QColor(0, 0, 0));
    // The next stroke draws again.
    stroke({{1, 1}});
    EXPECT_NE(saved(), before);
}

TEST_F(Drawing, AStrokeThatChangesNothingIsNoChange)
{
    startWith(fileOf({planeOf(ColourMode::Colour8, walled, codes)}));
    chooseCode(0xFF);
    choose(objectName::pencil);
    stroke({{2, 0}, {2, 3}});
    EXPECT_FALSE(action(objectName::undo)->isEnabled());
    EXPECT_EQ(shownTitle(*form).find('*'), std::string::npos);
}

TEST_F(Drawing, ThePickerTakesTheUnitUnderIt)
{
    startWith(fileOf({planeOf(ColourMode::Colour8, walled, codes)}));
    choose(objectName::colourPicker);
    stroke({{2, 3}});
    EXPECT_FALSE(action(objectName::undo)->isEnabled());
    choose(objectName::pencil);
    stroke({{0, 0}});
    EXPECT_EQ(rowsOf(units(), codes), (Rows{"#.#..", "..#..", "..#..", "..#.."}));
}

const std::vector<Colour> redBlue{Colour{255, 0, 0}, Colour{0, 0, 255}};

TEST_F(Drawing, TheEraserDrawsEachCodingsTransparency)
{
    const Legend codes16{{'.', 0xF820}, {'t', transparencyCode16}};
    startWith(fileOf({planeOf(ColourMode::Colour16, {"...", "..."}, codes16)}));
    choose(objectName::eraser);
    stroke({{1, 0}, {1, 1}});
    EXPECT_EQ(rowsOf(units(), codes16), (Rows{".t.", ".t."}));
    EXPECT_EQ(form->pictureOnShow().pixel(1, 1), transparencyColour);

    // A colour table without a transparent entry gets one, with the stroke; undo takes both back.
    const Legend indices{{'.', 0}, {'b', 1}, {'t', 2}};
    startWith(fileOf({planeOf(ColourMode::Palette, {"..", "bb"}, indices)}, redBlue));
    ASSERT_EQ(label(objectName::coloursLabel), "2");
    choose(objectName::eraser);
    stroke({{0, 1}});
    EXPECT_EQ(rowsOf(units(), indices), (Rows{"..", "tb"}));
    EXPECT_EQ(form->document().palette(), (std::vector<Colour>{redBlue[0], redBlue[1], transparencyColour}));
    EXPECT_EQ(label(objectName::coloursLabel), "3");
    action(objectName::undo)->trigger();
    EXPECT_EQ(form->document().palette(), redBlue);
    EXPECT_EQ(rowsOf(units(), indices), (Rows{"..", "bb"}));
    EXPECT_EQ(label(objectName::coloursLabel), "2");
    // Once there, it is used again.
    action(objectName::redo)->trigger();
    stroke({{1, 0}});
    EXPECT_EQ(rowsOf(units(), indices), (Rows{".t", "tb"}));
    EXPECT_EQ(form->document().palette().size(), 3u);
}

TEST_F(Drawing, TheEraserSaysSoWhenAFullTableHasNoTransparency)
{
    std::vector<Colour> full;
    for (int i = 0; i < 256; ++i)
        full.push_back(Colour{static_cast<std::uint8_t>(i / 16 * 17), static_cast<std::uint8_t>(i % 16 * 17), 0});
    full[15] = Colour{0, 238, 17};  // not (0, 255, 0), which is transparent
    startWith(fileOf({CodePlane(2, 2, ColourMode::Palette, 3)}, full));
    ASSERT_EQ(form->document().palette().size(), 256u);
    const Bytes before = saved();
    choose(objectName::eraser);
    stroke({{0, 0}});
    ASSERT_EQ(toolkit.boxes.size(), 1u);
    EXPECT_EQ(toolkit.boxes[0].caption, "Warning:");
    EXPECT_EQ(saved(), before);
    EXPECT_FALSE(action(objectName::undo)->isEnabled());
}

TEST_F(Drawing, TheChooserOf8BitCodesHoldsAllOfThem)
{
    startWith(animation8(3, 2, false, {0x10}));
    ColourChooser* chooser = openChooser();
    EXPECT_EQ(chooser->findChild<QColorDialog*>(), nullptr);
    auto* grid = chooser->findChild<SwatchGrid*>(QLatin1String(objectName::colourGrid));
    ASSERT_EQ(grid->colours().size(), 256u);
    for (unsigned code = 0; code < 256; ++code) {
        const Colour shown = code == transparencyCode8 ? transparencyColour : colourTable8[code];
        EXPECT_EQ(grid->colours()[code], QColor(shown.red, shown.green, shown.blue)) << code;
    }
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(0xC0).center());
    EXPECT_EQ(chooser->unit(), transparencyCode8);
    EXPECT_EQ(text(chooser->findChild<QLabel*>(QLatin1String(objectName::colourDescription))),
              "Code 0xC0, transparent");
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(0x1F).center());
    EXPECT_EQ(text(chooser->findChild<QLabel*>(QLatin1String(objectName::colourDescription))), "Code 0x1F");
    close(chooser, true);
    choose(objectName::pencil);
    stroke({{2, 1}});
    EXPECT_EQ(units().at({2, 1}), 0x1F);

    // Cancel keeps the colour.
    chooser = openChooser();
    grid = chooser->findChild<SwatchGrid*>(QLatin1String(objectName::colourGrid));
    EXPECT_EQ(grid->chosen(), 0x1F);
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(0x33).center());
    close(chooser, false);
    stroke({{0, 0}});
    EXPECT_EQ(units().at({0, 0}), 0x1F);
}

TEST_F(Drawing, TheChooserOf16BitCodesSnapsToThem)
{
    const Legend codes16{{'.', 0xF820}};
    startWith(fileOf({planeOf(ColourMode::Colour16, {"...", "..."}, codes16)}));
    ColourChooser* chooser = openChooser();
    EXPECT_EQ(chooser->findChild<SwatchGrid*>(), nullptr);
    auto* dialog = chooser->findChild<QColorDialog*>(QLatin1String(objectName::colourDialog16));
    ASSERT_NE(dialog, nullptr);
    dialog->setCurrentColor(QColor(200, 100, 50));
    // 11001 01100 1 00110: the top five bits of each channel and the marker.
    EXPECT_EQ(chooser->unit(), 0xCB26);
    EXPECT_EQ(text(chooser->findChild<QLabel*>(QLatin1String(objectName::colourDescription))), "Code 0xCB26");
    close(chooser, true);
    choose(objectName::pencil);
    stroke({{0, 1}});
    EXPECT_EQ(units().at({0, 1}), 0xCB26);
    EXPECT_EQ(form->pictureOnShow().pixel(0, 1), (Colour{206, 99, 49}));
}

TEST_F(Drawing, TheChooserOfTheColourTableEditsAndAddsEntries)
{
    const Legend indices{{'.', 0}, {'b', 1}, {'n', 2}};
    startWith(fileOf({planeOf(ColourMode::Palette, {"..", "bb"}, indices)}, redBlue));
    ColourChooser* chooser = openChooser();
    auto* grid = chooser->findChild<SwatchGrid*>(QLatin1String(objectName::colourGrid));
    ASSERT_EQ(grid->colours().size(), 2u);
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(1).center());
    const auto channel = [&](const char* name) { return chooser->findChild<QSpinBox*>(QLatin1String(name)); };
    EXPECT_EQ(channel(objectName::entryBlue)->value(), 15);
    EXPECT_EQ(channel(objectName::entryRed)->maximum(), 15);
    channel(objectName::entryRed)->setValue(8);
    EXPECT_EQ(text(chooser->findChild<QLabel*>(QLatin1String(objectName::colourDescription))), "Colour 2 of 2: 0x80F");
    QTest::mouseClick(chooser->findChild<QPushButton*>(QLatin1String(objectName::addColour)), Qt::LeftButton);
    EXPECT_EQ(grid->colours().size(), 3u);
    EXPECT_EQ(chooser->unit(), 2);
    channel(objectName::entryGreen)->setValue(15);
    close(chooser, true);

    const std::vector<Colour> edited{redBlue[0], Colour{136, 0, 255}, Colour{136, 255, 255}};
    EXPECT_EQ(form->document().palette(), edited);
    EXPECT_EQ(label(objectName::coloursLabel), "3");
    EXPECT_EQ(form->pictureOnShow().pixel(0, 1), edited[1]);
    EXPECT_EQ(action(objectName::undo)->text().toStdString(), "Undo Edit colour table");
    choose(objectName::pencil);
    stroke({{1, 0}});
    EXPECT_EQ(rowsOf(units(), indices), (Rows{".n", "bb"}));
    // The edit and the stroke, each one step.
    action(objectName::undo)->trigger();
    action(objectName::undo)->trigger();
    EXPECT_EQ(form->document().palette(), redBlue);
    EXPECT_EQ(label(objectName::coloursLabel), "2");
    EXPECT_EQ(rowsOf(units(), indices), (Rows{"..", "bb"}));
}

TEST_F(Drawing, AFullColourTableTakesNoMoreEntries)
{
    std::vector<Colour> full(256, Colour{17, 34, 51});
    startWith(fileOf({CodePlane(2, 2, ColourMode::Palette, 0)}, full));
    ColourChooser* chooser = openChooser();
    EXPECT_EQ(chooser->findChild<SwatchGrid*>(QLatin1String(objectName::colourGrid))->colours().size(), 256u);
    EXPECT_FALSE(chooser->findChild<QPushButton*>(QLatin1String(objectName::addColour))->isEnabled());
    close(chooser, true);
    EXPECT_FALSE(action(objectName::undo)->isEnabled());
}

TEST_F(Drawing, TheOnionSkinShowsTheNeighbourFaintlyUnderTheFrame)
{
    MainWindow& f = startWith(animation8(4, 3, false, {0x00, 0xFF}));
    f.setZoom(2);
    f.showFrame(1);
    const auto painted = [&] {
        const QImage shot = area()->grab().toImage();
        return QColor(shot.pixel(area()->pictureRect().center()));
    };
    EXPECT_EQ(painted(), QColor(255, 255, 255));
    action(objectName::onionPrevious)->trigger();
    const QColor blended = painted();
    EXPECT_GT(blended.red(), 100);
    EXPECT_LT(blended.red(), 220);
    // Only the view: the picture and the file are the frame's.
    EXPECT_EQ(f.pictureOnShow().pixel(1, 1), (Colour{255, 255, 255}));
    EXPECT_FALSE(action(objectName::undo)->isEnabled());
    // The last frame has no next one; the first no previous one.
    action(objectName::onionPrevious)->trigger();
    action(objectName::onionNext)->trigger();
    EXPECT_EQ(painted(), QColor(255, 255, 255));
    f.showFrame(0);
    EXPECT_GT(painted().red(), 30);
    EXPECT_LT(painted().red(), 150);
    action(objectName::onionNext)->trigger();
    EXPECT_EQ(painted(), QColor(0, 0, 0));
}

}  // namespace
}  // namespace tarvin::test
