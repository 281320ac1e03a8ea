#include "AddressList.h"

#include "platform/AnsiText.h"

#include "platform/Registry.h"

#include <QUrl>

namespace AddressRules {

bool IsValidUrlText(const QString& text)
{
    static const QStringList kSchemes = {
        QStringLiteral("http"),  QStringLiteral("https"),  QStringLiteral("ftp"),
        QStringLiteral("file"),  QStringLiteral("about"),  QStringLiteral("data"),
        QStringLiteral("mailto"), QStringLiteral("view-source"), QStringLiteral("gxbrowserprotocol")};
    const QString t = text.trimmed();
    const qsizetype colon = t.indexOf(u':');
    if (colon <= 0)
        return false;
    const QString scheme = t.left(colon).toLower();
    if (!kSchemes.contains(scheme))
        return false;
    // "http:" alone or "http:foo" is no address; the hierarchical ones need "//".
    const QString rest = t.mid(colon + 1);
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ftp"))
        return rest.startsWith(QLatin1String("//")) && rest.size() > 2 && QUrl(t).isValid();
    return !rest.isEmpty();
}

QString CompleteUrl(const QString& text)
{
    if (text == QLatin1String("about:blank") || IsValidUrlText(text))
        return text;
    return QStringLiteral("http://") + text;
}

bool IsSearchWords(const QString& text)
{
    return !text.contains(u'/') && !text.contains(u':') && !text.contains(u'.');
}

bool IsSecureSiteText(const QString& text)
{
    return text.startsWith(QLatin1String("https"));
}

bool SearchHintFits(const QString& text, int boxWidth, int hintWidth)
{
    return AnsiLength(text) * 12 < boxWidth - hintWidth - 15 && 2 * hintWidth < boxWidth;
}

}  // namespace AddressRules

void TAddressList::LoadTypedUrls(const Registry& reg)
{
    Items.clear();
    Titles.clear();
    for (int i = 0; i < AddressRules::kMaxTypedUrls; ++i) {
        const QString name = QStringLiteral("Url%1").arg(i);
        if (reg.ValueExists(AddressRules::kTypedUrlsKey, name))
            Items << reg.ReadString(AddressRules::kTypedUrlsKey, name).trimmed();
    }
}

void TAddressList::SaveTypedUrls(Registry& reg) const
{
    const int n = qMin<int>(Items.size(), AddressRules::kMaxTypedUrls);
    for (int i = 0; i < n; ++i)
        if (!Items[i].trimmed().isEmpty())
            reg.WriteString(AddressRules::kTypedUrlsKey, QStringLiteral("Url%1").arg(i), Items[i]);
}

QString TAddressList::AddTextToList(const QString& text, Registry& reg)
{
    if (text.trimmed().isEmpty())
        return text;
    const QString url = AddressRules::CompleteUrl(text.trimmed());
    const qsizetype at = Items.indexOf(url);
    if (at < 0) {
        Items.prepend(url);
        Titles.prepend(QString());
    } else if (at > 0) {
        Items.move(at, 0);
        if (at < Titles.size())
            Titles.move(at, 0);
    }
    SaveTypedUrls(reg);
    return url;
}

void TAddressList::ClearItems(Registry& reg)
{
    Items.clear();
    Titles.clear();
    reg.DeleteKey(AddressRules::kTypedUrlsKey);
}
