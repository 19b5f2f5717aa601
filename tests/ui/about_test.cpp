/*
 * Checks the about window through real widgets: its captions, fonts and layout, its two links, and
 * how the main window shows and hides it. The fixture starts the main window first and gives it as
 * parent to a ready about window, which tests then reach by object name, click, or open with the
 * main window's "about" action. Link clicks go through QDesktopServices, where one test puts its
 * own receiver for the "https" scheme. The last test leaves the fixture's window aside and has the
 * main window call a maker.
 */
#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <QWindow>

#include "ui/about_window.h"
#include "ui_fixture.h"

namespace tarvin::test {
namespace {

// Takes the place of the browser for "https" addresses.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // In click order, which the test relies on when it compares by index.
    std::vector<QUrl> opened;

public slots:
    // QDesktopServices calls this by its name as a string, so it must stay a slot of a Q_OBJECT
    // class; that is also why the .moc file is included at the end.
    void open(const QUrl& url) { opened.push_back(url); }
};

// As the program makes it: owned by the main window, and destroyed before it.
class About : public WindowTest {
protected:
    // The base part, with the main window, outlives this member. The child therefore leaves its
    // parent's list first; a parent destroyed earlier would delete an object that is not on the
    // heap.
    About() : form2(&start()) { form2.show(); }
    AboutWindow form2;
};

TEST_F(About, LabelsAndLinks)
{
    const std::vector<std::pair<QLabel*, const char*>> labels{{control<QLabel>(form2, "Label1"), "\u2709"},
                                                              {control<QLabel>(form2, "Label2"), "Created by"},
                                                              {control<QLabel>(form2, "Label3"), "Ostrel."},
                                                              {control<QLabel>(form2, "Label4"), "Testing by"},
                                                              {control<QLabel>(form2, "Label5"), "Durnal"},
                                                              {control<QLabel>(form2, "Label6"), "Disscussion (RUS):"},
                                                              {control<QLabel>(form2, "Label7"), "Disscussion (EN):"}};
    for (const auto& [label, caption] : labels) {
        EXPECT_EQ(label->text().toStdString(), caption);
        // A second child with the same object name could be found instead, so this also guards the
        // uniqueness of the names.
        EXPECT_EQ(form2.findChild<QLabel*>(label->objectName()), label);
    }
    EXPECT_EQ(form2.windowTitle().toStdString(), "Contacts");
    EXPECT_EQ(control<QPushButton>(form2, "Button1")->text().toStdString(), "close");
    // The expected text is derived from the address constant, so a changed address needs no change
    // here.
    EXPECT_EQ(control<LinkLabel>(form2, "Label8")->text(), shortLink(QString::fromUtf8(linkAddressRus)));
    EXPECT_EQ(control<LinkLabel>(form2, "Label9")->text(), shortLink(QString::fromUtf8(linkAddressEn)));
    for (QLabel* link : {static_cast<QLabel*>(control<LinkLabel>(form2, "Label8")),
                         static_cast<QLabel*>(control<LinkLabel>(form2, "Label9"))}) {
        EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_TRUE(link->font().underline());
        EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(Qt::blue));
    }
    // The names and the button are bold, the rest in the window's font.
    const std::vector<std::pair<QWidget*, bool>> bold{
        {control<QLabel>(form2, "Label2"), false},    {control<QLabel>(form2, "Label3"), true},
        {control<QLabel>(form2, "Label4"), false},    {control<QLabel>(form2, "Label5"), true},
        {control<QLabel>(form2, "Label6"), false},    {control<QLabel>(form2, "Label7"), false},
        {control<LinkLabel>(form2, "Label8"), false}, {control<QPushButton>(form2, "Button1"), true}};
    for (const auto& [widget, isBold] : bold)
        EXPECT_EQ(widget->font().bold(), isBold) << widget->objectName().toStdString();
    // Labels do not run into each other or out of the window.
    EXPECT_LE(control<QLabel>(form2, "Label6")->geometry().right(),
              control<LinkLabel>(form2, "Label8")->geometry().left());
    // QRect::right() is left + width - 1: a label 10 pixels wide at 0 ends at 9, so its neighbour
    // may start at 9 or later.
    EXPECT_LE(control<QLabel>(form2, "Label7")->geometry().right(),
              control<LinkLabel>(form2, "Label9")->geometry().left());
    EXPECT_LE(control<QLabel>(form2, "Label2")->geometry().right(),
              control<QLabel>(form2, "Label3")->geometry().left());
    EXPECT_LE(control<QLabel>(form2, "Label4")->geometry().right(),
              control<QLabel>(form2, "Label5")->geometry().left());
    // Columns count from 0, so in a window 300 wide the last one is 299 and the comparison is
    // strict.
    for (QLabel* link : {static_cast<QLabel*>(control<LinkLabel>(form2, "Label8")),
                         static_cast<QLabel*>(control<LinkLabel>(form2, "Label9"))})
        EXPECT_LT(link->geometry().right(), form2.width());
    // The licence, on a line of its own under the close button.
    const QLabel* licence = control<QLabel>(form2, "Label10");
    EXPECT_EQ(licence->text().toStdString(), "Licence GPL-3.0-or-later");
    EXPECT_GT(licence->geometry().top(), control<QPushButton>(form2, "Button1")->geometry().bottom());
    EXPECT_LE(licence->geometry().bottom(), form2.height());
    EXPECT_GE(licence->geometry().left(), 0);
    EXPECT_LT(licence->geometry().right(), form2.width());
}

TEST(ShortLink, IsTheHostFollowedByDots)
{
    // Scheme, port, path and query all drop out: the third address loses ":8080" and "/t?id=5".
    // The dots come even when the path is a bare "/", as in the second.
    const std::vector<std::pair<const char*, const char*>> cases{
        {"https://forum.example.org/ru/thread", "forum.example.org/..."},
        {"http://example.org/", "example.org/..."},
        {"https://a.example.org:8080/t?id=5", "a.example.org/..."}};
    for (const auto& [address, shown] : cases)
        EXPECT_EQ(shortLink(QString::fromUtf8(address)).toStdString(), shown);
}

TEST_F(About, LinksOpenTheirAddresses)
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QTest::mouseClick(control<LinkLabel>(form2, "Label8"), Qt::LeftButton);
    QTest::mouseClick(control<LinkLabel>(form2, "Label9"), Qt::LeftButton);
    // The registration is global and refers to a local object, so it ends before the assertion
    // below, which can leave the test early.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    // Two arrivals also show that both addresses are "https", the one scheme the catcher is
    // registered for.
    ASSERT_EQ(catcher.opened.size(), 2u);
    EXPECT_EQ(catcher.opened[0], QUrl(QString::fromUtf8(linkAddressRus)));
    EXPECT_EQ(catcher.opened[1], QUrl(QString::fromUtf8(linkAddressEn)));
}

TEST_F(About, ShownBesideTheMainWindowAndHiddenAgain)
{
    // The fixture has already shown the window; hidden here, its next appearance can only come
    // from the action.
    form2.hide();
    MainWindow& f = *form;
    f.setAboutWindow(&form2);
    // Turns null if the window is destroyed, which makes a deletion on closing visible further
    // down.
    const QPointer<AboutWindow> alive(&form2);
    // A window of its own, owned by the main window: the main window has the only taskbar entry.
    EXPECT_TRUE(form2.isWindow());
    EXPECT_EQ(form2.parentWidget(), &f);
    EXPECT_EQ(form2.windowType(), Qt::Tool);
    EXPECT_FALSE(form2.testAttribute(Qt::WA_DeleteOnClose));

    control<QAction>(f, "about")->trigger();
    EXPECT_TRUE(form2.isVisible());
    EXPECT_FALSE(form2.isModal());
    EXPECT_EQ(form2.windowModality(), Qt::NonModal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The native window handle is null until one has been created, and the next line goes through
    // it.
    ASSERT_NE(form2.windowHandle(), nullptr);
    EXPECT_EQ(form2.windowHandle()->transientParent(), f.windowHandle());
    QTest::mouseClick(control<QPushButton>(form2, "Button1"), Qt::LeftButton);
    EXPECT_FALSE(form2.isVisible());
    // The close box hides it too; it can be shown again.
    control<QAction>(f, "about")->trigger();
    EXPECT_TRUE(form2.close());
    EXPECT_FALSE(form2.isVisible());
    control<QAction>(f, "about")->trigger();
    EXPECT_TRUE(form2.isVisible());
    EXPECT_TRUE(f.isVisible());
    // The close box as the window system sends it.
    QCloseEvent closeBox;
    QCoreApplication::sendEvent(form2.windowHandle(), &closeBox);
    // deleteLater() waits for an event loop, which does not run here. Delivering those events by
    // hand makes a deletion asked for by the close happen now, before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(alive.isNull());
    EXPECT_FALSE(form2.isVisible());
    control<QAction>(f, "about")->trigger();
    EXPECT_TRUE(form2.isVisible());
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.isEnabled());
}

// The program gives the main window a maker instead of a window: nothing is made until "@" asks, and
// then once; the window made is the one shown each time.
TEST_F(About, MadeWhenFirstAskedFor)
{
    MainWindow& f = *form;
    int made = 0;
    QPointer<AboutWindow> about;
    // The maker captures this test's locals by reference, so the action may call it only while the
    // body runs. The window it makes is on the heap and belongs to its parent, the main window.
    f.setAboutWindowMaker([&] {
        ++made;
        about = new AboutWindow(&f);
        return about.data();
    });
    EXPECT_EQ(made, 0);
    // The fixture's window is already a child of the main window, yet it does not count until it
    // is handed over.
    EXPECT_EQ(f.aboutWindow(), nullptr);
    control<QAction>(f, "about")->trigger();
    ASSERT_EQ(made, 1);
    ASSERT_FALSE(about.isNull());
    EXPECT_EQ(f.aboutWindow(), about.data());
    EXPECT_TRUE(about->isVisible());
    QTest::mouseClick(control<QPushButton>(*about, "Button1"), Qt::LeftButton);
    EXPECT_FALSE(about->isVisible());
    control<QAction>(f, "about")->trigger();
    // Hiding kept the window, so the second request finds it and the count stays at 1.
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(about->isVisible());
}

}  // namespace
}  // namespace tarvin::test

#include "about_test.moc"
