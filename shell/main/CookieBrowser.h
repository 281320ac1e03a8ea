#pragma once
// The messenger's hidden web control for the cookie sign-on: a page without a
// view in the messenger's persistent web profile, whose cookie store the
// messenger's embedded pages share; the page lives only while it loads. A Chromium profile serves one process, so
// the browser keeps its own profile and signs itself in.
#include <QObject>
#include <QUrl>
#include <functional>

class QWebEnginePage;
class QWebEngineProfile;

class TCookieBrowser : public QObject {
    Q_OBJECT
public:
    explicit TCookieBrowser(QObject* parent = nullptr);
    ~TCookieBrowser() override;

    // Starts loading and returns at once; a later call replaces a load still running.
    void Navigate(const QUrl& url);
    QUrl RequestedUrl() const { return fRequested; }
    // The last load has ended (whatever its outcome).
    bool LoadDone() const { return fLoadDone; }
    // A page (and the web renderer behind it) is kept: only while a load runs.
    bool HoldsPage() const { return fPage != nullptr; }
    // The messenger's web profile (one per process, persistent, below the data folder).
    static QWebEngineProfile* Profile();
    // Runs once before the profile, and with it the web engine, is made (the
    // program's choice of how web views draw).
    static std::function<void()> BeforeWebEngine;

signals:
    void LoadFinished(bool ok);

private:
    QWebEnginePage* fPage = nullptr;  // while a load runs
    QUrl fRequested;
    bool fLoadDone = false;
};
