#pragma once
// The page of a tab's view: navigation requests go to the policy; a protocol
// command is handed on instead of loaded.
#include "NavigationPolicy.h"

#include <QWebEnginePage>

#include <functional>

class TGXWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit TGXWebPage(QWebEngineProfile* profile, QObject* parent = nullptr);

    TNavigationPolicy Policy;
    // Whether this page is in the tab the user looks at (set by its tab).
    std::function<bool()> IsCurrent;

signals:
    void NavigationRequested(const QUrl& url, bool isMainFrame);  // BeforeNavigate2
    void ProtocolCommand(const QString& command);
    // A command the page navigated to without a fresh press of its own.
    void ProtocolCommandRefused(const QString& command);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
};
