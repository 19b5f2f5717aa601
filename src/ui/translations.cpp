#include "ui/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace tarvin {

QList<QTranslator*> installTranslations(QCoreApplication& app, const QLocale& locale)
{
    QList<QTranslator*> installed;
    const auto install = [&](const QString& name, const QString& folder) {
        auto* translator = new QTranslator(&app);
        if (translator->load(locale, name, QStringLiteral("_"), folder)
            && QCoreApplication::installTranslator(translator))
            installed.push_back(translator);
        else
            delete translator;
    };
    install(QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    install(QStringLiteral("tarvin"), QStringLiteral(":/i18n"));
    return installed;
}

std::string windowText(const char* context, const char* text)
{
    return QCoreApplication::translate(context, text).toStdString();
}

}  // namespace tarvin
