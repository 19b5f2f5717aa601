// The desktop's recently-used list: this program's entries made and brought up to date, everyone else's
// kept, a file that is no such list never replaced.

#include <gtest/gtest.h>

#include <QAction>
#include <QDomDocument>
#include <QFile>
#include <QTest>
#include <QTextStream>
#include <QUrl>

#include "support/temp_folder.h"
#include "ui/object_names.h"
#include "ui/recently_used.h"
#include "ui/settings.h"
#include "ui_fixture.h"

namespace tarvin::test {
namespace {

const QDateTime firstUse(QDate(2026, 12, 30), QTime(10, 0, 0, 250), Qt::UTC);
const QDateTime secondUse(QDate(2026, 12, 31), QTime(6, 30), Qt::UTC);

// Another program's list: its entry for another file, and one for our file that another program used,
// with a group and a private block this program knows nothing about.
const char* const othersList = R"(<?xml version="1.0" encoding="UTF-8"?>
<xbel version="1.0"
      xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks"
      xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info"
>
  <bookmark href="file:///home/u/Letter.odt" added="2026-12-01T09:00:00.000000Z" modified="2026-12-01T09:00:00.000000Z" visited="2026-12-01T09:00:00.000000Z">
    <info>
      <metadata owner="http://freedesktop.org">
        <mime:mime-type type="application/vnd.oasis.opendocument.text"/>
        <bookmark:groups><bookmark:group>Office</bookmark:group></bookmark:groups>
        <bookmark:applications>
          <bookmark:application name="Writer" exec="&apos;writer %u&apos;" modified="2026-12-01T09:00:00Z" count="3"/>
        </bookmark:applications>
      </metadata>
      <metadata owner="http://example.org/private"><secret level="2"/></metadata>
    </info>
  </bookmark>
  <bookmark href="file:///home/u/an%20anim%C3%A4tion.sba" added="2026-12-02T08:00:00Z" modified="2026-12-02T08:00:00Z" visited="2026-12-02T08:00:00Z">
    <info>
      <metadata owner="http://freedesktop.org">
        <mime:mime-type type="application/x-sba"/>
        <bookmark:applications>
          <bookmark:application name="Viewer" exec="&apos;viewer %f&apos;" modified="2026-12-02T08:00:00Z" count="1"/>
        </bookmark:applications>
      </metadata>
    </info>
  </bookmark>
</xbel>
)";

QDomDocument readList(const QString& name)
{
    QFile file(name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    QDomDocument doc;
    EXPECT_TRUE(doc.setContent(&file));
    return doc;
}

QList<QDomElement> elements(const QDomElement& parent, const QString& name)
{
    QList<QDomElement> found;
    for (QDomElement e = parent.firstChildElement(name); !e.isNull(); e = e.nextSiblingElement(name))
        found.push_back(e);
    return found;
}

QDomElement bookmarkOf(const QDomDocument& doc, const QString& path)
{
    for (const QDomElement& e : elements(doc.documentElement(), QStringLiteral("bookmark")))
        if (QUrl(e.attribute(QStringLiteral("href"))) == QUrl::fromLocalFile(path))
            return e;
    return {};
}

QDomElement applicationOf(const QDomElement& bookmark, const QString& name)
{
    const QDomElement applications =
        bookmark.firstChildElement("info").firstChildElement("metadata").firstChildElement("bookmark:applications");
    for (const QDomElement& e : elements(applications, QStringLiteral("bookmark:application")))
        if (e.attribute(QStringLiteral("name")) == name)
            return e;
    return {};
}

QString text(const QDomElement& element)
{
    QString out;
    QTextStream stream(&out);
    element.save(stream, 0);
    return out;
}

void writeFile(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class RecentlyUsed : public ::testing::Test {
protected:
    QString path(const char* name) const { return QString::fromStdString(folder_.path(name)); }
    TempFolder folder_;
};

TEST_F(RecentlyUsed, AFirstUseMakesTheListWithOneEntry)
{
    application();
    const QString list = path("data/recently-used.xbel");
    ASSERT_TRUE(addRecentlyUsed(list, "/home/u/bounce.sba", "application/x-sba", firstUse));
    const QDomDocument doc = readList(list);
    EXPECT_EQ(doc.documentElement().tagName(), "xbel");
    EXPECT_EQ(doc.documentElement().attribute("xmlns:bookmark"),
              "http://www.freedesktop.org/standards/desktop-bookmarks");
    ASSERT_EQ(elements(doc.documentElement(), "bookmark").size(), 1);
    const QDomElement bookmark = bookmarkOf(doc, "/home/u/bounce.sba");
    ASSERT_FALSE(bookmark.isNull());
    EXPECT_EQ(bookmark.attribute("href"), "file:///home/u/bounce.sba");
    for (const char* stamp : {"added", "modified", "visited"})
        EXPECT_EQ(bookmark.attribute(stamp), "2026-12-30T10:00:00.250Z") << stamp;
    const QDomElement metadata = bookmark.firstChildElement("info").firstChildElement("metadata");
    EXPECT_EQ(metadata.attribute("owner"), "http://freedesktop.org");
    EXPECT_EQ(metadata.firstChildElement("mime:mime-type").attribute("type"), "application/x-sba");
    const QDomElement ours = applicationOf(bookmark, "Tarvin");
    ASSERT_FALSE(ours.isNull());
    EXPECT_EQ(ours.attribute("exec"), "'tarvin %f'");
    EXPECT_EQ(ours.attribute("count"), "1");
}

// Our entry for a file another program used too: its application kept beside ours, the first use's date
// kept; every other entry as it was, to the last attribute.
TEST_F(RecentlyUsed, AnotherUseUpdatesOurEntryAndKeepsEveryoneElses)
{
    application();
    const QString list = path("recently-used.xbel");
    writeFile(list, othersList);
    const QString animation = QString::fromUtf8("/home/u/an animätion.sba");
    const QDomDocument before = readList(list);
    const QString letterText = text(bookmarkOf(before, "/home/u/Letter.odt"));
    ASSERT_TRUE(letterText.contains("secret")) << letterText.toStdString();

    ASSERT_TRUE(addRecentlyUsed(list, animation, "application/x-sba", firstUse));
    ASSERT_TRUE(addRecentlyUsed(list, animation, "application/x-sba", secondUse));
    const QDomDocument doc = readList(list);
    ASSERT_EQ(elements(doc.documentElement(), "bookmark").size(), 2);
    EXPECT_EQ(text(bookmarkOf(doc, "/home/u/Letter.odt")), letterText);
    const QDomElement bookmark = bookmarkOf(doc, animation);
    ASSERT_FALSE(bookmark.isNull());
    EXPECT_EQ(bookmark.attribute("added"), "2026-12-02T08:00:00Z");
    EXPECT_EQ(bookmark.attribute("modified"), "2026-12-31T06:30:00.000Z");
    EXPECT_EQ(applicationOf(bookmark, "Viewer").attribute("count"), "1");
    EXPECT_EQ(applicationOf(bookmark, "Tarvin").attribute("count"), "2");
    EXPECT_EQ(applicationOf(bookmark, "Tarvin").attribute("modified"), "2026-12-31T06:30:00.000Z");
    // The prefixes stay declared once, where they were.
    QFile written(list);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()).count("xmlns:bookmark"), 1);
}

// A file at the list's place that is not a list stays, byte for byte.
TEST_F(RecentlyUsed, AFileThatIsNoListIsLeftAlone)
{
    application();
    const QString list = path("recently-used.xbel");
    for (const QByteArray& bytes :
         {QByteArray("<xbel version=\"1.0\"><bookmark href="), QByteArray("<opml/>"), QByteArray("\x89PNG\r\n", 6)}) {
        SCOPED_TRACE(bytes.toStdString());
        writeFile(list, bytes);
        EXPECT_FALSE(addRecentlyUsed(list, "/home/u/bounce.sba", "application/x-sba", firstUse));
        QFile file(list);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), bytes);
    }
}

class RecentlyUsedWindow : public WindowTest { };

// An animation opened at start, another opened from the menu and one saved under a new name are in the
// desktop's list, each once, the one opened twice counted twice.
TEST_F(RecentlyUsedWindow, OpenedAndSavedAnimationsGoToTheDesktopsList)
{
    const std::string first = folder.write("first.sba", animation8(1, 1, false, {1}));
    const std::string second = folder.write("second.sba", animation8(1, 1, true, {2}));
    MainWindow& f = start({first});
    toolkit.answer(second);
    control<QAction>(f, objectName::open)->trigger();
    f.openAnimation(first);
    toolkit.answer(folder.path("saved.sba"), 2);
    control<QAction>(f, objectName::saveAs)->setEnabled(true);
    control<QAction>(f, objectName::saveAs)->trigger();

    const QDomDocument doc = readList(QString::fromStdString(settingsFolder_.path("data/recently-used.xbel")));
    EXPECT_EQ(elements(doc.documentElement(), "bookmark").size(), 3);
    for (const auto& [name, count] :
         {std::pair{first, "2"}, std::pair{second, "1"}, std::pair{folder.path("saved.sba"), "1"}}) {
        const QDomElement bookmark = bookmarkOf(doc, QString::fromStdString(name));
        ASSERT_FALSE(bookmark.isNull()) << name;
        EXPECT_EQ(applicationOf(bookmark, "Tarvin").attribute("count"), count) << name;
    }
}

// The animation named at start goes to the lists once the window has painted it, not before: writing
// them waits for the disk. A window that goes before it is ever shown still writes them.
TEST_F(RecentlyUsedWindow, AnAnimationOpenedAtStartIsListedOnceItIsOnScreen)
{
    const std::string first = folder.write("first.sba", animation8(1, 1, false, {1}));
    const QString list = QString::fromStdString(settingsFolder_.path("data/recently-used.xbel"));
    const auto listed = [&] {
        return QFile::exists(list) && !bookmarkOf(readList(list), QString::fromStdString(first)).isNull()
               && ProgramSettings().value(QLatin1String(recentFilesKey)).toStringList()
                      == QStringList{QString::fromStdString(first)};
    };
    for (const bool shown : {true, false}) {
        QFile::remove(list);
        ProgramSettings().remove(QLatin1String(recentFilesKey));
        form =
            std::make_unique<MainWindow>(toolkit, QStringList{QStringLiteral("tarvin"), QString::fromStdString(first)});
        EXPECT_FALSE(QFile::exists(list)) << shown;
        EXPECT_TRUE(ProgramSettings().value(QLatin1String(recentFilesKey)).isNull()) << shown;
        if (shown) {
            form->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
            EXPECT_TRUE(QTest::qWaitFor(listed));
        } else {
            form.reset();
            EXPECT_TRUE(listed());
        }
    }
}

}  // namespace
}  // namespace tarvin::test
