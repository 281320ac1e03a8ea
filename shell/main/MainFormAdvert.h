#pragma once
// The advertisement strip below the main window's work area: a web page the
// server names in its advertisement notice, covered by "正在加载..." until it
// has loaded, then restyled in the window's colours. Links that ask for a new
// window open in the companion browser. The main window owns one.
#include "platform/graphics/ColorChange.h"

#include <QObject>
#include <QString>
#include <functional>

class QLabel;
class QStackedWidget;
class QUrl;
class QWebEnginePage;
class QWebEngineView;
class TMainForm;
class TPanel;

class TMainFormAdvert : public QObject {
    Q_OBJECT
public:
    explicit TMainFormAdvert(TMainForm& form);
    ~TMainFormAdvert() override;

    TPanel* pnlAdvertisement = nullptr;
    QStackedWidget* pnlForWebBrowser = nullptr;  // the browser, or the cover while it loads
    // Made by the first notice that shows a page; gone while the strip shows none.
    QWebEngineView* WebBrowserForAdvertisement = nullptr;
    QLabel* pnlForHideWebBrowser = nullptr;

    // A shown page takes the new main colour as its background at once.
    void Recolour(TColor mainColor);
    // Runs after each advertisement notice (the search box takes its hint).
    std::function<void()> OnNotice;

    void QuorvixClientReceivedAdversement();
    void WebBrowserForAdvertisementDocumentComplete();
    void WebBrowserForAdvertisementNewWindow3(const QUrl& url);
    // Restyles a loaded advertisement page; the background is the text of
    // AdvertBackground. Errors leave the page as it is.
    static void StyleAdvertDocument(QWebEnginePage* page, const QString& background);
    // "#RRGGBB": the form colour in the hue and saturation of the main colour.
    static QString AdvertBackground(TColor formColor, TColor mainColor);
    // The user logged out: the strip takes no room and its page goes.
    void LoggedOut();
    // True while a notice's page has not loaded yet.
    bool Loading() const { return fLoading; }

private:
    void MakeBrowser();
    void DropBrowser();

    TMainForm& fForm;
    bool fLoading = false;
};
