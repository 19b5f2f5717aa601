#pragma once

#include <QMainWindow>
#include <QStringList>
#include <chrono>
#include <string>

#include "document/animation.h"
#include "ui/picture_area.h"
#include "ui/toolkit.h"

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;

namespace tarvin {

inline constexpr const char* mainWindowCaption = "Tarvin v1.13 by Ostrel.";
inline constexpr const char* animationFilter = "Animations (*.sba)|*.sba|Images (*.bmp)|*.bmp";
inline constexpr const char* saveFilter = "Bitmap (*.bmp)|*.bmp|Animations (*.sba)|*.sba";

// The main window. Its controls, dialogs and document are public, as the commands of the picture
// import and export (tform1_pictures.cpp) and the tests use them.
class TForm1 : public QMainWindow, public DocumentListener {
    Q_OBJECT
public:
    // arguments as QCoreApplication::arguments(): the program first, then the animation to open, if any.
    TForm1(ToolkitRunner& toolkit, const QStringList& arguments, QWidget* parent = nullptr);
    ~TForm1() override;

    // The document, for the life of the window.
    Animation doc;
    ToolkitRunner& toolkit;
    OpenDialog OpenDialog1;
    SaveDialog SaveDialog1;
    // Sleep after each frame of playback.
    std::chrono::milliseconds pause{150};

    QMenuBar* MainMenu1 = nullptr;
    QMenu* open1 = nullptr;
    QAction* new1 = nullptr;
    QAction* NewMC601 = nullptr;
    QAction* Open2 = nullptr;
    QAction* save1 = nullptr;
    QAction* N1 = nullptr;
    QAction* Quit1 = nullptr;
    QMenu* Edit1 = nullptr;
    QAction* AddFrame1 = nullptr;
    QAction* Delframe1 = nullptr;
    QAction* Exportframe1 = nullptr;
    QAction* Exportallframes2 = nullptr;
    QAction* about = nullptr;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;  // "128x128"
    QLabel* Label7 = nullptr;  // "2170/6410b"
    QLabel* Label8 = nullptr;  // "3/7"
    PictureArea* Image1 = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label12 = nullptr;       // "8bit", "16bit", "37", "256[cutted!]"
    QPushButton* Button4 = nullptr;  // stop, under Button1
    QPushButton* Button2 = nullptr;  // previous
    QPushButton* Button3 = nullptr;  // next
    QCheckBox* CheckBox1 = nullptr;  // "Loop": the animation's loop flag
    QPushButton* Button1 = nullptr;  // play

    // The about window that "@" shows; not owned.
    void setAboutWindow(QWidget* form2) { Form2 = form2; }

    // Runs a handler's body through the error guard.
    template <typename Body> void runCommand(Body&& body) noexcept
    {
        tarvin::runCommand(toolkit, std::forward<Body>(body));
    }
    void messageBox(const std::string& caption, const std::string& text) { toolkit.messageBox(caption, text); }

    // Decodes the current frame into Image1; nothing when the document holds no frame.
    void showCurrentFrame();
    void updateFrameLabels();
    void enableFrameCommands();
    void disableFrameCommands();
    void enableSaveAs();
    // Sets a value label and fits it to its text.
    static void setLabel(QLabel* label, const std::string& text);
    // The state of the "Loop" box.
    bool loop() const;

    // Reset, then ask for a name (without one), read, show, labels, enabling.
    void openAnimation();
    void openAnimation(const std::string& fileName);

    // The handlers; each is run through the guard by whatever calls it.
    void new1Click();
    void NewMC601Click();
    void Open2Click();
    void save1Click();
    void Quit1Click();
    void AddFrame1Click();
    void Delframe1Click();
    void Exportframe1Click();
    void Exportallframes2Click();
    void aboutClick();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void CheckBox1Click();

    // DocumentListener: what the reader and the palette builder hand over goes to the labels at once.
    void dimensionsText(const std::string& text) override;
    void loopFlag(bool loop) override;
    void coloursText(const std::string& text) override;

signals:
    // The window has closed: the application ends.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void FormCreate(const QStringList& arguments);
    void FormClose();
    void makeMenus();
    void makeControls();
    void readAndShow(const std::string& fileName);
    // Previous or next frame, shown with its labels.
    void stepFrame(void (Animation::*step)());

    QWidget* Form2 = nullptr;
};

}  // namespace tarvin
