// The translations the program installs for the user's language.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>

#include "ui/translations.h"
#include "ui_fixture.h"

namespace tarvin::test {
namespace {

// Qt's own texts, as its message boxes and file dialogs show them, follow the language: from Debian's Qt
// translations for Russian and German, untouched in English and in the C locale.
TEST(Translations, QtsOwnTextsFollowTheLanguage)
{
    struct Case {
        const char* locale;
        const char* cancel;  // the button text Qt's dialogs show
    };
    for (const Case& c :
         {Case{"ru_RU", "Отмена"}, Case{"de_DE", "Abbrechen"}, Case{"en_US", "Cancel"}, Case{"C", "Cancel"}}) {
        SCOPED_TRACE(c.locale);
        const QList<QTranslator*> installed = installTranslations(application(), QLocale(c.locale));
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8(c.cancel));
        for (QTranslator* translator : installed) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
}

}  // namespace
}  // namespace tarvin::test
