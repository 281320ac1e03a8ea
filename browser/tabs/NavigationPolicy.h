#pragma once
// Decides what a page does with a navigation or window request; the web page
// asks it and does nothing else in acceptNavigationRequest.
//
// A web page drives the browser (and through it the messenger) only with the
// request that one gesture of the user in that page caused:
// - a gesture is a mouse button or a key going down in the page's own view (a
//   release belongs to its press, a key's auto-repeat to the first stroke;
//   input to the browser's dialogs is no gesture of the page);
// - "caused" means the request comes while the page's main frame handles that
//   input: a script of ours in a world of its own tells when the frame starts
//   dispatching input the engine marks as the user's and when the dispatch,
//   default actions included, is over. A timer of the page, a sub-frame or a
//   later document never falls inside that;
// - the engine must call it a link activation of the main frame (navigations)
//   or user-initiated (windows), and the page must be the tab the user looks at;
// - it must be fresh: within a second of the gesture's input (the press, or
//   the release of that press), whatever the page's reports say, so that a
//   script the page runs while the report of the dispatch's end is still on
//   its way never rides on a press long past;
// - the gesture is spent by the first request of the main frame, and the
//   page's next document never inherits it.
#include <QString>
#include <QUrl>
#include <QWebEnginePage>

#include <functional>

class TNavigationPolicy {
public:
    // Milliseconds on a monotonic clock; tests give one they step.
    using TClock = std::function<qint64()>;
    // A gesture's request comes within this of its last input, or never.
    static constexpr qint64 GestureLifetimeMs = 1000;

    enum class TDecision { Accept, ProtocolCommand, RefusedCommand };

    explicit TNavigationPolicy(TClock clock = {});
    void SetClock(TClock clock);

    // A mouse button or a key (not its auto-repeat) went down in the page's view.
    void Gesture();
    // The mouse button of that press went up: the same gesture, whose time
    // now runs from here (a held button may rest long on a link). Re-arms
    // nothing that was spent or forgotten.
    void Released();
    // The page's main frame began (true) or finished (false) dispatching
    // input that the engine marked as the user's.
    void Dispatching(bool on);
    // Whatever the last gesture allowed is void (another document, a dialog,
    // the user went elsewhere).
    void Forget();
    // A gesture not yet spent nor expired, while its input is being handled.
    bool IsArmed() const;

    // A navigation request of this page; isCurrent tells whether the page is
    // in the tab the user looks at.
    TDecision Decide(const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame, bool isCurrent);
    // A window request: allowed only when the engine calls it user-initiated
    // and it comes from the gesture in the current tab.
    bool AllowWindow(bool userInitiated, bool isCurrent);

    // The script that reports the main frame's dispatch of the user's input,
    // and the reading of its reports from the page's console. The reports
    // carry a secret of this page, so the page's own scripts cannot forge them.
    QString InputScript() const;
    // True when the message was such a report (it is taken, not logged).
    bool TakeConsoleMessage(const QString& message);

    static qint64 SteadyMs();  // the clock when none is given
    // A fresh random secret for the reports of a script of ours, starting with prefix.
    static QString NewSecret(QLatin1String prefix);
    static bool IsProtocolUrl(const QUrl& url);
    // The address as the page gave it. Commands such as
    // "gxbrowserprotocol://action=13@url=http://…@" are no valid URLs to Qt
    // (the part before the first "/" is no host name); the only place the
    // engine's text survives then is the URL's error message.
    static QString UrlText(const QUrl& url);

private:
    void Spend();
    qint64 Now() const;

    TClock fClock;
    QString fSecret;
    bool fGesture = false;
    bool fDispatching = false;
    qint64 fGestureAt = 0;
};
