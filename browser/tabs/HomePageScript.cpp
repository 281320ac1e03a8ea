/*
 * Builds JavaScript text for the home page. Strings become JSON-quoted literals that can also sit
 * inside an HTML script element, and the favourites list is passed to addFavView as one such
 * quoted string.
 */
#include "HomePageScript.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString Compact(const QJsonArray& a)
{
    const QString s = QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
    // For example, the compact array ["a"] loses its first and last characters and leaves "a",
    // quotes included.
    return s.mid(1, s.size() - 2);  // without the array brackets
}

}  // namespace

QString FavoritesJsonItem(const QString& title, const QString& address)
{
    QString t = title, a = address;
    // Single quotes in title and address become spaces, so the item contains none.
    t.replace(u'\'', u' ');
    a.replace(u'\'', u' ');
    // Member order is fixed: opName, then opValue.
    return QStringLiteral("{\"opName\":") + JsStringLiteral(t) + QStringLiteral(",\"opValue\":") +
           JsStringLiteral(a) + u'}';
}

QString JsStringLiteral(const QString& text)
{
    QString s = Compact(QJsonArray{text});
    // JSON allows raw U+2028 and U+2029, but older JavaScript ends a string literal at them;
    // splitting "</" keeps the text from closing a script element.
    s.replace(QChar(0x2028), QLatin1String("\\u2028"));
    s.replace(QChar(0x2029), QLatin1String("\\u2029"));
    s.replace(QLatin1String("</"), QLatin1String("<\\/"));
    return s;
}

QString HomePageFavoritesScript(const QString& favoritesJson)
{
    // An empty list still calls addFavView, with an empty string.
    if (favoritesJson.isEmpty())
        return QStringLiteral("addFavView('')");
    const QString argument = QStringLiteral("myobj = {\"arr\":[") + favoritesJson + QStringLiteral(" ]}");
    return QStringLiteral("addFavView(") + JsStringLiteral(argument) + u')';
}

bool IsHomePageAddress(const QString& address, const QString& homePage)
{
    return !homePage.isEmpty() && address.startsWith(homePage, Qt::CaseInsensitive);
}
