#pragma once
// HTML helpers for the web-browser control that shows conversations: the chat,
// room and history windows append message blocks to a loaded page.

#include <QString>

class QWebEngineView;

// A JavaScript string literal holding the text (quotes, line breaks and every
// other special character escaped), for scripts built around page data.
QString BrowserScriptString(const QString& text);

// Empties the body of the page the view shows.
void ClearBrowserBody(QWebEngineView* browser);

// Appends an HTML fragment to the page's body and scrolls to the bottom. The
// page's script engine runs the edits in the order they were asked for, so a
// fragment appended right after a clear or another append lands after it.
void AppendBrowserHTML(QWebEngineView* browser, const QString& html);
