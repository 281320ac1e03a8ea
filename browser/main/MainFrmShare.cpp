// Recommending the current page to friends (handed to the messenger) and the
// buttons that open the service's recommendation pages.
#include "MainFrm.h"

#include "browser/nav/Navigation.h"
#include "browser/services/ProtocolRules.h"
#include "browser/tabs/WebBrowserPage.h"
#include "suite/links/GXProcessMessages.h"
#include "suite/links/GXUtils.h"
#include "suite/links/WebParams.h"

#include <QAction>
#include <QBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QToolButton>

// Builds the share controls: a recommend button on the pnlMajor bar (when that panel exists), the
// chat action in the Tools menu (when that menu is found), and three buttons on the bottom bar
// (when pnlBottom exists). Any of these pieces can be missing without stopping the rest from being
// built.
void TGXFrmMain::ShareCreate()
{
    // Every button is parented to its bar, but it only joins the bar's row when that layout is a
    // QBoxLayout. Under any other layout the button exists but is never placed.
    auto button = [this](QWidget* bar, const char* name, const QString& text, const QString& hint) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        if (auto* row = qobject_cast<QBoxLayout*>(bar->layout()))
            row->addWidget(b);
        return b;
    };
    if (QWidget* major = findChild<QWidget*>(QStringLiteral("pnlMajor"))) {
        tbnShareURL = button(major, "tbnShareURL", QStringLiteral("推荐"), QStringLiteral("将您正在浏览的网页推荐给好友"));
        connect(tbnShareURL, &QToolButton::clicked, this, &TGXFrmMain::RecommendCurrentPage);
    }
    acStartIM = new QAction(QStringLiteral("翠鸣聊天(&Q)"), this);
    connect(acStartIM, &QAction::triggered, this, [this] {
        // Without a current page there is no address or title to pass on, so the action does
        // nothing.
        if (!FCurrentPage)
            return;
        // Both the address and the title are URL-encoded before they go into the onlineview.aspx
        // query. A title with '&' or '=' would otherwise split the query string.
        OpenUrlInTab(Hosts.WebIntroduceHost + QStringLiteral("onlineview.aspx?url=") +
                         EncodeUrlParam(FCurrentPage->CurrentAddress()) + QStringLiteral("&title=") +
                         EncodeUrlParam(FCurrentPage->PageTitle),
                     true, true);
    });
    if (QMenu* tools = Nav->pmMainMenu->findChild<QMenu*>(QStringLiteral("pmTools")))
        tools->addAction(acStartIM);
    if (pnlBottom) {
        QToolButton* more = button(pnlBottom, "btnStartIM", QStringLiteral("点击查看更多"), QStringLiteral("点击查看更多"));
        // The bottom "more" button opens the same page as the menu action, because it only
        // triggers acStartIM.
        connect(more, &QToolButton::clicked, acStartIM, &QAction::trigger);
        tbnIntoduce = button(pnlBottom, "tbnIntoduce", QStringLiteral("热门推荐"), QStringLiteral("热门推荐"));
        connect(tbnIntoduce, &QToolButton::clicked, this,
                [this] { OpenUrlInTab(Hosts.WebIntroduceHost + QStringLiteral("hotcomm.aspx"), true, true); });
        tbnYue = button(pnlBottom, "tbnYue", QStringLiteral("阅读广场"), QStringLiteral("阅读广场"));
        connect(tbnYue, &QToolButton::clicked, this, [this] { OpenUrlInTab(Hosts.WebIntroduceHost, true, true); });
    }
}

// Takes one of three paths. If logged in and the messenger window is found, the text goes out at
// once. If logged in with no messenger, the text waits in PendingRequest while the messenger is
// started. If not logged in, only the login question is asked and the recommendation text is not
// kept.
void TGXFrmMain::RecommendToFriends()
{
    if (!FCurrentPage)
        return;
    const QString text = RecommendationText(FCurrentPage->PageTitle, FCurrentPage->CurrentAddress());
    if (IsLoggedIn()) {
        if (!FindMessengerWindow().isEmpty()) {
            SendToMessenger(CopyDataRecommendPage, text);
        } else {
            // Sent when the messenger reports its login (9033).
            PendingRequest = {CopyDataRecommendPage, text};
            RunMessengerFromBrowser();
        }
        return;
    }
    ShowBox(QMessageBox::Information, QStringLiteral("要登录后才能推荐，是否登录？"), QMessageBox::Yes | QMessageBox::No,
            [this](int answer) {
                // Any answer other than Yes, including closing the box, leaves the browser as it
                // was.
                if (answer != QMessageBox::Yes)
                    return;
                if (!FindMessengerWindow().isEmpty())
                    showMinimized();
                else
                    RunMessengerFromBrowser();
                // The login request is sent on both branches, whether the messenger was already
                // running or has just been started.
                SendToMessenger(CopyDataLoginAs, QString());
            });
}

// Recommends the current page to friends, and reports it to the service only when logged in.
void TGXFrmMain::RecommendCurrentPage()
{
    if (!FCurrentPage)
        return;
    RecommendToFriends();
    // Login is checked again after RecommendToFriends. The not-logged-in path only asks a
    // question, so in that case there is nothing to report yet.
    if (!IsLoggedIn())
        return;
    // The service hears of each page once a day; the messenger every time.
    IntroducePage(true);
}
