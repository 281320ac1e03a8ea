#pragma once
// The page of a tab's view and of its side panels: navigation and window
// requests go to the policy; a protocol command is handed on instead of loaded.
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
    bool Current() const { return IsCurrent && IsCurrent(); }

signals:
    void NavigationRequested(const QUrl& url, bool isMainFrame);  // BeforeNavigate2
    void ProtocolCommand(const QString& command);
    // A command the page asked for without a gesture of the user that caused it.
    void ProtocolCommandRefused(const QString& command);
    // The main frame's document fired its load event. The engine's
    // loadFinished is lost for a page asked for while the one before was still
    // finishing (a new tab's blank page), so a tab also listens for this.
    void DocumentLoaded();

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                  const QString& sourceID) override;
    // Input to the browser's own dialogs is no gesture in the page, and what
    // the page does after one is not caused by the press that led to it.
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                          QString* result) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                            const QStringList& acceptedMimeTypes) override;

private:
    const QString fLoadedSecret = TNavigationPolicy::NewSecret(QLatin1String("qxloaded-"));
};
