/*
 * Builds the about window, a fixed-size panel of credits and two links that open in the desktop's
 * browser. The constructor works in an order later steps rely on: captions are made and measured,
 * the names and links are placed beside them, and the window's width is taken from where the links
 * end. The close button only hides the window, so the same object can be shown again.
 */
#include "ui/tform2.h"

#include <QDesktopServices>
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

// The extern declarations in the header give these constants external linkage; a const pointer at
// namespace scope would otherwise be private to this file.
const char* const linkAddressRus = TARVIN_LINK_RUS;
const char* const linkAddressEn = TARVIN_LINK_EN;

namespace {

constexpr int clientWidth = 289;
constexpr int clientHeight = 105;
constexpr QPoint designedPosition{289, 347};
constexpr double windowPointSize = 8;
constexpr double envelopePointSize = 36;

// Sizes the label with the font it has at that moment, so a font has to be set first or
// adjustSize() run again, as for the large envelope in Label1.
QLabel* place(QLabel* label, const char* name, QPoint position)
{
    label->setObjectName(QLatin1String(name));
    label->move(position);
    label->adjustSize();
    return label;
}

QLabel* makeLabel(QWidget* parent, const char* name, const char* text, QPoint position, bool bold = false)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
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
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(palette);
    label->setCursor(Qt::PointingHandCursor);
    // Only the host is in the text, so the tool tip carries the whole address.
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

QString shortLink(const QString& address)
{
    // An address without a scheme has no host for QUrl and would give just "/...".
    return QUrl(address).host() + QStringLiteral("/...");
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that slides off the label before the button is let go counts as no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

TForm2::TForm2(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Contacts"));
    makeOwnedToolWindow(*this);
    setFont(windowFont(windowPointSize));

    Label1 = makeLabel(this, "Label1", envelopeSymbol, {-2, 8});
    Label1->setFont(windowFont(envelopePointSize));
    Label1->adjustSize();
    Label2 = makeLabel(this, "Label2", "Created by", {56, 0});
    Label3 = makeLabel(this, "Label3", "Ostrel.", {120, 0}, true);
    Label4 = makeLabel(this, "Label4", "Testing by", {56, 16});
    Label5 = makeLabel(this, "Label5", "Durnal", {120, 16}, true);
    Label6 = makeLabel(this, "Label6", "Disscussion (RUS):", {56, 40});
    Label7 = makeLabel(this, "Label7", "Disscussion (EN):", {56, 56});
    // Both names get one x, so they line up whichever caption is longer.
    const int names = columnAfter(120, {Label2, Label4});
    Label3->move(names, Label3->y());
    Label5->move(names, Label5->y());
    const int links = columnAfter(152, {Label6, Label7});
    Label8 = makeLink(this, "Label8", linkAddressRus, {links, 40});
    Label9 = makeLink(this, "Label9", linkAddressEn, {links, 56});

    Button1 = new QPushButton(QStringLiteral("close"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setFont(windowFont(windowPointSize, true));
    Button1->setGeometry(96, 80, 113, 20);

    // Wider than designed where the platform's font needs it, so the links are not cut off.
    constexpr int margin = 6;
    // With the links ending at 300 the width is 306; ending at 250 they need only 256 and the
    // designed 289 stays.
    setFixedSize(std::max({clientWidth, Label8->geometry().right() + margin, Label9->geometry().right() + margin}),
                 clientHeight);
    placeOnScreen(*this, designedPosition);

    connect(Label8, &LinkLabel::clicked, this, &TForm2::Label8Click);
    connect(Label9, &LinkLabel::clicked, this, &TForm2::Label9Click);
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
}

void TForm2::Label8Click()
{
    openAddress(linkAddressRus);
}

void TForm2::Label9Click()
{
    openAddress(linkAddressEn);
}

void TForm2::Button1Click()
{
    hide();
}

}  // namespace tarvin
