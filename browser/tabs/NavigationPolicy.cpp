#include "NavigationPolicy.h"

#include <QElapsedTimer>

qint64 TNavigationPolicy::SteadyMs()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

TNavigationPolicy::TNavigationPolicy(TClock clock) : fClock(std::move(clock)) {}

void TNavigationPolicy::SetClock(TClock clock)
{
    fClock = std::move(clock);
}

qint64 TNavigationPolicy::Now() const
{
    return fClock ? fClock() : SteadyMs();
}

void TNavigationPolicy::Pressed()
{
    fArmed = true;
    fPressedAt = Now();
}

void TNavigationPolicy::Forget()
{
    fArmed = false;
}

bool TNavigationPolicy::IsArmed() const
{
    if (!fArmed)
        return false;
    const qint64 age = Now() - fPressedAt;
    return age >= 0 && age <= PressLifetimeMs;
}

bool TNavigationPolicy::Spend()
{
    const bool armed = IsArmed();
    fArmed = false;
    return armed;
}

TNavigationPolicy::TDecision TNavigationPolicy::Decide(const QUrl& url, QWebEnginePage::NavigationType type,
                                                       bool isMainFrame, bool isCurrent)
{
    const bool armed = Spend();
    if (!IsProtocolUrl(url))
        return TDecision::Accept;
    // Only the press's own link activation in the page the user looks at; a
    // sub-frame cannot show it had the press, so it never runs a command.
    const bool caused = armed && isCurrent && isMainFrame && type == QWebEnginePage::NavigationTypeLinkClicked;
    return caused ? TDecision::ProtocolCommand : TDecision::RefusedCommand;
}

bool TNavigationPolicy::AllowWindow(bool isCurrent)
{
    return Spend() && isCurrent;
}

bool TNavigationPolicy::IsProtocolUrl(const QUrl& url)
{
    return url.scheme().compare(QLatin1String("gxbrowserprotocol"), Qt::CaseInsensitive) == 0;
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
