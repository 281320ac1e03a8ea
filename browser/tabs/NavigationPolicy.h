#pragma once
// Decides what a page does with a navigation request; the web page asks it and
// does nothing else in acceptNavigationRequest.
#include <QUrl>

class TNavigationPolicy {
public:
    enum class TDecision { Accept, ProtocolCommand };
    static TDecision Decide(const QUrl& url);
    static bool IsProtocolCommand(const QString& text);  // "gxbrowserprotocol://" at the start, any case
};
