#include "ui_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "support/sba_bytes.h"

namespace tarvin::test {

QApplication& application()
{
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

std::optional<DialogAnswer> ScriptedToolkit::runFileDialog(const FileDialog& dialog)
{
    dialogs.push_back(SeenDialog{dialog.kind(), dialog.filter, dialog.filterIndex, dialog.title, dialog.defaultExt,
                                 dialog.multiSelect, dialog.fileName});
    if (answers.empty()) {
        ADD_FAILURE() << "a file dialog ran without a scripted answer";
        return std::nullopt;
    }
    std::optional<DialogAnswer> next = answers.front();
    answers.pop_front();
    return next;
}

void ScriptedToolkit::messageBox(const std::string& caption, const std::string& text)
{
    bool shown = false;
    for (QWidget* window : QApplication::topLevelWidgets())
        shown = shown || (qobject_cast<TForm1*>(window) != nullptr && window->isVisible());
    boxes.push_back(Box{caption, text, shown});
}

void ScriptedToolkit::processEvents()
{
    ToolkitRunner::processEvents();
    ++processEventsCalls;
    if (onProcessEvents)
        onProcessEvents(processEventsCalls);
}

void ScriptedToolkit::sleep(std::chrono::milliseconds pause)
{
    if (onSleep)
        onSleep();
    ToolkitRunner::sleep(pause);
}

Bytes sbaFile(int width, int height, bool loop, std::uint8_t recordType, const std::vector<Bytes>& records)
{
    std::vector<support::SbaRecord> all;
    for (const Bytes& record : records)
        all.push_back({recordType, record});
    return support::sbaFile({.width = static_cast<std::uint8_t>(width),
                             .height = static_cast<std::uint8_t>(height),
                             .frameCount = static_cast<std::uint8_t>(records.size()),
                             .loop = static_cast<std::uint8_t>(loop ? 1 : 0)},
                            all);
}

Bytes filledFrame(int count, std::uint8_t code)
{
    Bytes out;
    for (; count > 0; count -= 127)
        out.insert(out.end(), {static_cast<std::uint8_t>(std::min(count, 127)), code});
    return out;
}

Bytes filledFrame16(int count, std::uint16_t code)
{
    Bytes out;
    for (; count > 0; count -= 127)
        out.insert(out.end(), {static_cast<std::uint8_t>(std::min(count, 127)), static_cast<std::uint8_t>(code & 0xFF),
                               static_cast<std::uint8_t>(code >> 8)});
    return out;
}

Bytes animation8(int width, int height, bool loop, const std::vector<std::uint8_t>& codes)
{
    std::vector<Bytes> frames;
    for (std::uint8_t code : codes)
        frames.push_back(filledFrame(width * height, code));
    return sbaFile(width, height, loop, 4, frames);
}

WindowTest::~WindowTest() = default;

TForm1& WindowTest::start(const std::vector<std::string>& arguments)
{
    QStringList list{QStringLiteral("tarvin")};
    for (const std::string& argument : arguments)
        list.push_back(QString::fromStdString(argument));
    form = std::make_unique<TForm1>(toolkit, list);
    form->pause = std::chrono::milliseconds(1);
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    return *form;
}

TForm1& WindowTest::startWith(const Bytes& bytes, const std::string& name)
{
    return start({folder.write(name, bytes)});
}

std::uint8_t WindowTest::codeOnShow() const
{
    const Picture& picture = form->Image1->picture();
    EXPECT_FALSE(picture.isNull());
    EXPECT_EQ(picture.format(), PixelFormat::Indexed8);
    return picture.isNull() ? 0 : picture.pixelIndex(0, 0);
}

std::string WindowTest::text(const QLabel* label) const
{
    return label->text().toStdString();
}

WindowSnapshot snapshotOf(const TForm1& f)
{
    WindowSnapshot s{};
    for (const img& frame : f.doc.frames)
        s.frames.emplace_back(frame.size, frame.data);
    s.currentFrame = f.doc.currentFrame;
    s.lastFrame = f.doc.lastFrame;
    s.width = f.doc.frameWidth;
    s.height = f.doc.frameHeight;
    s.paletteMode = f.doc.paletteMode;
    s.highColour = f.doc.highColour;
    s.palette = f.doc.palette;
    s.totalSize = f.doc.totalSize;
    for (const QLabel* label : {f.Label5, f.Label7, f.Label8, f.Label12})
        s.labels.push_back(label->text().toStdString());
    s.loop = f.CheckBox1->isChecked();
    for (const QWidget* w : {static_cast<const QWidget*>(f.Button1), static_cast<const QWidget*>(f.Button2),
                             static_cast<const QWidget*>(f.Button3), static_cast<const QWidget*>(f.CheckBox1)})
        s.enabled.push_back(w->isEnabled());
    for (const QAction* a : {f.save1, f.AddFrame1, f.Delframe1, f.Exportframe1, f.Exportallframes2})
        s.enabled.push_back(a->isEnabled());
    const Picture& picture = f.Image1->picture();
    s.pictureWidth = picture.width();
    s.pictureHeight = picture.height();
    s.pictureBits = picture.bits();
    return s;
}

}  // namespace tarvin::test
