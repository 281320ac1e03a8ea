/*
 * Sets Chinese (China) as the default locale, then loads Qt's "qt" catalogue for that locale from
 * Qt's translations folder, owned by app. A failed load deletes the translator and returns null.
 */
#include "platform/QtLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QTranslator* UseChineseLanguage(QCoreApplication& app)
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    // qt_zh_CN is the catalogue that pulls in qtbase and the other modules.
    auto* translator = new QTranslator(&app);
    if (!translator->load(chinese, QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return nullptr;
    }
    app.installTranslator(translator);
    return translator;
}
