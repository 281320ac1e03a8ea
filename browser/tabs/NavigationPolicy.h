#pragma once
// Decides what a page does with a navigation request; the web page asks it and
// does nothing else in acceptNavigationRequest.
//
// A web page drives the browser (and through it the messenger) only with a
// navigation that a fresh user press in that page caused: a link activation
// in the main frame of the current tab, within PressLifetimeMs of the press.
// The press is spent by the first navigation or window request, whatever it
// was, so a page's timer cannot ride on an earlier press.
#include <QUrl>
#include <QWebEnginePage>

#include <functional>

class TNavigationPolicy {
public:
    // Milliseconds on a monotonic clock; tests give one they step.
    using TClock = std::function<qint64()>;
    static constexpr qint64 PressLifetimeMs = 1000;

    enum class TDecision { Accept, ProtocolCommand, RefusedCommand };

    explicit TNavigationPolicy(TClock clock = {});
    void SetClock(TClock clock);

    // The user pressed a mouse button or a key in this page.
    void Pressed();
    // Whatever the last press allowed is void (the user went elsewhere).
    void Forget();
    // A press not yet spent and not yet expired.
    bool IsArmed() const;

    // A navigation request of this page; isCurrent tells whether the page is
    // the tab the user looks at. Spends the press.
    TDecision Decide(const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame, bool isCurrent);
    // A window request while pop-ups are blocked: allowed only right after a
    // press in the current tab. Spends the press.
    bool AllowWindow(bool isCurrent);

    static qint64 SteadyMs();  // the clock when none is given
    static bool IsProtocolUrl(const QUrl& url);
    // The address as the page gave it. Commands such as
    // "gxbrowserprotocol://action=13@url=http://…@" are no valid URLs to Qt
    // (the part before the first "/" is no host name); the only place the
    // engine's text survives then is the URL's error message.
    static QString UrlText(const QUrl& url);

private:
    bool Spend();
    qint64 Now() const;

    TClock fClock;
    bool fArmed = false;
    qint64 fPressedAt = 0;
};
