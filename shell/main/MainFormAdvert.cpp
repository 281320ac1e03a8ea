#include "MainFormAdvert.h"

#include "CookieBrowser.h"
#include "MainForm.h"
#include "engine/core/QuorvixClient.h"
#include "suite/links/GXProcessMessages.h"
#include "ui/controls/LoadingCover.h"
#include "ui/controls/Panel.h"

#include <QBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineView>

TMainFormAdvert::TMainFormAdvert(TMainForm& form) : QObject(&form), fForm(form)
{
    pnlAdvertisement = new TPanel(form.pnlWorkArea);
    pnlAdvertisement->setObjectName(QStringLiteral("pnlAdvertisement"));
    auto* box = new QVBoxLayout(pnlAdvertisement);
    box->setContentsMargins(0, 0, 0, 0);
    pnlForWebBrowser = new QStackedWidget(pnlAdvertisement);
    pnlForWebBrowser->setObjectName(QStringLiteral("pnlForWebBrowser"));
    box->addWidget(pnlForWebBrowser);
    pnlForHideWebBrowser = MakeLoadingCover(pnlForWebBrowser);
    pnlForHideWebBrowser->setObjectName(QStringLiteral("pnlForHideWebBrowser"));
    pnlForWebBrowser->addWidget(pnlForHideWebBrowser);
    // Below everything else of the work area; no room taken until a notice asks.
    pnlAdvertisement->setFixedHeight(0);
    pnlAdvertisement->hide();
    if (auto* column = qobject_cast<QBoxLayout*>(form.pnlWorkArea->layout()))
        column->addWidget(pnlAdvertisement);
    form.QuorvixClient->OnReceivedAdversement = [this](QObject*) { QuorvixClientReceivedAdversement(); };
}

void TMainFormAdvert::MakeBrowser()
{
    if (WebBrowserForAdvertisement)
        return;
    WebBrowserForAdvertisement = new QWebEngineView(pnlForWebBrowser);
    WebBrowserForAdvertisement->setObjectName(QStringLiteral("WebBrowserForAdvertisement"));
    auto* page = new QWebEnginePage(TCookieBrowser::Profile(), WebBrowserForAdvertisement);
    WebBrowserForAdvertisement->setPage(page);
    pnlForWebBrowser->insertWidget(0, WebBrowserForAdvertisement);
    pnlForWebBrowser->setCurrentWidget(pnlForHideWebBrowser);
    connect(WebBrowserForAdvertisement, &QWebEngineView::loadFinished, this,
            &TMainFormAdvert::WebBrowserForAdvertisementDocumentComplete);
    // A new window not opened here is cancelled; its address goes to the browser.
    connect(page, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest& request) { WebBrowserForAdvertisementNewWindow3(request.requestedUrl()); });
}

void TMainFormAdvert::DropBrowser()
{
    // A strip without a page holds no web renderer.
    if (!WebBrowserForAdvertisement)
        return;
    WebBrowserForAdvertisement->disconnect(this);
    WebBrowserForAdvertisement->page()->disconnect(this);
    WebBrowserForAdvertisement->deleteLater();
    WebBrowserForAdvertisement = nullptr;
}

TMainFormAdvert::~TMainFormAdvert() { fForm.QuorvixClient->OnReceivedAdversement = nullptr; }

void TMainFormAdvert::QuorvixClientReceivedAdversement()
{
    const TQuorvixClient& client = *fForm.QuorvixClient;
    // The layout gives the strip's height to the work area and takes it back:
    // repeated notices never shrink the work area further.
    if (client.MainAdVisible && client.MainAdHeight > 0) {
        pnlAdvertisement->setFixedHeight(client.MainAdHeight);
        pnlAdvertisement->show();
        MakeBrowser();
        pnlForWebBrowser->setCurrentWidget(pnlForHideWebBrowser);
        fLoading = true;
        WebBrowserForAdvertisement->load(QUrl(client.MainAdUrl));
    } else {
        fLoading = false;
        DropBrowser();
        pnlAdvertisement->setFixedHeight(0);
        pnlAdvertisement->hide();
    }
    if (OnNotice)
        OnNotice();
}

void TMainFormAdvert::LoggedOut()
{
    // Panel updates while logged out come often: only a strip in use is cleared.
    if (pnlAdvertisement->isHidden() && !fLoading)
        return;
    fLoading = false;
    DropBrowser();
    pnlAdvertisement->setFixedHeight(0);
    pnlAdvertisement->hide();
    pnlForWebBrowser->setCurrentWidget(pnlForHideWebBrowser);
}

void TMainFormAdvert::WebBrowserForAdvertisementDocumentComplete()
{
    // Only the notice's page ends the loading, not an earlier page it replaced.
    if (!fLoading || !WebBrowserForAdvertisement || WebBrowserForAdvertisement->page()->requestedUrl() != QUrl(fForm.QuorvixClient->MainAdUrl))
        return;
    fLoading = false;
    StyleAdvertDocument(WebBrowserForAdvertisement->page(), AdvertBackground(fForm.FormColor(), fForm.UIMainColor));
    pnlForWebBrowser->setCurrentWidget(WebBrowserForAdvertisement);
    pnlAdvertisement->setFixedHeight(fForm.QuorvixClient->MainAdHeight + 2);
}

void TMainFormAdvert::Recolour(TColor mainColor)
{
    // A page still loading is styled when it completes, with the colour then.
    if (!WebBrowserForAdvertisement || pnlAdvertisement->isHidden() || fLoading)
        return;
    StyleAdvertDocument(WebBrowserForAdvertisement->page(), AdvertBackground(fForm.FormColor(), mainColor));
}

void TMainFormAdvert::WebBrowserForAdvertisementNewWindow3(const QUrl& url)
{
    if (!url.isEmpty())
        OpenAddressInBrowser(fForm.ProgramFolder(), url.toString());
}

QString TMainFormAdvert::AdvertBackground(TColor formColor, TColor mainColor)
{
    const TColor c = ColorizeColor(formColor, mainColor);
    return QStringLiteral("#%1%2%3")
        .arg(c & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((c >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((c >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

void TMainFormAdvert::StyleAdvertDocument(QWebEnginePage* page, const QString& background)
{
    if (!page)
        return;
    // The colour is ours ("#RRGGBB"), so it can go into the script as it is.
    page->runJavaScript(QStringLiteral("(function(){try{var b=document.body;if(!b)return;"
                                       "b.style.cssText='word-break: break-all;';"
                                       "b.style.border='0px solid';b.style.fontFamily='宋体';"
                                       "b.style.fontSize='9pt';b.style.margin='0pt';"
                                       "b.setAttribute('scroll','no');b.style.overflow='hidden';"
                                       "b.style.backgroundColor='%1';}catch(e){}})();")
                            .arg(background));
}
