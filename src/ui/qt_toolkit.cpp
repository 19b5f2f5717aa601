#include "ui/qt_toolkit.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>

namespace tarvin {

QString fromFileName(const std::string& name)
{
    return QFile::decodeName(QByteArray::fromStdString(name));
}

std::string toFileName(const QString& name)
{
    return QFile::encodeName(name).toStdString();
}

QStringList qtNameFilters(const std::string& filter)
{
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype k = 0; k + 1 < parts.size(); k += 2) {
        QString patterns = parts[k + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt takes the patterns from the parentheses of the description.
        filters.push_back(parts[k].contains(QLatin1Char('(')) ? parts[k] : parts[k] + " (" + patterns + ")");
    }
    return filters;
}

std::optional<DialogAnswer> QtToolkit::runFileDialog(const FileDialog& settings)
{
    QFileDialog dialog(parent_, QString::fromStdString(settings.title));
    const bool saving = settings.kind() == FileDialog::Kind::Save;
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (!saving)
        dialog.setFileMode(settings.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::AnyFile);
    // An existing file is replaced without asking.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(QString::fromStdString(settings.defaultExt));
    const QStringList filters = qtNameFilters(settings.filter);
    dialog.setNameFilters(filters);
    if (settings.filterIndex >= 1 && settings.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[settings.filterIndex - 1]);
    // The choice beside the name goes below the dialog's own rows; Qt's own dialog has a grid for them.
    QComboBox* choice = nullptr;
    if (!settings.options.empty()) {
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
            choice = new QComboBox(&dialog);
            choice->setObjectName(QStringLiteral("dialogOption"));
            for (const std::string& option : settings.options)
                choice->addItem(QString::fromStdString(option));
            choice->setCurrentIndex(settings.option);
            const int row = grid->rowCount();
            grid->addWidget(new QLabel(QString::fromStdString(settings.optionLabel), &dialog), row, 0);
            grid->addWidget(choice, row, 1);
        }
    }
    if (!settings.fileName.empty()) {
        const QFileInfo proposed(fromFileName(settings.fileName));
        dialog.setDirectory(proposed.absolutePath());
        dialog.selectFile(proposed.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    DialogAnswer answer;
    for (const QString& name : dialog.selectedFiles())
        answer.fileNames.push_back(toFileName(name));
    answer.filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    if (answer.filterIndex < 1)
        answer.filterIndex = settings.filterIndex;
    answer.option = choice != nullptr ? choice->currentIndex() : settings.option;
    return answer;
}

void QtToolkit::messageBox(const std::string& caption, const std::string& text)
{
    QString shown = QString::fromStdString(text);
    shown.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption), shown, QMessageBox::Ok, parent_);
    // The text names files, and a name may look like markup ("<b>x</b>.sba", "&lt;"): it is shown as it is.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

SaveAnswer QtToolkit::askToSave(const std::string& caption, const std::string& text)
{
    QMessageBox box(QMessageBox::Question, QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent_);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save: return SaveAnswer::Save;
    case QMessageBox::Discard: return SaveAnswer::Discard;
    default: return SaveAnswer::Cancel;
    }
}

}  // namespace tarvin
