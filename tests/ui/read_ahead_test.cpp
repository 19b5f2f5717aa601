// The animation named on the command line, read on a thread of its own while the window is made: the
// window opens it exactly as it would have read it itself, failures included.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>

#include "ui/object_names.h"
#include "ui/read_ahead.h"
#include "ui_fixture.h"

namespace tarvin::test {
namespace {

struct ReadCase {
    const char* name;
    Bytes file;  // empty: no file there
};

Bytes cut(Bytes bytes, std::size_t count)
{
    bytes.resize(bytes.size() - count);
    return bytes;
}

Bytes paletteAnimation()
{
    Bytes file = sbaFile(3, 3, true, 6, {Bytes{0x0F, 0xF0, 0x00, 0xFF}});
    const Bytes frames = sbaFile(3, 3, true, 7, {filledFrame(9, 1), filledFrame(9, 0)});
    file.insert(file.end(), frames.begin() + 18, frames.end());
    return file;
}

const ReadCase readCases[] = {
    {"two 8-bit frames, loop off", animation8(2, 2, false, {1, 2})},
    {"16-bit, loop on", sbaFile(2, 1, true, 9, {filledFrame16(2, 0x1234), filledFrame16(2, 0x0F00)})},
    {"palette, loop on", paletteAnimation()},
    // Fails after it has handed over the size and the loop flag.
    {"last record cut short", cut(sbaFile(2, 2, true, 4, {filledFrame(4, 1), filledFrame(4, 2)}), 1)},
    {"header only", cut(animation8(1, 1, true, {1}), 5)},
    {"palette record alone", sbaFile(3, 3, false, 6, {Bytes{0x0F, 0xF0}})},
    {"no file", {}},
};

class ReadAheadWindow : public WindowTest { };

TEST_F(ReadAheadWindow, OpensAsTheWindowReadsItself)
{
    for (const ReadCase& c : readCases) {
        const std::string name = c.file.empty() ? folder.path("missing.sba") : folder.write("anim.sba", c.file);
        const QStringList arguments{QStringLiteral("tarvin"), QString::fromStdString(name)};

        ScriptedToolkit itself;
        const MainWindow read(itself, arguments);
        ReadAhead ahead(name);
        ScriptedToolkit taking;
        const MainWindow took(taking, arguments, &ahead);

        EXPECT_TRUE(ahead.taken()) << c.name;
        EXPECT_TRUE(snapshotOf(took) == snapshotOf(read)) << c.name;
        EXPECT_EQ(took.windowTitle(), read.windowTitle()) << c.name;
        ASSERT_EQ(taking.boxes.size(), itself.boxes.size()) << c.name;
        for (std::size_t k = 0; k < itself.boxes.size(); ++k) {
            EXPECT_EQ(taking.boxes[k].caption, itself.boxes[k].caption) << c.name;
            EXPECT_EQ(taking.boxes[k].text, itself.boxes[k].text) << c.name;
        }
    }
}

// A read of another file than the one named is not taken: the window reads its own.
TEST_F(ReadAheadWindow, AReadOfAnotherFileIsLeft)
{
    const std::string named = folder.write("named.sba", animation8(1, 1, false, {7}));
    ReadAhead other(folder.write("other.sba", animation8(1, 1, false, {9, 9})));
    const MainWindow f(toolkit, {QStringLiteral("tarvin"), QString::fromStdString(named)}, &other);
    EXPECT_FALSE(other.taken());
    EXPECT_EQ(f.document().frameCount(), 1);
    EXPECT_EQ(f.pictureOnShow().pixelIndex(0, 0), 7);
}

// The file's identity comes with the read: saving over the file it came from, unchanged since, asks nothing.
TEST_F(ReadAheadWindow, TheFileReadIsTheAnimationsOwn)
{
    const std::string name = folder.write("own.sba", animation8(1, 1, false, {1, 2}));
    ReadAhead ahead(name);
    MainWindow f(toolkit, {QStringLiteral("tarvin"), QString::fromStdString(name)}, &ahead);
    control<QCheckBox>(f, objectName::loopBox)->click();
    toolkit.answer(name, 2);
    control<QAction>(f, objectName::saveAs)->trigger();
    EXPECT_TRUE(toolkit.replaceQuestions.empty());
    EXPECT_TRUE(toolkit.yesNoQuestions.empty());
    EXPECT_EQ(readFile(name), animation8(1, 1, true, {1, 2}));
}

}  // namespace
}  // namespace tarvin::test
