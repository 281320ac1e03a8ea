#include "NavigationPolicy.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

qint64 TNavigationPolicy::SteadyMs()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

QString TNavigationPolicy::NewSecret(QLatin1String prefix)
{
    const quint64 a = QRandomGenerator::system()->generate64(), b = QRandomGenerator::system()->generate64();
    return prefix + QStringLiteral("%1%2:").arg(a, 16, 16, QLatin1Char('0')).arg(b, 16, 16, QLatin1Char('0'));
}

TNavigationPolicy::TNavigationPolicy(TClock clock) : fClock(std::move(clock)), fSecret(NewSecret(QLatin1String("qxinput-")))
{
}

void TNavigationPolicy::SetClock(TClock clock)
{
    fClock = std::move(clock);
}

qint64 TNavigationPolicy::Now() const
{
    return fClock ? fClock() : SteadyMs();
}

void TNavigationPolicy::Gesture()
{
    fGesture = true;
    fGestureAt = Now();
}

void TNavigationPolicy::Released()
{
    if (fGesture)
        fGestureAt = Now();
}

void TNavigationPolicy::Dispatching(bool on)
{
    fDispatching = on;
}

void TNavigationPolicy::Forget()
{
    fGesture = false;
    fDispatching = false;
}

bool TNavigationPolicy::IsArmed() const
{
    if (!fGesture || !fDispatching)
        return false;
    const qint64 age = Now() - fGestureAt;
    return age >= 0 && age <= GestureLifetimeMs;
}

void TNavigationPolicy::Spend()
{
    fGesture = false;
}

TNavigationPolicy::TDecision TNavigationPolicy::Decide(const QUrl& url, QWebEnginePage::NavigationType type,
                                                       bool isMainFrame, bool isCurrent)
{
    const bool armed = IsArmed() && isMainFrame;
    if (armed)
        Spend();  // whatever the main frame does first is what the gesture caused
    if (!IsProtocolUrl(url))
        return TDecision::Accept;
    const bool caused = armed && isCurrent && type == QWebEnginePage::NavigationTypeLinkClicked;
    return caused ? TDecision::ProtocolCommand : TDecision::RefusedCommand;
}

bool TNavigationPolicy::AllowWindow(bool userInitiated, bool isCurrent)
{
    // A request the engine does not tie to the user (a sub-frame's, a
    // timer's) leaves the gesture to the request the user made.
    if (!userInitiated || !IsArmed())
        return false;
    Spend();
    return isCurrent;
}

QString TNavigationPolicy::InputScript() const
{
    // Runs in a world of its own, before the page's scripts: its listeners
    // come first and the page can neither read the secret nor remove them.
    // The dispatch ends with a message of a channel only this world holds
    // (a timer the page could clear), after the default actions: a link's
    // navigation starts in one.
    return QStringLiteral(
               "(function(){var m='%1',open=false,ch=new MessageChannel();"
               "ch.port1.onmessage=function(){if(open){open=false;console.log(m+'0');}};"
               "function begin(e){if(!e.isTrusted||e.repeat)return;"
               "console.log(m+'1');if(!open){open=true;ch.port2.postMessage(0);}}"
               "['pointerdown','mousedown','pointerup','mouseup','click','auxclick','keydown','keyup']"
               ".forEach(function(t){window.addEventListener(t,begin,true);});})();")
        .arg(fSecret);
}

bool TNavigationPolicy::TakeConsoleMessage(const QString& message)
{
    if (!message.startsWith(fSecret) || message.size() != fSecret.size() + 1)
        return false;
    Dispatching(message.back() == u'1');
    return true;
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
