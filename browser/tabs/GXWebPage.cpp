#include "GXWebPage.h"

#include "browser/services/ProtocolRules.h"

TGXWebPage::TGXWebPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

bool TGXWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    switch (Policy.Decide(url, type, isMainFrame, IsCurrent && IsCurrent())) {
    case TNavigationPolicy::TDecision::ProtocolCommand:
        emit ProtocolCommand(CommandTextFromUrl(TNavigationPolicy::UrlText(url)));
        return false;
    case TNavigationPolicy::TDecision::RefusedCommand:
        emit ProtocolCommandRefused(CommandTextFromUrl(TNavigationPolicy::UrlText(url)));
        return false;
    case TNavigationPolicy::TDecision::Accept:
        break;
    }
    emit NavigationRequested(url, isMainFrame);
    return true;
}
