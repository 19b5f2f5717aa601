#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "ui/toolkit.h"

namespace tarvin {

// The program's runner: QFileDialog and QMessageBox, owned by the window given.
class QtToolkit : public ToolkitRunner {
public:
    void setParentWindow(QWidget* window) { parent_ = window; }

    std::optional<DialogAnswer> runFileDialog(const FileDialog& dialog) override;
    void messageBox(const std::string& caption, const std::string& text) override;
    SaveAnswer askToSave(const std::string& caption, const std::string& text) override;
    bool askYesNo(const std::string& caption, const std::string& text) override;

private:
    QPointer<QWidget> parent_;
};

// "Animations (*.sba)|*.sba|Images (*.bmp)|*.bmp" as Qt's name filters.
QStringList qtNameFilters(const std::string& filter);

// File names go to and from the system as the bytes they are: UTF-8 is decoded, and each byte that is no
// part of it is kept as the lone surrogate U+DC80..U+DCFF, which turns back into that byte.
QString fromFileName(const std::string& name);
std::string toFileName(const QString& name);
// A name a file dialog chose: Qt shows each undecodable byte of a name as U+FFFD, so such a name is matched
// against the folder's own names. Throws FileError when several names of the folder look alike.
std::string chosenFileName(const QString& name);

}  // namespace tarvin
