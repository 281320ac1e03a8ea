#pragma once
// Search addresses: the prefixes of the two engines (built in, or from the
// program folder's "SearchConfig" file) and the engine choice of the menu.
#include <QString>

enum class TSearchEngine { Baidu = 0, Google = 1, Whole = 2 };

struct TSearchPrefixes {
    QString Baidu = QStringLiteral("http://www.baidu.com/baidu?word=");
    QString Google = QStringLiteral("http://www.google.com/search?q=");
};

namespace SearchRules {

// [SearchEngine] baidu/google of "SearchConfig" in the program folder when
// that file exists (a missing key gives an empty prefix), else `whenMissing`
// (the built-in prefixes unless a caller keeps what it has).
TSearchPrefixes LoadSearchPrefixes(const QString& programFolder, const TSearchPrefixes& whenMissing = {});
// Baidu: CP936 bytes, form-encoded; Google: UTF-8, form-encoded.
QString BaiduAddress(const TSearchPrefixes& p, const QString& words);
QString GoogleAddress(const TSearchPrefixes& p, const QString& words);
// [SearchConfig] [Translate] key, empty when missing.
QString TranslateAddress(const QString& programFolder, const QString& key);

}  // namespace SearchRules
