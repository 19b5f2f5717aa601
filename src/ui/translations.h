#pragma once

#include <QList>
#include <QLocale>
#include <string>

class QCoreApplication;
class QTranslator;

namespace tarvin {

// Installs into app the translations for locale's languages: Qt's own (its dialogs' buttons, the file
// dialog), from the system's Qt translations, and the program's, built in. English needs none. Returns
// the translators installed, children of app.
QList<QTranslator*> installTranslations(QCoreApplication& app, const QLocale& locale);

// A text of texts/ (or any text marked for translation in context) in the user's language, as UTF-8:
// the Translate that the window hands to texts/.
std::string windowText(const char* context, const char* text);

}  // namespace tarvin
