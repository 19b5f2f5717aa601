#pragma once

#include <QLabel>
#include <QWidget>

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

// The about window: who made the program and where it is discussed. Shown without blocking the main
// window, hidden again, never destroyed; its parent is the main window, which owns it. Its labels and
// button carry their designed names as objectName ("Label8", "Button1"), the window "Form2".
class AboutWindow : public QWidget {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent = nullptr);

protected:
    // Escape hides it, as it closes a dialog.
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace tarvin
