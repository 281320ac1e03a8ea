/*
 * Rules for the main window's web side, with no widgets and no shared state. It reads a service
 * base address from the host ini file and fills the search template. It parses post fields and
 * encodes them as a form body. It also matches open web-tab sheets against a new report, so that
 * unchanged tabs can stay.
 */
#include "WebPageRules.h"

#include "platform/OpenFolder.h"
#include "suite/links/GXUtils.h"

#include <QUrl>

namespace WebPageRules {

QString PageAddress(const QString& hostFile, const QString& section, const QString& key, const QString& page)
{
    return ReadIniString(hostFile, section, key, QString()) + page;
}

QString WebSearchAddress(const QString& addressTemplate, const QString& words)
{
    // toPercentEncoding leaves only unreserved characters as they are, so a space becomes %20, and
    // an "&" or "#" in the words cannot change how the address is built.
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(words.trimmed()));
    QString address = addressTemplate;
    address.replace(QStringLiteral("[%KeyWord%]"), encoded);
    return IsWebAddress(address) ? address : QString();
}

QList<QPair<QString, QString>> ParsePostFields(const QString& fields)
{
    QList<QPair<QString, QString>> out;
    // A value cannot contain ",". Example: "a=1,b=x=y,c" gives (a, 1) and (b, x=y); "c" is
    // skipped.
    for (const QString& field : fields.split(QLatin1Char(','))) {
        const qsizetype eq = field.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        out.append({field.left(eq), field.mid(eq + 1)});
    }
    return out;
}

QByteArray PostFieldsBody(const QString& fields)
{
    QByteArray body;
    for (const auto& [name, value] : ParsePostFields(fields)) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

bool SameWebTab(const TWebTabRecord& a, const TWebTabRecord& b)
{
    return a.Caption == b.Caption && a.IconFileName == b.IconFileName && a.Method == b.Method &&
           a.PostFields == b.PostFields && a.URL == b.URL;
}

std::vector<int> KeptWebTabSheets(const std::vector<TWebTabRecord>& sheets, const std::vector<TWebTabRecord>& report)
{
    // Greedy matching in report order: each record takes the first free sheet equal to it.
    // Example: two equal sheets and three equal records give 0, 1, -1.
    std::vector<int> kept(report.size(), -1);
    std::vector<bool> taken(sheets.size(), false);
    for (size_t r = 0; r < report.size(); ++r)
        for (size_t s = 0; s < sheets.size(); ++s)
            if (!taken[s] && SameWebTab(sheets[s], report[r])) {
                taken[s] = true;
                kept[r] = int(s);
                break;
            }
    return kept;
}

}  // namespace WebPageRules
