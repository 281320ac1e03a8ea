#pragma once
// The page of a tab's view: navigation requests go to the policy; a protocol
// command is handed on instead of loaded.
#include <QWebEnginePage>

class TGXWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit TGXWebPage(QWebEngineProfile* profile, QObject* parent = nullptr);

signals:
    void NavigationRequested(const QUrl& url, bool isMainFrame);  // BeforeNavigate2
    void ProtocolCommand(const QString& command);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
};
