// The online panel at the right of the navigation row (who else reads the
// current page), its refresh button, and the bottom bar's community buttons.
#include "MainFrm.h"

#include "browser/tabs/WebBrowserPage.h"
#include "suite/links/GXUtils.h"
#include "suite/links/WebParams.h"

#include <QBoxLayout>
#include <QLayoutItem>
#include <QMessageBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QWebEngineView>

// The view page a side panel shows for an address: the advert page for blank
// and history pages, or when the service names no view page.
QString SidePanelViewUrl(const QString& base, const QString& advert, const QString& address)
{
    if (address.isEmpty() || address == QLatin1String("about:blank") || IsHistoryPageUrl(address) || base.isEmpty())
        return advert;
    return base + QStringLiteral("URL=") + EncodeUrlParam(address) + QStringLiteral("&MessageR=") +
           EncodeUrlParam(SaltedMD5Hex(QString()));
}

// Whether a side panel needs a web page of its own to show the view page:
// a blank advert page shows as well without one, and every web page costs
// the tab a renderer. Off line the panel shows the local page.
bool SidePanelNeeded(const QString& view)
{
    return !IsInternetConnected() || (!view.isEmpty() && view != QLatin1String("about:blank"));
}

// What a stack of side panels shows for a tab whose panel has nothing yet.
QWidget* BlankSidePanel(QStackedWidget* stack)
{
    const QString name = QStringLiteral("BlankSidePanel");
    auto* blank = stack->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
    if (!blank) {
        blank = new QWidget(stack);
        blank->setObjectName(name);
        stack->addWidget(blank);
    }
    return blank;
}

namespace {

QToolButton* BarButton(QWidget* bar, const char* name, const QString& text)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(text);
    b->setAutoRaise(true);
    return b;
}

}  // namespace

void TGXFrmMain::OnlineCreate()
{
    if (QWidget* major = findChild<QWidget*>(QStringLiteral("pnlMajor"))) {
        pnlOnline = new QStackedWidget(major);
        pnlOnline->setObjectName(QStringLiteral("pnlOnline"));
        pnlOnline->setFixedSize(220, 36);
        tbnRefresh = BarButton(major, "tbnRefresh", QStringLiteral("刷新"));
        if (auto* row = qobject_cast<QBoxLayout*>(major->layout())) {
            row->addWidget(tbnRefresh);
            row->addWidget(pnlOnline);
        }
        connect(tbnRefresh, &QToolButton::clicked, this, [this] { RefreshOnlinePanel(FCurrentPage); });
    }
    if (!pnlBottom)
        return;
    auto* row = qobject_cast<QBoxLayout*>(pnlBottom->layout());
    // Before the recommendation buttons, in the order the bar has always had.
    int at = row && tbnIntoduce ? row->indexOf(tbnIntoduce) : -1;
    auto add = [this, row, &at](const char* name, const QString& text) {
        QToolButton* b = BarButton(pnlBottom, name, text);
        if (row)
            row->insertWidget(at < 0 ? -1 : at++, b);
        return b;
    };
    btnMyComment = add("btnMyComment", QStringLiteral("我的评论"));
    btnMyNote = add("btnMyNote", QStringLiteral("我的笔记"));
    btnAllReview = add("btnAllReview", QStringLiteral("评论大厅"));
    btnNoteHall = add("btnNoteHall", QStringLiteral("笔记中心"));
    connect(btnMyComment, &QToolButton::clicked, this, [this] {
        OpenCommunityPage(Hosts.WebCommentHost + QStringLiteral("myreview.aspx"),
                          QStringLiteral("请先登录之后才能看您的评论！"));
    });
    connect(btnMyNote, &QToolButton::clicked, this, [this] {
        OpenCommunityPage(Hosts.WebNoteHost + QStringLiteral("mynote.aspx"),
                          QStringLiteral("请先登录之后才能看您的网络笔记！"));
    });
    connect(btnAllReview, &QToolButton::clicked, this,
            [this] { OpenCommunityPage(Hosts.WebCommentHost + QStringLiteral("allreview.aspx")); });
    connect(btnNoteHall, &QToolButton::clicked, this,
            [this] { OpenCommunityPage(Hosts.WebNoteHost + QStringLiteral("notehall.aspx")); });
}

void TGXFrmMain::OpenCommunityPage(const QString& address, const QString& loginWarning)
{
    if (!loginWarning.isEmpty() && !IsLoggedIn()) {
        ShowBox(QMessageBox::Warning, loginWarning, QMessageBox::Ok, [this](int) { acLogin->trigger(); });
        return;
    }
    OpenUrlInTab(address, true, true);
}

void TGXFrmMain::FitOnlinePanel()
{
    // The row cannot squeeze its buttons below their own widths: on a screen
    // narrower than the first-run size a fixed panel at its end would be
    // pushed past the window's right edge. It shows only where it fits whole.
    QWidget* major = pnlOnline->parentWidget();
    auto* row = qobject_cast<QBoxLayout*>(major->layout());
    if (!row)
        return;
    const QMargins margins = row->contentsMargins();
    int others = margins.left() + margins.right();
    int shown = 0;
    for (int i = 0; i < row->count(); ++i) {
        QLayoutItem* item = row->itemAt(i);
        if (item->widget() == pnlOnline || item->isEmpty())
            continue;
        others += item->minimumSize().width();
        ++shown;
    }
    const int spacing = qMax(0, row->spacing());
    others += spacing * qMax(0, shown - 1);
    pnlOnline->setVisible(major->width() >= others + spacing + pnlOnline->width());
}

QString TGXFrmMain::OnlineViewUrl(const QString& address) const
{
    return SidePanelViewUrl(Hosts.OnlineViewBaseHost, Hosts.OnlineAdHost, address);
}

bool TGXFrmMain::OnlinePanelStale(TGXWebBrowserPage* page) const
{
    const QString view = OnlineViewUrl(page->CurrentAddress());
    QWebEngineView* panel = page->OnlinePanel();
    if (!panel && !SidePanelNeeded(view))
        return false;
    const QString title = page->PageTitle.isEmpty() ? page->CurrentAddress() : page->PageTitle;
    return !view.isEmpty() && (!panel || !panel->url().toString().contains(view)) && title != page->OnlinePanelTitle;
}

void TGXFrmMain::LoadOnlinePanel(TGXWebBrowserPage* page)
{
    QWebEngineView* panel = page->EnsureOnlinePanel();
    if (!IsInternetConnected()) {
        panel->setUrl(QUrl::fromLocalFile(fFolder + QStringLiteral("Extensions/onlinedefault.htm")));
        return;
    }
    const QString view = OnlineViewUrl(page->CurrentAddress());
    if (view.isEmpty())
        return;
    panel->setUrl(QUrl(view));
    page->OnlinePanelTitle = page->PageTitle.isEmpty() ? page->CurrentAddress() : page->PageTitle;
}

void TGXFrmMain::RefreshOnlinePanel(TGXWebBrowserPage* page)
{
    // Only a panel that has an address is refreshed.
    if (!page || !page->OnlinePanel() || page->OnlinePanel()->url().isEmpty())
        return;
    if (OnlinePanelStale(page))
        LoadOnlinePanel(page);
    else
        page->OnlinePanel()->reload();
}

void TGXFrmMain::ShowOnlinePanel(TGXWebBrowserPage* page)
{
    if (!page || !pnlOnline)
        return;
    if (!page->OnlinePanel() && !OnlinePanelStale(page)) {
        pnlOnline->setCurrentWidget(BlankSidePanel(pnlOnline));
        return;
    }
    QWebEngineView* panel = page->EnsureOnlinePanel();
    if (pnlOnline->indexOf(panel) < 0)
        pnlOnline->addWidget(panel);
    if (OnlinePanelStale(page))
        LoadOnlinePanel(page);
    pnlOnline->setCurrentWidget(panel);
}
