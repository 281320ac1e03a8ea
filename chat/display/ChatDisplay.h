#pragma once
// The chat window's display: a web view that loads the conversation skeleton
// once and from then on only takes appended blocks. It navigates nowhere
// else, fetches nothing but local files, and hands links that ask for a new
// window to OnOpenLink when they are web or mail addresses.
#include <QString>
#include <QStringList>
#include <QWebEngineView>
#include <functional>
#include <utility>
#include <vector>

class QWebEngineNewWindowRequest;

class TChatDisplay : public QWebEngineView {
    Q_OBJECT
public:
    // programFolder: the base of the document, so relative targets and the
    // notice pictures resolve there.
    explicit TChatDisplay(const QString& programFolder, QWidget* parent = nullptr);
    ~TChatDisplay() override;

    // Whether the skeleton is written and styled.
    bool IsDisplayLoaded() const { return fLoaded; }
    // Appends a block. Before the display has loaded, blocks wait and go in
    // order once it has; the blocks of one event-loop turn go as one script.
    void Append(const QString& html);
    void Clear();
    // Sets the body style again (background picture, empty for none).
    void Restyle(const QString& backgroundImage);
    // Runs a script after every append asked for so far; the result comes back by callback.
    void Evaluate(const QString& script, const std::function<void(const QVariant&)>& done);

    const QString& ProgramFolder() const { return fProgramFolder; }
    QString BaseUrl() const;

    // A link that asked for a new window and may go to the browser.
    std::function<void(const QString& url)> OnOpenLink;
    // A navigation of the page other than its first load ("PopMenu" and link
    // commands), with the base of the document stripped.
    std::function<void(const QString& command)> OnLinkCommand;
    // The display finished loading.
    std::function<void()> OnLoaded;

    // Navigations refused so far (each goes to OnLinkCommand instead).
    int RefusedNavigations() const { return fRefused; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Page;
    class Interceptor;
    void NewWindowRequested(QWebEngineNewWindowRequest& request);
    void LoadFinished(bool ok);
    void Flush();
    void NavigationRefused(const QUrl& url);

    QString fProgramFolder;
    QString fBackground;
    bool fLoaded = false;
    bool fFlushQueued = false;
    int fRefused = 0;
    QStringList fPending;
    // Scripts asked for before the load; they run after the appends.
    std::vector<std::pair<QString, std::function<void(const QVariant&)>>> fPendingScripts;
    Interceptor* fInterceptor = nullptr;
};
