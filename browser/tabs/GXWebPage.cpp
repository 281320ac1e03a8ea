/*
 * Ties a web page to its navigation policy. Two scripts are injected into each main-frame document
 * at creation, in the application world: the policy's input script, and one that logs this page's
 * secret text when the load event fires. javaScriptConsoleMessage turns that text into
 * DocumentLoaded and offers every other message to the policy first. acceptNavigationRequest asks
 * the policy whether a request is a command, a refused command or an ordinary load. Each browser
 * dialog and file chooser clears the policy's remembered gesture both before and after it runs.
 */
#include "GXWebPage.h"

#include "browser/services/ProtocolRules.h"

#include <QScopeGuard>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

TGXWebPage::TGXWebPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent)
{
    QWebEngineScript input;
    input.setName(QStringLiteral("qxinput"));
    input.setSourceCode(Policy.InputScript());
    input.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // Running in the application world keeps these scripts apart from the page's own scripts.
    input.setWorldId(QWebEngineScript::ApplicationWorld);
    input.setRunsOnSubFrames(false);  // a sub-frame's input never counts for the page
    scripts().insert(input);
    QWebEngineScript loaded;
    loaded.setName(QStringLiteral("qxloaded"));
    loaded.setSourceCode(
        QStringLiteral("addEventListener('load',function(){console.log('%1');},{once:true});").arg(fLoadedSecret));
    loaded.setInjectionPoint(QWebEngineScript::DocumentCreation);
    loaded.setWorldId(QWebEngineScript::ApplicationWorld);
    loaded.setRunsOnSubFrames(false);
    scripts().insert(loaded);
    // Another document never inherits the gesture of the one before.
    connect(this, &QWebEnginePage::urlChanged, this, [this] { Policy.Forget(); });
}

bool TGXWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    // Current() is false when IsCurrent is unset, so a page with no tab callback is always decided
    // as not current.
    switch (Policy.Decide(url, type, isMainFrame, Current())) {
    case TNavigationPolicy::TDecision::ProtocolCommand:
        emit ProtocolCommand(CommandTextFromUrl(TNavigationPolicy::UrlText(url)));
        // Returning false stops the engine from loading the command address; the command text goes
        // out by signal instead.
        return false;
    case TNavigationPolicy::TDecision::RefusedCommand:
        emit ProtocolCommandRefused(CommandTextFromUrl(TNavigationPolicy::UrlText(url)));
        return false;
    case TNavigationPolicy::TDecision::Accept:
        break;
    }
    // Only accepted requests are reported, and they are reported before the engine starts loading.
    emit NavigationRequested(url, isMainFrame);
    return true;
}

void TGXWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                          int lineNumber, const QString& sourceID)
{
    // The secret is checked first, so the load marker never reaches the policy; messages the
    // policy takes skip the default console handling.
    if (message == fLoadedSecret)
        emit DocumentLoaded();
    else if (!Policy.TakeConsoleMessage(message))
        QWebEnginePage::javaScriptConsoleMessage(level, message, lineNumber, sourceID);
}

void TGXWebPage::javaScriptAlert(const QUrl& securityOrigin, const QString& msg)
{
    Policy.Forget();
    // The guard clears the gesture again on every exit from the dialog, so input made in it never
    // counts as a gesture in the page.
    const auto after = qScopeGuard([this] { Policy.Forget(); });
    QWebEnginePage::javaScriptAlert(securityOrigin, msg);
}

bool TGXWebPage::javaScriptConfirm(const QUrl& securityOrigin, const QString& msg)
{
    Policy.Forget();
    const auto after = qScopeGuard([this] { Policy.Forget(); });
    return QWebEnginePage::javaScriptConfirm(securityOrigin, msg);
}

bool TGXWebPage::javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                                  QString* result)
{
    Policy.Forget();
    const auto after = qScopeGuard([this] { Policy.Forget(); });
    return QWebEnginePage::javaScriptPrompt(securityOrigin, msg, defaultValue, result);
}

QStringList TGXWebPage::chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                                    const QStringList& acceptedMimeTypes)
{
    Policy.Forget();
    const auto after = qScopeGuard([this] { Policy.Forget(); });
    return QWebEnginePage::chooseFiles(mode, oldFiles, acceptedMimeTypes);
}
