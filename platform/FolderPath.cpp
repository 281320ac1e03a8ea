/*
 * Adds a slash only when missing, so "a/" stays "a/".
 */
#include "FolderPath.h"

QString WithSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}
