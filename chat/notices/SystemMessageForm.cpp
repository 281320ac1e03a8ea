/*
 * Opens server system messages in their own windows and keeps a process-wide list of the open
 * ones, in creation order. The constructor adds a window to the list and the destructor removes
 * it. ShowSystemMessage searches the list for a window with the same message number, and for the
 * newest window of the same position type to stack on. Each window loads its page while a
 * "loading" label covers the view. The first finished load reveals the view and starts the
 * auto-close timer. Auto-close slides corner windows down out of the work area and simply closes
 * the others.
 */
#include "chat/notices/SystemMessageForm.h"

#include "chat/notices/NoticePlacement.h"
#include "ui/controls/QuorvixButton.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <algorithm>

namespace {

// A function-local static, so the list is built on first use. It holds raw pointers that each
// destructor removes, so it names only live windows.
std::vector<TSystemMessageForm*>& FormList()
{
    static std::vector<TSystemMessageForm*> list;
    return list;
}

bool IsWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ftp");
}

// Takes the address of a new-window request and hands it on, then goes.
class TNewWindowCatcher : public QWebEnginePage {
public:
    explicit TNewWindowCatcher(QObject* parent) : QWebEnginePage(parent) {}

protected:
    // The first navigation this page sees is the address that was asked for in a new window. It is
    // handed on and refused, so nothing loads here. The catcher then schedules its own deletion so
    // it does not linger under its parent page.
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        TSystemMessageForm::OpenExternalLink(url);
        deleteLater();
        return false;
    }
};

}  // namespace

// Broadcast links leave the window for the default browser; advertisements
// navigate freely.
class TSystemMessagePage : public QWebEnginePage {
public:
    TSystemMessagePage(bool broadcast, QObject* parent) : QWebEnginePage(parent), fBroadcast(broadcast) {}

protected:
    // Only link clicks on broadcast pages are diverted. Initial loads, redirects and every
    // navigation of an advertisement go through the base class and stay in the view. about:blank
    // is accepted because it is the broadcast page's own base address.
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (!fBroadcast || type != NavigationTypeLinkClicked)
            return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
        if (url.toString().compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0)
            return true;
        TSystemMessageForm::OpenExternalLink(url);
        return false;
    }
    // This applies to both message types, so target=_blank links and window.open calls of
    // advertisements also end in the default browser.
    QWebEnginePage* createWindow(WebWindowType) override { return new TNewWindowCatcher(this); }

private:
    bool fBroadcast;
};

void TSystemMessageForm::OpenExternalLink(const QUrl& url)
{
    if (IsWebAddress(url))
        QDesktopServices::openUrl(url);
}

// The content is inserted unescaped, so it is HTML. The body sets a white background, blue links
// in every state, no context menu, break-all wrapping and a 9pt font.
QString TSystemMessageForm::BroadcastHtml(const QString& content)
{
    return QStringLiteral(
               "<html><head><meta charset=\"utf-8\"></head><body scroll=\"no\" bgcolor=\"#FFFFFF\" link=\"#0000FF\" "
               "vlink=\"#0000FF\" alink=\"#0000FF\" hlink=\"#0000FF\" oncontextmenu=\"return false;\" "
               "style=\"word-break: break-all; border: 0px solid; margin: 0px; font-family: 宋体; font-size: 9pt\" >") +
           content + QStringLiteral("</body></html>");
}

TSystemMessageForm::TSystemMessageForm(INoticeHost* host, const TSystemMessageData& data)
    : TQuorvixSkinForm(nullptr), fHost(host), fData(data)
{
    // With delete-on-close, every close() ends in the destructor, which takes the window off the
    // list. Corner windows are tool windows that stay on top and appear without taking focus.
    setAttribute(Qt::WA_DeleteOnClose);
    if (IsCorner()) {
        setWindowFlags(windowFlags() | Qt::Tool | Qt::WindowStaysOnTopHint);
        setAttribute(Qt::WA_ShowWithoutActivating);
    }
    FormList().push_back(this);
    SetSizeable(false);
    try {
        // SetSkin may throw; the window still opens with the default skin.
        SetSkin(ChildSkinName(host->SkinName()));
    } catch (...) {
        // The default skin stays.
    }
    SetCustomCaption(data.Title);
    setWindowTitle(data.Title);

    auto* layout = new QVBoxLayout(this);
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("rndContent"));
    content->setStyleSheet(QStringLiteral("#rndContent{background:white;border:1px solid #B0B0B0;border-radius:6px}"));
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(3, 3, 3, 3);
    WebBrowser = new QWebEngineView(content);
    // Message type 0 gets the broadcast link behaviour. The view is the page's parent and owns it.
    fPage = new TSystemMessagePage(data.MessageType == 0, WebBrowser);
    WebBrowser->setPage(fPage);
    contentLayout->addWidget(WebBrowser);
    // The label sits in the same layout as the hidden view and covers its place until
    // DocumentCompleted swaps them.
    pnlForHideWebBrowser = new QLabel(QStringLiteral("页面载入中..."), content);
    pnlForHideWebBrowser->setAlignment(Qt::AlignCenter);
    pnlForHideWebBrowser->setStyleSheet(QStringLiteral("background:white"));
    contentLayout->addWidget(pnlForHideWebBrowser);
    WebBrowser->hide();
    layout->addWidget(content, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    btShowDetail = new TQuorvixButton(this);
    btShowDetail->setText(QStringLiteral("查看详情"));
    btClose = new TQuorvixButton(this);
    btClose->setText(QStringLiteral("关闭"));
    buttons->addWidget(btShowDetail);
    buttons->addWidget(btClose);
    layout->addLayout(buttons);
    connect(btClose, &QPushButton::clicked, this, &QWidget::close);
    connect(btShowDetail, &QPushButton::clicked, this, [this] { fHost->OpenInBrowser(fData.Url.trimmed()); });
    connect(WebBrowser, &QWebEngineView::loadFinished, this, &TSystemMessageForm::DocumentCompleted);
    AutoCloseWindowTimer.setSingleShot(true);
    // The 10 s interval is replaced by AutoCloseTime in DocumentCompleted before the timer is ever
    // started.
    AutoCloseWindowTimer.setInterval(10000);
    connect(&AutoCloseWindowTimer, &QTimer::timeout, this, &TSystemMessageForm::AutoClose);

    setMinimumSize(200, 120);
    // The window is at least 200 x 120. The data's default size of 259 x 160 is used as given.
    resize(qMax(200, data.Width), qMax(120, data.Height));
    ChangeColor(host->UIColor());
    Prepare();
}

TSystemMessageForm::~TSystemMessageForm()
{
    auto& list = FormList();
    // Erase-remove drops this window's entry, so later searches never reach a destroyed window.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void TSystemMessageForm::ChangeColor(TColor color)
{
    TQuorvixSkinForm::ChangeColor(color);
    // Any button that is still null is skipped.
    if (btShowDetail)
        static_cast<TQuorvixButton*>(btShowDetail)->ChangeColor(color);
    if (btClose)
        static_cast<TQuorvixButton*>(btClose)->ChangeColor(color);
}

void TSystemMessageForm::Prepare()
{
    const bool broadcast = fData.MessageType == 0;
    // isHidden is used rather than isVisible because the form is not shown yet. The explicit hide
    // flag is what tells the two buttons apart here. The detail button is the default only when it
    // is visible, otherwise the close button is.
    btShowDetail->setVisible(broadcast && !fData.Url.trimmed().isEmpty());
    static_cast<QPushButton*>(btClose)->setDefault(btShowDetail->isHidden());
    static_cast<QPushButton*>(btShowDetail)->setDefault(!btShowDetail->isHidden());
    // Every branch starts a load, even the empty about:blank one. So loadFinished always fires,
    // the label always goes away and auto-close can start.
    if (fData.MessageType == 1)
        WebBrowser->load(QUrl(fData.Url));
    else if (broadcast && !fData.Content.trimmed().isEmpty())
        WebBrowser->setHtml(BroadcastHtml(fData.Content), QUrl(QStringLiteral("about:blank")));
    else
        WebBrowser->load(QUrl(QStringLiteral("about:blank")));
}

void TSystemMessageForm::DocumentCompleted(bool)
{
    // Only the first finished load counts, so navigation inside an advertisement never restarts
    // the timer. The ok flag is ignored, which means a failed load also reveals the view. An
    // AutoCloseTime of 5 gives 5000 ms.
    if (fCompleted)
        return;
    fCompleted = true;
    pnlForHideWebBrowser->hide();
    WebBrowser->show();
    if (fData.AutoCloseTime > 0) {
        AutoCloseWindowTimer.setInterval(fData.AutoCloseTime * 1000);
        AutoCloseWindowTimer.start();
    }
}

void TSystemMessageForm::AutoClose()
{
    // The timer is stopped in case AutoClose was called other than by its timeout.
    AutoCloseWindowTimer.stop();
    if (!IsCorner()) {
        close();
        return;
    }
    WebBrowser->hide();
    auto* slide = new QPropertyAnimation(this, "pos", this);
    slide->setDuration(300);
    slide->setStartValue(pos());
    // The end point is the first row below the work area, because QRect::bottom() is top + height
    // - 1. For a work area 1040 high at y 0, the end y is 1040.
    slide->setEndValue(QPoint(x(), fHost->WorkArea().bottom() + 1));
    connect(slide, &QPropertyAnimation::finished, this, &QWidget::close);
    slide->start();
}

TSystemMessageForm* ShowSystemMessage(INoticeHost* host, const TSystemMessageData& data)
{
    auto& list = FormList();
    // A repeated message number only raises the open window; the new data is not applied.
    for (TSystemMessageForm* f : list)
        if (f->Data().MessageID == data.MessageID) {
            f->show();
            f->raise();
            return f;
        }
    // An unknown position type is rejected before any window is created.
    if (data.PositionType < 0 || data.PositionType > 2)
        return nullptr;
    const TSystemMessageForm* previous = nullptr;
    // The reverse scan finds the newest open window of the same position type. Only the corner
    // case uses it.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->Data().PositionType == data.PositionType) {
            previous = *it;
            break;
        }
    auto* form = new TSystemMessageForm(host, data);
    // A notice of the login leaves the main window free: the friend list stays usable.
    std::optional<QRect> mainWindow;
    // A hidden or minimised main window does not count, so the notice may use the whole work area.
    if (QWidget* main = host->HostWindow(); main && main->isVisible() && !main->isMinimized())
        mainWindow = main->frameGeometry();
    // Centred messages take the wider free strip and corner messages prefer the right strip. Type
    // 2 keeps the whole work area, which its fixed Left/Top then ignore.
    const QRect area = data.PositionType == 2 ? host->WorkArea()
                                              : NoticePlacement::AreaBeside(host->WorkArea(), mainWindow, form->width(),
                                                                            data.PositionType == 1);
    QPoint at;
    switch (data.PositionType) {
    case 0:
        at = NoticePlacement::SystemMessageCentre(area, form->width(), form->height());
        break;
    case 1:
        at = NoticePlacement::SystemMessageCorner(area, form->width(), form->height(),
                                                  previous ? std::optional<QRect>(previous->PlacedRect()) : std::nullopt);
        break;
    default:
        at = QPoint(data.Left, data.Top);
        break;
    }
    // The target is stored before any move, so a window opened during this one's slide stacks on
    // its final place.
    form->SetPlaced(at);
    // A 300 ms arrival: a corner window slides up from the bottom, others fade in.
    auto* arrive = new QPropertyAnimation(form, data.PositionType == 1 ? "pos" : "windowOpacity", form);
    arrive->setDuration(300);
    if (data.PositionType == 1) {
        // A corner window starts on the first row below the area and is moved there before show,
        // so it never flashes at its target. With an area at y 0 and 1040 high, it slides up from
        // y 1040.
        arrive->setStartValue(QPoint(at.x(), area.y() + area.height()));
        arrive->setEndValue(at);
        form->move(at.x(), area.y() + area.height());
    } else {
        form->move(at);
        arrive->setStartValue(0.0);
        arrive->setEndValue(1.0);
    }
    form->show();
    form->raise();
    // The animation is a child of the form and deletes itself when it stops.
    arrive->start(QAbstractAnimation::DeleteWhenStopped);
    return form;
}

std::vector<TSystemMessageForm*> SystemMessageForms()
{
    // A copy is returned, so callers can keep iterating while windows close.
    return FormList();
}

void ApplySkinToSystemMessageForms(const QString& skinName, TColor color)
{
    const QString name = ChildSkinName(skinName);
    // A SetSkin failure on one window does not stop the others from being updated.
    for (TSystemMessageForm* f : FormList()) {
        try {
            f->SetSkin(name);
        } catch (...) {
            // SetSkin keeps the previous skin whole.
        }
        f->ChangeColor(color);
    }
}

void FreeAllSystemMessageForms()
{
    // The list is copied because each delete runs the destructor, which erases from FormList.
    // Windows are deleted newest first, without close events.
    const auto list = FormList();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        delete *it;
}
