#include "ui_fixture.h"
#include "ui/object_names.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QWindow>

#include "files/input_file.h"
#include "support/sba_bytes.h"
#include "ui/settings.h"

namespace tarvin::test {

QApplication& application()
{
    // Static because QApplication keeps references to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        auto* made = new QApplication(argc, argv);
        static const TempFolder settings;
        useSettingsIn(QString::fromStdString(settings.root().string()));
        return made;
    }();
    return *app;
}

void useSettingsIn(const QString& folder)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
    // The desktop's recently-used list, which the window writes beside its settings.
    qputenv("XDG_DATA_HOME", (folder + QStringLiteral("/data")).toLocal8Bit());
}

QObject* findNamed(const QObject& window, const char* name, const QMetaObject& type)
{
    const QLatin1String wanted(name);
    // Breadth first, so that a control is found before anything nested inside it.
    std::deque<const QObject*> pending{&window};
    while (!pending.empty()) {
        const QObject* parent = pending.front();
        pending.pop_front();
        for (QObject* child : parent->children()) {
            // A menu is a window of its own too, a popup, but part of this one.
            const auto* widget = qobject_cast<const QWidget*>(child);
            if (widget != nullptr && widget->isWindow() && widget->windowType() != Qt::Popup)
                continue;
            // The type is part of the match, which is what makes the static_cast in control()
            // valid; an object with the right name and another type is passed over and searched
            // inside.
            if (child->objectName() == wanted && child->metaObject()->inherits(&type))
                return child;
            pending.push_back(child);
        }
    }
    ADD_FAILURE() << "no " << type.className() << " named " << name << " in " << window.objectName().toStdString();
    return nullptr;
}

std::optional<DialogAnswer> ScriptedToolkit::runFileDialog(const FileDialog& dialog)
{
    // Recorded before an answer is looked for, so a dialog without one is on the list as well. A
    // queued nullopt is a cancel and no failure.
    dialogs.push_back(SeenDialog{dialog.kind(), dialog.filter, dialog.filterIndex, dialog.title, dialog.defaultExt,
                                 dialog.multiSelect, dialog.fileName, dialog.options, dialog.option});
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
    // Stays false for a box raised while the window is still being constructed, as start() shows
    // it only afterwards.
    bool shown = false;
    for (QWidget* window : QApplication::topLevelWidgets())
        shown = shown || (qobject_cast<MainWindow*>(window) != nullptr && window->isVisible());
    boxes.push_back(Box{caption, text, shown});
}

SaveAnswer ScriptedToolkit::askToSave(const std::string& caption, const std::string& text)
{
    saveQuestions.push_back(caption + ": " + text);
    if (saveAnswers.empty())
        return SaveAnswer::Discard;
    const SaveAnswer next = saveAnswers.front();
    saveAnswers.pop_front();
    return next;
}

bool ScriptedToolkit::askYesNo(const std::string& caption, const std::string& text)
{
    yesNoQuestions.push_back(caption + ": " + text);
    if (yesNoAnswers.empty())
        return false;
    const bool next = yesNoAnswers.front();
    yesNoAnswers.pop_front();
    return next;
}

bool ScriptedToolkit::askToReplace(const std::string& caption, const std::string& text)
{
    replaceQuestions.push_back(caption + ": " + text);
    if (replaceAnswers.empty())
        return true;
    const bool next = replaceAnswers.front();
    replaceAnswers.pop_front();
    return next;
}

std::chrono::steady_clock::time_point ScriptedToolkit::now() const
{
    return fakeTime ? *fakeTime : ToolkitRunner::now();
}

Bytes sbaFile(int width, int height, bool loop, std::uint8_t recordType, const std::vector<Bytes>& records)
{
    std::vector<support::SbaRecord> all;
    for (const Bytes& record : records)
        all.push_back({recordType, record});
    // Each of these header fields is one byte, so sizes and the number of records must stay within
    // 255; 256 would be written as 0.
    return support::sbaFile({.width = static_cast<std::uint8_t>(width),
                             .height = static_cast<std::uint8_t>(height),
                             .frameCount = static_cast<std::uint8_t>(records.size()),
                             .loop = static_cast<std::uint8_t>(loop ? 1 : 0)},
                            all);
}

Bytes filledFrame(int count, std::uint8_t code)
{
    Bytes out;
    // A run holds at most 127 pixels, so 300 pixels become runs of 127, 127 and 46. A count of 254
    // gives two runs and no empty third; zero gives no bytes.
    for (; count > 0; count -= 127)
        out.insert(out.end(), {static_cast<std::uint8_t>(std::min(count, 127)), code});
    return out;
}

Bytes filledFrame16(int count, std::uint16_t code)
{
    Bytes out;
    // Three bytes a run, the code low byte first: 0x1234 is written as 0x34, 0x12.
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

WindowTest::WindowTest()
{
    application();
    // This has to follow application(), whose first call points the settings at a shared folder
    // and would undo it.
    useSettingsIn(QString::fromStdString(settingsFolder_.root().string()));
    ProgramSettings().setValue(QLatin1String(zoomKey), 1);
}

WindowTest::~WindowTest()
{
    // The application is never deleted, so nothing would wait for the work a closed window abandoned (the
    // program's QApplication does, as it goes): it would go on through the statics torn down at exit, or
    // into the next test's settings. Stopped, it ends within a wait slice; a stalled pipe's bound is the
    // most anything may keep it.
    form.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto bound = std::chrono::duration_cast<std::chrono::milliseconds>(2 * streamWait);
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(static_cast<int>(bound.count())))
        << "work of a closed window still runs";
}

MainWindow& WindowTest::start(const std::vector<std::string>& arguments)
{
    QStringList list{QStringLiteral("tarvin")};
    for (const std::string& argument : arguments)
        list.push_back(QString::fromStdString(argument));
    form = std::make_unique<MainWindow>(toolkit, list);
    form->setPlaybackPause(std::chrono::milliseconds(1));
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    return *form;
}

MainWindow& WindowTest::startWith(const Bytes& bytes, const std::string& name)
{
    return start({folder.write(name, bytes)});
}

std::vector<std::chrono::milliseconds> WindowTest::playAndRunOut(const std::function<void(int)>& between)
{
    std::vector<std::chrono::milliseconds> waits;
    QTest::mouseClick(control<QPushButton>(*form, objectName::playButton), Qt::LeftButton);
    for (int due = 2; form->playback().isPlaying(); ++due) {
        if (due > 10000) {
            ADD_FAILURE() << "playback did not end";
            break;
        }
        if (between)
            between(due);
        waits.push_back(runOutPause());
    }
    return waits;
}

std::chrono::milliseconds WindowTest::runOutPause()
{
    auto* timer = form->findChild<QTimer*>(QLatin1String(objectName::playbackTimer));
    if (timer == nullptr || !timer->isActive()) {
        ADD_FAILURE() << "playback waits for no timer";
        return {};
    }
    const std::chrono::milliseconds wait = timer->intervalAsDuration();
    timer->stop();
    if (toolkit.fakeTime)
        *toolkit.fakeTime += wait;
    QMetaObject::invokeMethod(timer, "timeout");
    return wait;
}

std::uint8_t WindowTest::codeOnShow() const
{
    const Picture& picture = form->pictureOnShow();
    EXPECT_FALSE(picture.isNull());
    EXPECT_EQ(picture.format(), PixelFormat::Indexed8);
    // The checks above do not end the test, so a null picture is still possible here and gives 0.
    return picture.isNull() ? 0 : picture.pixelIndex(0, 0);
}

std::string WindowTest::text(const QLabel* label) const
{
    return label->text().toStdString();
}

std::string shownTitle(const QWidget& window)
{
    const QWindow* handle = window.windowHandle();
    EXPECT_NE(handle, nullptr) << "the window was never shown";
    return handle != nullptr ? handle->title().toStdString() : std::string();
}

WindowSnapshot snapshotOf(const MainWindow& f)
{
    const Animation& doc = f.document();
    WindowSnapshot s{};
    for (const CodedFrame& frame : doc.frames())
        s.frames.emplace_back(frame.size, frame.data.toVector());
    s.currentFrame = doc.currentFrame();
    s.lastFrame = doc.lastFrame();
    s.width = doc.frameWidth();
    s.height = doc.frameHeight();
    s.mode = doc.colourMode();
    s.palette = doc.palette();
    s.totalSize = doc.totalSize();
    for (const char* label :
         {objectName::dimensionsLabel, objectName::sizeLabel, objectName::frameLabel, objectName::coloursLabel})
        s.labels.push_back(control<QLabel>(f, label)->text().toStdString());
    s.loop = control<QCheckBox>(f, objectName::loopBox)->isChecked();
    for (const char* widget :
         {objectName::playButton, objectName::previousButton, objectName::nextButton, objectName::loopBox})
        s.enabled.push_back(control<QWidget>(f, widget)->isEnabled());
    for (const char* action : {objectName::saveAs, objectName::addFrame, objectName::deleteFrame,
                               objectName::exportFrame, objectName::exportAllFrames})
        s.enabled.push_back(control<QAction>(f, action)->isEnabled());
    const Picture& picture = f.pictureOnShow();
    s.pictureWidth = picture.width();
    s.pictureHeight = picture.height();
    s.pictureBits = picture.bits();
    return s;
}

}  // namespace tarvin::test
