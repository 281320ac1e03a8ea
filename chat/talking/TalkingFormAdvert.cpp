// The advertisement area at the right edge of the tool bar: the page the
// server names for chat windows, covered until it has loaded, restyled in the
// main window's colours. A page's new windows open in the companion browser.
#include "chat/talking/TalkingForm.h"
#include "chat/talking/TalkingHost.h"
#include "engine/core/QuorvixClient.h"
#include "ui/controls/LoadingCover.h"

#include <QBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <algorithm>

namespace {

// The window's own minimum width; an advertisement widens it by its width plus this.
constexpr int kMinimumWidth = 475;
constexpr int kRoomBesideAdvert = 388;

}  // namespace

void TTalkingForm::BuildAdvertArea(QWidget* toolBar, QHBoxLayout* tools)
{
    fAdvertArea = new QStackedWidget(toolBar);
    fAdvertArea->setObjectName(QStringLiteral("pnlAdvert"));
    fAdvertCover = MakeLoadingCover(fAdvertArea);
    fAdvertArea->addWidget(fAdvertCover);
    fAdvertArea->setFixedWidth(0);
    fAdvertArea->hide();
    tools->addWidget(fAdvertArea);
}

void TTalkingForm::LoadAdvert()
{
    const TQuorvixClient* c = fHost->Client();
    // The notice's size of the chat advertisement is the area's width: the tool bar's height is fixed.
    const int width = c ? c->ChatAdHeight : 0;
    if (!c || !c->ChatAdVisible || width <= 0 || c->ChatAdUrl.isEmpty()) {
        fAdvertLoading = false;
        if (fAdvertBrowser)
            fAdvertBrowser->stop();
        fAdvertArea->setFixedWidth(0);
        fAdvertArea->hide();
        setMinimumWidth(kMinimumWidth);
        return;
    }
    if (!fAdvertBrowser) {
        // Made on the first advertisement only: a web view is costly and most windows never show one.
        fAdvertBrowser = new QWebEngineView(fAdvertArea);
        fAdvertBrowser->setObjectName(QStringLiteral("WebBrowserForAdvertisement"));
        auto* page = fHost->WebProfile() ? new QWebEnginePage(fHost->WebProfile(), fAdvertBrowser)
                                         : new QWebEnginePage(fAdvertBrowser);
        fAdvertBrowser->setPage(page);
        fAdvertArea->addWidget(fAdvertBrowser);
        connect(fAdvertBrowser, &QWebEngineView::loadFinished, this, [this] { AdvertLoaded(); });
        // A new window is never opened here: its address goes to the companion browser.
        connect(page, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
            if (!request.requestedUrl().isEmpty())
                fHost->OpenInBrowser(request.requestedUrl().toString());
        });
    }
    fAdvertArea->setCurrentWidget(fAdvertCover);
    fAdvertArea->setFixedWidth(width);
    fAdvertArea->show();
    fAdvertLoading = true;
    fAdvertBrowser->load(QUrl(c->ChatAdUrl));
}

void TTalkingForm::AdvertLoaded()
{
    // Only the load a notice started: the page's own later navigations change nothing here.
    if (!fAdvertLoading)
        return;
    fAdvertLoading = false;
    fHost->StyleAdvertDocument(fAdvertBrowser->page());
    fAdvertArea->setCurrentWidget(fAdvertBrowser);
    const TQuorvixClient* c = fHost->Client();
    const int width = c ? std::max<int>(0, c->ChatAdHeight) : 0;
    fAdvertArea->setFixedWidth(width);
    setMinimumWidth(std::max(kMinimumWidth, width + kRoomBesideAdvert));
}
