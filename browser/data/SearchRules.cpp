/*
 * Reads search prefixes and translation addresses from the program folder's SearchConfig INI file,
 * and builds a search address by appending the encoded words to a prefix.
 */
#include "SearchRules.h"

#include "suite/links/GXUtils.h"
#include "suite/links/WebParams.h"

#include <QFileInfo>

namespace SearchRules {

namespace {
QString ConfigFile(const QString& folder)
{
    // No separator is added, so programFolder must end with one.
    return folder + QStringLiteral("SearchConfig");
}
}  // namespace

TSearchPrefixes LoadSearchPrefixes(const QString& programFolder, const TSearchPrefixes& whenMissing)
{
    TSearchPrefixes p = whenMissing;
    const QString file = ConfigFile(programFolder);
    if (QFileInfo::exists(file)) {
        // Once the file exists, both keys are read with an empty default, so a missing key
        // replaces the built-in prefix with nothing.
        p.Baidu = ReadIniString(file, QStringLiteral("SearchEngine"), QStringLiteral("baidu"), QString());
        p.Google = ReadIniString(file, QStringLiteral("SearchEngine"), QStringLiteral("google"), QString());
    }
    return p;
}

QString BaiduAddress(const TSearchPrefixes& p, const QString& words)
{
    return p.Baidu + EncodeUrlText(words);
}

QString GoogleAddress(const TSearchPrefixes& p, const QString& words)
{
    return p.Google + EncodeUrlParam(words);
}

QString TranslateAddress(const QString& programFolder, const QString& key)
{
    return ReadIniString(ConfigFile(programFolder), QStringLiteral("Translate"), key, QString());
}

}  // namespace SearchRules
