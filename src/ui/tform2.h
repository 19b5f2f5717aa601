#pragma once

#include <QLabel>
#include <QWidget>

class QPushButton;

namespace tarvin {

// The web addresses of the two discussion threads, set by the build.
extern const char* const linkAddressRus;
extern const char* const linkAddressEn;

// "forum.example.org/..." for "https://forum.example.org/ru/thread".
QString shortLink(const QString& address);

// A label that runs its handler when clicked.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The about window: shown without blocking the main window, hidden again, never destroyed. Its parent
// is the main window, which owns it.
class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;  // the envelope
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    LinkLabel* Label8 = nullptr;
    LinkLabel* Label9 = nullptr;
    QPushButton* Button1 = nullptr;

    void Label8Click();
    void Label9Click();
    void Button1Click();
};

}  // namespace tarvin
