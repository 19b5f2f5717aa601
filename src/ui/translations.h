#pragma once

#include <QList>
#include <QLocale>

class QCoreApplication;
class QTranslator;

namespace tarvin {

// Installs into app the translations for locale's languages: Qt's own (its dialogs' buttons, the file
// dialog), from the system's Qt translations, and the program's, built in. English needs none. Returns
// the translators installed, children of app.
QList<QTranslator*> installTranslations(QCoreApplication& app, const QLocale& locale);

}  // namespace tarvin
