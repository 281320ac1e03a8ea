#include "ui/web/BrowserHelpers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEnginePage>
#include <QWebEngineView>

QString BrowserScriptString(const QString& text)
{
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // "[\"...\"]" without the brackets.
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

namespace {

void RunScript(QWebEngineView* browser, const QString& script)
{
    if (!browser || !browser->page())
        return;
    browser->page()->runJavaScript(script);
}

}  // namespace

void ClearBrowserBody(QWebEngineView* browser)
{
    RunScript(browser, QStringLiteral("if (document.body) document.body.innerHTML = '';"));
}

void AppendBrowserHTML(QWebEngineView* browser, const QString& html)
{
    // Inserting at the end of the body gives the same document as rewriting
    // the whole body with the fragment appended, without re-parsing a long
    // conversation for every message.
    RunScript(browser, QStringLiteral("(function () {"
                                      "  var b = document.body;"
                                      "  if (!b) return;"
                                      "  b.insertAdjacentHTML('beforeend', %1);"
                                      "  window.scrollTo(0, document.documentElement.scrollHeight);"
                                      "})();")
                           .arg(BrowserScriptString(html)));
}
