/*
 * Locates Fonts/fonts.conf below the messenger folder and points FONTCONFIG_FILE at it when it is
 * a regular file. An existing setting is kept and only compared with that file.
 */
#include "platform/FontAliases.h"

#include <QDir>
#include <QFileInfo>
#include <QtGlobal>

QString FontAliasFile(const QString& messengerDir)
{
    return QDir(messengerDir).filePath(QStringLiteral("Fonts/fonts.conf"));
}

bool UseFontAliases(const QString& messengerDir)
{
    const QString file = FontAliasFile(messengerDir);
    if (!qEnvironmentVariableIsEmpty("FONTCONFIG_FILE"))
        return QFileInfo(qEnvironmentVariable("FONTCONFIG_FILE")) == QFileInfo(file);
    if (!QFileInfo(file).isFile())
        return false;
    return qputenv("FONTCONFIG_FILE", QFile::encodeName(QFileInfo(file).absoluteFilePath()));
}
