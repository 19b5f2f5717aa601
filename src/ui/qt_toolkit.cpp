#include "ui/qt_toolkit.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>

#include "ui/platform.h"
#include "ui/settings.h"

#include <dirent.h>

#include <string_view>
#include <vector>

#include "document/file_error.h"

namespace tarvin {

QString fromFileName(const std::string& name)
{
    QString text;
    // Walks sequence by sequence, not byte by byte; a length of 0 marks a byte that starts no
    // valid sequence.
    for (std::size_t i = 0; i < name.size();) {
        const std::size_t length = utf8SequenceLength(std::string_view(name).substr(i));
        if (length == 0) {
            // The byte 0xE9 on its own becomes U+DCE9, and toFileName subtracts 0xDC00 to get 0xE9
            // back.
            text += QChar(static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(name[i])));
            ++i;
            continue;
        }
        text += QString::fromUtf8(name.data() + i, static_cast<qsizetype>(length));
        i += length;
    }
    return text;
}

std::string toFileName(const QString& name)
{
    std::string bytes;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i].unicode();
        // Characters beyond U+FFFF take two units, which have to be encoded together: half a pair
        // has no UTF-8 form.
        const bool paired = QChar::isHighSurrogate(unit) && i + 1 < name.size() && name[i + 1].isLowSurrogate();
        // The second half of a pair never arrives here, as the loop skips it below, so a unit in
        // this range stands for a single raw byte.
        if (unit >= 0xDC80 && unit <= 0xDCFF) {
            bytes += static_cast<char>(unit - 0xDC00);
        } else {
            const QByteArray utf8 = name.mid(i, paired ? 2 : 1).toUtf8();
            bytes.append(utf8.constData(), static_cast<std::size_t>(utf8.size()));
            i += paired ? 1 : 0;
        }
    }
    return bytes;
}

std::string chosenFileName(const QString& name)
{
    const std::string bytes = toFileName(name);
    // Without a replacement character nothing was lost in decoding, and the folder need not be
    // read.
    if (!name.contains(QChar::ReplacementCharacter))
        return bytes;
    const QFileInfo info(name);
    const std::string folder = toFileName(info.absolutePath());
    std::vector<std::string> alike;
    // The folder is read with readdir because it gives names as raw bytes. Each is decoded the way
    // Qt does it and compared with the text shown, so the entry found supplies the real bytes.
    if (DIR* listing = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(listing))
            if (QFile::decodeName(QByteArray(entry->d_name)) == info.fileName())
                alike.emplace_back(entry->d_name);
        ::closedir(listing);
    }
    // With two or more matches the bytes meant can't be told, and guessing could open or replace
    // the wrong file.
    if (alike.size() > 1)
        throw FileError(FileError::Cause::InvalidFileName, bytes, "several files of the folder are shown by this name");
    // No match means that no listed entry has this name, as with a new file whose name really
    // contains U+FFFD; the converted name is then used.
    return alike.empty() ? bytes : folder + "/" + alike.front();
}

QStringList qtNameFilters(const std::string& filter)
{
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList filters;
    // Descriptions and patterns alternate, so the step is 2, and a last description without
    // patterns is left out.
    for (qsizetype k = 0; k + 1 < parts.size(); k += 2) {
        QString patterns = parts[k + 1];
        // Qt separates patterns by spaces: "Images|*.bmp;*.png" becomes "Images (*.bmp *.png)".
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
    // A proposed name without a folder, or none, starts where the last dialog, of this run or an earlier
    // one, chose a file.
    const QString lastFolder = ProgramSettings().value(QLatin1String(lastFolderKey)).toString();
    const QString proposed = fromFileName(settings.fileName);
    const bool fromLast =
        !proposed.contains(QLatin1Char('/')) && !lastFolder.isEmpty() && QFileInfo(lastFolder).isDir();
    if (fromLast)
        dialog.setDirectory(lastFolder);
    if (!proposed.isEmpty()) {
        const QFileInfo name(fromLast ? QDir(lastFolder).filePath(proposed) : proposed);
        dialog.setDirectory(name.absolutePath());
        dialog.selectFile(name.fileName());
    }
    // Never taller or wider than the screen, so that its buttons can be reached at any scale.
    if (const QScreen* screen = parent_ != nullptr ? parent_->screen() : QGuiApplication::primaryScreen()) {
        // Room for the window's frame and title bar too.
        const QRect room = screen->availableGeometry().adjusted(8, 32, -8, -8);
        dialog.setMaximumSize(room.size());
        dialog.setGeometry(fitInto(dialog.sizeHint(), room));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    ProgramSettings().setValue(QLatin1String(lastFolderKey), QFileInfo(dialog.selectedFiles().front()).absolutePath());
    DialogAnswer answer;
    for (const QString& name : dialog.selectedFiles())
        answer.fileNames.push_back(chosenFileName(name));
    answer.filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    if (answer.filterIndex < 1)
        answer.filterIndex = settings.filterIndex;
    answer.option = choice != nullptr ? choice->currentIndex() : settings.option;
    return answer;
}

void QtToolkit::messageBox(const std::string& caption, const std::string& text)
{
    QString shown = QString::fromStdString(text);
    // Texts built for this box end their lines in "\n\r"; Qt needs only the line feed.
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
    // Closing the box counts as Escape, so it ends in the default branch as Cancel and never as
    // Discard.
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save: return SaveAnswer::Save;
    case QMessageBox::Discard: return SaveAnswer::Discard;
    default: return SaveAnswer::Cancel;
    }
}

bool QtToolkit::askYesNo(const std::string& caption, const std::string& text)
{
    QString shown = QString::fromStdString(text);
    shown.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    QMessageBox box(QMessageBox::Question, QString::fromStdString(caption), shown, QMessageBox::Yes | QMessageBox::No,
                    parent_);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    // Enter and Escape both give No, so that Yes takes a deliberate choice.
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

}  // namespace tarvin
