#pragma once
// Decides what a page does with a navigation request; the web page asks it and
// does nothing else in acceptNavigationRequest.
#include <QUrl>

class TNavigationPolicy {
public:
    enum class TDecision { Accept, ProtocolCommand };
    static TDecision Decide(const QUrl& url);
    static bool IsProtocolCommand(const QString& text);  // "gxbrowserprotocol://" at the start, any case
    // The address as the page gave it. Commands such as
    // "gxbrowserprotocol://action=13@url=http://…@" are no valid URLs to Qt
    // (the part before the first "/" is no host name); the only place the
    // engine's text survives then is the URL's error message.
    static QString UrlText(const QUrl& url);
};
