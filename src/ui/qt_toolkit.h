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

private:
    QPointer<QWidget> parent_;
};

// "Animations (*.sba)|*.sba|Images (*.bmp)|*.bmp" as Qt's name filters.
QStringList qtNameFilters(const std::string& filter);

// File names go to and from the system in its own encoding.
QString fromFileName(const std::string& name);
std::string toFileName(const QString& name);

}  // namespace tarvin
