#include "GXWebPage.h"

#include "NavigationPolicy.h"
#include "browser/services/ProtocolRules.h"

TGXWebPage::TGXWebPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

bool TGXWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    if (TNavigationPolicy::Decide(url) == TNavigationPolicy::TDecision::ProtocolCommand) {
        emit ProtocolCommand(CommandTextFromUrl(TNavigationPolicy::UrlText(url)));
        return false;
    }
    emit NavigationRequested(url, isMainFrame);
    return true;
}
