// A plain Qt window of the same make as the editor's: a menu bar, labels, buttons and a check box, all
// drawing text. The floor of the window program's start-up and resident memory. With a number of
// milliseconds as its argument it closes itself after that long.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("floor window"));
    for (const char* title : {"File", "Edit", "View"}) {
        QMenu* menu = window.menuBar()->addMenu(QString::fromLatin1(title));
        for (int k = 1; k <= 5; ++k)
            menu->addAction(QStringLiteral("Command %1").arg(k));
    }
    window.menuBar()->addAction(QStringLiteral("@"));
    auto* client = new QWidget(&window);
    window.setCentralWidget(client);
    const char* labels[] = {"Frame:", "1/256", "Size:", "32898/8422400b", "Colours:", "256"};
    for (int k = 0; k < 6; ++k) {
        auto* label = new QLabel(QString::fromLatin1(labels[k]), client);
        label->move(140 + 90 * (k % 2), 10 + 24 * (k / 2));
    }
    const char* buttons[] = {"Play", "Stop", "<", ">"};
    for (int k = 0; k < 4; ++k) {
        auto* button = new QPushButton(QString::fromLatin1(buttons[k]), client);
        button->setGeometry(10 + 60 * k, 150, 56, 25);
    }
    auto* loop = new QCheckBox(QStringLiteral("Loop"), client);
    loop->move(10, 185);
    window.resize(320, 260);
    window.show();
    if (argc > 1)
        QTimer::singleShot(QString::fromLocal8Bit(argv[1]).toInt(), &app, &QApplication::quit);
    return app.exec();
}
