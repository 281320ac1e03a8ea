#include "NavigationPolicy.h"

TNavigationPolicy::TDecision TNavigationPolicy::Decide(const QUrl& url)
{
    if (url.scheme().compare(QLatin1String("gxbrowserprotocol"), Qt::CaseInsensitive) == 0)
        return TDecision::ProtocolCommand;
    return TDecision::Accept;
}

bool TNavigationPolicy::IsProtocolCommand(const QString& text)
{
    return text.startsWith(QLatin1String("gxbrowserprotocol://"), Qt::CaseInsensitive);
}

QString TNavigationPolicy::UrlText(const QUrl& url)
{
    if (url.isValid())
        return url.toString(QUrl::FullyEncoded);
    // The engine escapes '"' in addresses, so the source ends at the next quote.
    const QString error = url.errorString();
    const QLatin1String marker("source was \"");
    const qsizetype from = error.indexOf(marker);
    if (from < 0)
        return QString();
    const qsizetype start = from + marker.size();
    const qsizetype end = error.indexOf(u'"', start);
    return end < 0 ? QString() : error.mid(start, end - start);
}
