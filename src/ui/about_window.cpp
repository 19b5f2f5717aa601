#include "ui/about_window.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <algorithm>

#include "ui/platform.h"

#ifndef TARVIN_LINK_RUS
#define TARVIN_LINK_RUS "https://forum.example.org/ru/thread"
#endif
#ifndef TARVIN_LINK_EN
#define TARVIN_LINK_EN "https://forum.example.org/en/thread"
#endif

namespace tarvin {

// The extern declarations in the header give these const pointers external linkage; without them
// they would be visible in this file only.
const char* const linkAddressRus = TARVIN_LINK_RUS;
const char* const linkAddressEn = TARVIN_LINK_EN;

namespace {

constexpr int clientWidth = 289;
// One line taller than designed, for the licence under the close button.
constexpr int clientHeight = 122;
constexpr QPoint designedPosition{289, 347};
constexpr double windowPointSize = 8;
constexpr double envelopePointSize = 36;

// The label takes the size of its text in its present font, so text and font must be set before
// this call, or adjustSize() called again after a change.
QLabel* place(QLabel* label, const char* name, QPoint position)
{
    label->setObjectName(QLatin1String(name));
    label->move(position);
    label->adjustSize();
    return label;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, QPoint position, bool bold = false)
{
    auto* label = new QLabel(text, parent);
    if (bold)
        label->setFont(windowFont(windowPointSize, true));
    return place(label, name, position);
}

LinkLabel* makeLink(QWidget* parent, const char* name, const char* address, QPoint position)
{
    auto* label = new LinkLabel(shortLink(QString::fromUtf8(address)), parent);
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    // Links in the theme's own link colour: blue on light themes, a lighter one on dark themes.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Link));
    label->setPalette(palette);
    label->setCursor(Qt::PointingHandCursor);
    label->setToolTip(QString::fromUtf8(address));
    place(label, name, position);
    return label;
}

// The result is not checked: nothing is reported when no browser opens.
void openAddress(const char* address)
{
    QDesktopServices::openUrl(QUrl(QString::fromUtf8(address)));
}

}  // namespace

// Drops the scheme, port, path and query. Text in which QUrl finds no host gives just "/...".
QString shortLink(const QString& address)
{
    return QUrl(address).host() + QStringLiteral("/...");
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // The button must be released inside the label, so dragging the pointer off it before letting
    // go abandons the click. The event's position is relative to the label, as rect() is.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

AboutWindow::AboutWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(tr("Contacts"));
    makeOwnedToolWindow(*this);
    setFont(windowFont(windowPointSize));

    QLabel* envelope = makeLabel(this, "Label1", QString::fromUtf8(envelopeSymbol), {-2, 8});
    envelope->setFont(windowFont(envelopePointSize));
    envelope->adjustSize();
    QLabel* authorCaption = makeLabel(this, "Label2", tr("Created by"), {56, 0});
    QLabel* author = makeLabel(this, "Label3", QStringLiteral("Ostrel."), {120, 0}, true);
    QLabel* testerCaption = makeLabel(this, "Label4", tr("Testing by"), {56, 16});
    QLabel* tester = makeLabel(this, "Label5", QStringLiteral("Durnal"), {120, 16}, true);
    QLabel* russianCaption = makeLabel(this, "Label6", tr("Disscussion (RUS):"), {56, 40});
    QLabel* englishCaption = makeLabel(this, "Label7", tr("Disscussion (EN):"), {56, 56});
    const int names = columnAfter(120, {authorCaption, testerCaption});
    author->move(names, author->y());
    tester->move(names, tester->y());
    const int links = columnAfter(152, {russianCaption, englishCaption});
    LinkLabel* russianLink = makeLink(this, "Label8", linkAddressRus, {links, 40});
    LinkLabel* englishLink = makeLink(this, "Label9", linkAddressEn, {links, 56});

    auto* closeButton = new QPushButton(tr("close"), this);
    closeButton->setObjectName(QStringLiteral("Button1"));
    closeButton->setFont(windowFont(windowPointSize, true));
    closeButton->setGeometry(96, 80, 113, 20);
    QLabel* licence = makeLabel(this, "Label10", tr("Licence GPL-3.0-or-later"), {0, 104});
    licence->move((clientWidth - licence->width()) / 2, licence->y());

    // Wider than designed where the platform's font needs it, so the links are not cut off.
    constexpr int margin = 6;
    setFixedSize(
        std::max({clientWidth, russianLink->geometry().right() + margin, englishLink->geometry().right() + margin}),
        clientHeight);
    placeOnScreen(*this, designedPosition);

    connect(russianLink, &LinkLabel::clicked, this, [] { openAddress(linkAddressRus); });
    connect(englishLink, &LinkLabel::clicked, this, [] { openAddress(linkAddressEn); });
    connect(closeButton, &QPushButton::clicked, this, &QWidget::hide);
}

void AboutWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace tarvin
