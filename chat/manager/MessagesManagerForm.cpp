/*
 * A window for browsing the local message history. A tree lists contacts by group, strangers,
 * blacklist, teams, system messages and search results. The list pages through the selected node's
 * records through TMessageRowsModel, and a web view previews the current row. Choosing a node runs
 * NodeChanged, which clears the list and asks the history store for the newest page; the pager
 * buttons reload through GotoPage and LoadPage. A search runs on the next event-loop turn behind a
 * wait window, and its results land under the search node. Deletions ask for confirmation, delete
 * from the store, then drop the rows from the model.
 */
#include "chat/manager/MessagesManagerForm.h"

#include "chat/history/QuorvixDBHistory.h"
#include "chat/manager/ManagerHtml.h"
#include "chat/notices/MessageBoxes.h"
#include "engine/core/QuorvixClient.h"
#include "engine/model/ContactModel.h"
#include "engine/settings/ClientSettings.h"
#include "engine/settings/SettingsError.h"
#include "ui/web/BrowserHelpers.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QCoreApplication>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

// Requested when a node opens or Last is pressed. The page number the store reports back replaces
// it in fCurrentPage before the pager label is drawn.
const int LastPage = 1000000;
// First item of the search-range combo; index 0 means RunSearch searches the whole history.
const QString AllRecords = QStringLiteral("全部记录");

// 1900-01-01 as a day count: every message.
double Since1900()
{
    return 2.0;
}

// Link clicks and new windows of the preview go to the companion browser.
class TPreviewPage : public QWebEnginePage {
public:
    TPreviewPage(IManagerHost* host, QObject* parent) : QWebEnginePage(parent), fHost(host) {}

protected:
    // Only link clicks are intercepted; other navigations, such as the initial setHtml load, take
    // the default path. Returning false keeps the clicked message in the preview.
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (type != NavigationTypeLinkClicked)
            return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
        if (!url.isEmpty())
            fHost->OpenInBrowser(url.toString());
        return false;
    }
    QWebEnginePage* createWindow(WebWindowType) override
    {
        // A throwaway page takes the address of the request.
        auto* catcher = new TPreviewPage(fHost, this);
        // The catcher is a child of this page and schedules its own deletion on its first address
        // change, so it lives only until it has an address.
        connect(catcher, &QWebEnginePage::urlChanged, catcher, [catcher](const QUrl&) { catcher->deleteLater(); });
        return catcher;
    }

private:
    IManagerHost* fHost;
};

QPushButton* ToolButton(const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    // With auto-default off, no toolbar or pager button takes the default-button role when it gets
    // focus.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TMessagesManagerForm::TMessagesManagerForm(IManagerHost* host)
    : TQuorvixSkinForm(nullptr), fHost(host), fTreeImages(host->ProgramFolder())
{
    setAttribute(Qt::WA_DeleteOnClose);
    SetCustomCaption(QStringLiteral("消息管理器"));
    setWindowTitle(QStringLiteral("消息管理器"));
    // A skin that fails to load throws, and the catch keeps the form usable with the default look.
    try {
        SetSkin(ChildSkinName(host->SkinName()));
    } catch (...) {
        // The default skin stays.
    }
    // The model is a child of the form, so the callback's captured this outlives every call the
    // model makes.
    fRows = new TMessageRowsModel([this](const QString& login) { return UserCaption(login); }, this);

    auto* layout = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout();
    btRefresh = ToolButton(QStringLiteral("刷新"), this);
    btDel = ToolButton(QStringLiteral("删除选中的记录"), this);
    // Stays hidden until SelectionChanged sees a row selection.
    btDel->hide();
    cbSearchRange = new QComboBox(this);
    cbSearchRange->setMinimumWidth(160);
    edKeyword = new QLineEdit(this);
    btSearch = ToolButton(QStringLiteral("查找"), this);
    tools->addWidget(btRefresh);
    tools->addWidget(btDel);
    tools->addStretch();
    tools->addWidget(new QLabel(QStringLiteral("范围:"), this));
    tools->addWidget(cbSearchRange);
    tools->addWidget(new QLabel(QStringLiteral("关键字:"), this));
    tools->addWidget(edKeyword);
    tools->addWidget(btSearch);
    layout->addLayout(tools);

    auto* split = new QSplitter(Qt::Horizontal, this);
    tvSenders = new QTreeWidget(split);
    tvSenders->setHeaderHidden(true);
    fTreeImages.FollowFolders(tvSenders);
    tvSenders->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvSenders->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvSenders->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* right = new QSplitter(Qt::Vertical, split);
    auto* listSide = new QWidget(right);
    auto* listLayout = new QVBoxLayout(listSide);
    listLayout->setContentsMargins(0, 0, 0, 0);
    lvContents = new QTreeView(listSide);
    lvContents->setRootIsDecorated(false);
    lvContents->setUniformRowHeights(true);
    lvContents->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvContents->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvContents->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvContents->setModel(fRows);
    // Sender, date and time get fixed starting widths; content takes the rest.
    lvContents->header()->resizeSection(0, 108);
    lvContents->header()->resizeSection(1, 68);
    lvContents->header()->resizeSection(2, 68);
    lvContents->header()->setStretchLastSection(true);
    // The date and time columns grow to what the rows show (the locale's
    // short date needs more than the first width in some languages).
    connect(fRows, &QAbstractItemModel::modelReset, this, [this] {
        for (const int column : {int(TMessageRowsModel::ColDate), int(TMessageRowsModel::ColTime)}) {
            const int need = std::max(static_cast<QAbstractItemView*>(lvContents)->sizeHintForColumn(column),
                                      lvContents->header()->sectionSizeHint(column));
            // Columns only widen here; a later page with shorter text keeps the earlier width.
            if (lvContents->header()->sectionSize(column) < need)
                lvContents->header()->resizeSection(column, need);
        }
    });
    listLayout->addWidget(lvContents);
    pnlPageSet = new QWidget(listSide);
    auto* pager = new QHBoxLayout(pnlPageSet);
    pager->setContentsMargins(0, 0, 0, 0);
    lblPages = new QLabel(QStringLiteral("0 条记录。第 0 页，共 0 页"), pnlPageSet);
    cbPageSize = new QComboBox(pnlPageSet);
    cbPageSize->addItems({QStringLiteral("20"), QStringLiteral("30"), QStringLiteral("40"), QStringLiteral("50")});
    btFirst = ToolButton(QStringLiteral("首页"), pnlPageSet);
    btPrev = ToolButton(QStringLiteral("上页"), pnlPageSet);
    btNext = ToolButton(QStringLiteral("下页"), pnlPageSet);
    btLast = ToolButton(QStringLiteral("尾页"), pnlPageSet);
    // Disabled until UpdatePager sets them from the first loaded page.
    for (QPushButton* b : {btFirst, btPrev, btNext, btLast})
        b->setEnabled(false);
    pager->addWidget(lblPages);
    pager->addStretch();
    pager->addWidget(cbPageSize);
    pager->addWidget(new QLabel(QStringLiteral("条/页"), pnlPageSet));
    pager->addWidget(btFirst);
    pager->addWidget(btPrev);
    pager->addWidget(btNext);
    pager->addWidget(btLast);
    listLayout->addWidget(pnlPageSet);
    auto* preview = new QWidget(right);
    auto* previewLayout = new QVBoxLayout(preview);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    auto* labels = new QHBoxLayout();
    lblDate = new QLabel(QStringLiteral("日期:"), preview);
    lblTime = new QLabel(QStringLiteral("时间:"), preview);
    lblSender = new QLabel(QStringLiteral("发信人:"), preview);
    for (QLabel* l : {lblDate, lblTime, lblSender}) {
        l->setTextFormat(Qt::PlainText);
        labels->addWidget(l);
    }
    labels->addStretch();
    previewLayout->addLayout(labels);
    WebBrowser = new QWebEngineView(preview);
    WebBrowser->setPage(new TPreviewPage(host, WebBrowser));
    previewLayout->addWidget(WebBrowser, 1);
    right->setStretchFactor(0, 3);
    right->setStretchFactor(1, 2);
    right->setSizes({330, 200});
    split->setStretchFactor(1, 1);
    split->setSizes({209, 590});
    layout->addWidget(split, 1);

    ppTreeNode = new QMenu(this);
    QAction* miDelMessageHistory = ppTreeNode->addAction(QStringLiteral("删除所有消息记录(&D)"));
    connect(miDelMessageHistory, &QAction::triggered, this, &TMessagesManagerForm::miDelMessageHistoryClick);
    connect(tvSenders, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QTreeWidgetItem* item = tvSenders->itemAt(at);
        if (!item)
            return;
        // Setting the current item first makes SelectedNode in miDelMessageHistoryClick the
        // right-clicked node. It also fires NodeChanged, which loads that node's records.
        tvSenders->setCurrentItem(item);
        const int kind = item->data(0, KindRole).toInt();
        // Folders and the search node have no history of their own to delete, so they get no menu.
        if (kind == nkContact || kind == nkTeam || kind == nkSystem)
            ppTreeNode->popup(tvSenders->viewport()->mapToGlobal(at));
    });

    connect(btRefresh, &QPushButton::clicked, this, [this] {
        // BuildTree blocks tree signals, so no node is opened afterwards and the list stays empty
        // until the user picks one.
        ClearList();
        BuildTree();
    });
    connect(btDel, &QPushButton::clicked, this, &TMessagesManagerForm::btDelClick);
    connect(btSearch, &QPushButton::clicked, this, &TMessagesManagerForm::btSearchClick);
    connect(edKeyword, &QLineEdit::returnPressed, this, &TMessagesManagerForm::btSearchClick);
    connect(tvSenders, &QTreeWidget::currentItemChanged, this, [this] { NodeChanged(); });
    connect(btFirst, &QPushButton::clicked, this, [this] { GotoPage(1); });
    connect(btPrev, &QPushButton::clicked, this, [this] { GotoPage(fCurrentPage - 1); });
    connect(btNext, &QPushButton::clicked, this, [this] { GotoPage(fCurrentPage + 1); });
    connect(btLast, &QPushButton::clicked, this, [this] { GotoPage(LastPage); });
    // Reloads the same page number with the new size. For example, page 3 at 20 rows becomes page
    // 3 at 30 rows, which holds different records.
    connect(cbPageSize, &QComboBox::currentIndexChanged, this, [this] { GotoPage(fCurrentPage); });
    connect(lvContents->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { RowChanged(current); });
    connect(lvContents->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TMessagesManagerForm::SelectionChanged);
    connect(lvContents, &QTreeView::doubleClicked, this, &TMessagesManagerForm::RowDoubleClicked);
    connect(WebBrowser, &QWebEngineView::loadFinished, this, [this] {
        // Previews chosen before the page had loaded were only kept in fPreviewHtml; from now on
        // RowChanged writes straight into the page.
        fPreviewReady = true;
        WebBrowser->page()->runJavaScript(QStringLiteral(
            "try{var s=document.body.style;s.cssText='word-break: break-all;';s.border='0px solid';"
            "s.fontFamily='宋体';s.fontSize='9pt';s.margin='2pt';}catch(e){}"));
        if (!fPreviewHtml.isEmpty())
            AppendBrowserHTML(WebBrowser, fPreviewHtml);
    });
    // A local page, so that the faces of the message (files) load; nothing
    // of it may reach the network.
    WebBrowser->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    WebBrowser->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    // The base address is the program folder, so relative file paths in previews resolve against
    // it.
    WebBrowser->setHtml(QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body></body></html>"),
                        QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + QLatin1Char('/')));
    // Hidden until a contact, team or system page has loaded.
    pnlPageSet->hide();

    // Sizes the content area to 799 by 565 whatever the skin's margins are.
    resize(799 + contentsMargins().left() + contentsMargins().right(),
           565 + contentsMargins().top() + contentsMargins().bottom());
    setMinimumSize(700, 400);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    ChangeColor(host->UIColor());
    BuildTree();
}

TMessagesManagerForm::~TMessagesManagerForm()
{
    // With WA_DeleteOnClose, closing the window reaches here and tells the host the form is gone.
    fHost->MessagesManagerClosed();
}

void TMessagesManagerForm::ChangeColor(TColor color)
{
    TQuorvixSkinForm::ChangeColor(color);
}

void TMessagesManagerForm::closeEvent(QCloseEvent* event)
{
    // Freeing the rows must not preview anything.
    lvContents->selectionModel()->disconnect(this);
    TQuorvixSkinForm::closeEvent(event);
}

namespace {

QString ContactCaption(const TQuorvixUser& user)
{
    const QString name = user.GetShowName();
    // Gives "ShowName<login>", or the bare login when the show name is empty.
    return name.isEmpty() ? user.LoginName : name + QLatin1Char('<') + user.LoginName + QLatin1Char('>');
}

}  // namespace

QString TMessagesManagerForm::UserCaption(const QString& login) const
{
    TQuorvixClient* client = fHost->Client();
    const std::shared_ptr<TQuorvixUser> user = client ? client->FindUser(login) : nullptr;
    // Logged out, or with the login unknown to the client, the raw login is the caption.
    return user ? ContactCaption(*user) : login;
}

QTreeWidgetItem* TMessagesManagerForm::AddUserNode(QTreeWidgetItem* parent, const TQuorvixUser& user)
{
    auto* node = new QTreeWidgetItem(parent, {ContactCaption(user)});
    // KindRole and KeyRole are what NodeChanged, SelectUserNode, RunSearch and the delete menu
    // read back.
    node->setData(0, KindRole, int(nkContact));
    node->setData(0, KeyRole, user.LoginName);
    node->setIcon(0, fTreeImages.Icon(tiContactHead));
    return node;
}

// Builds the tree in a fixed order: groups with their friends (when groups are shown), unplaced
// friends, strangers, blacklist, teams, then the system and search nodes. The own login is never
// listed. The case-folded placed list keeps each login to its first folder. For example, a friend
// who is also in the strangers list appears only under the friend group.
void TMessagesManagerForm::BuildTree()
{
    // Without the blocker, clearing and refilling would fire currentItemChanged and load pages
    // mid-build.
    const QSignalBlocker block(tvSenders);
    tvSenders->clear();
    cbSearchRange->clear();
    cbSearchRange->addItem(AllRecords);
    QStringList placed;
    TQuorvixClient* client = fHost->Client();
    const QString own = client ? client->LoginName() : QString();
    const auto folder = [this](const QString& caption) {
        auto* node = new QTreeWidgetItem(tvSenders, {caption});
        node->setData(0, KindRole, int(nkFolder));
        return node;
    };
    if (client) {
        TContactModel& model = client->Model();
        QTreeWidgetItem* firstGroup = nullptr;
        if (fHost->ShowGroup()) {
            for (const auto& g : model.Groups) {
                if (!g.Object)
                    continue;
                QTreeWidgetItem* groupNode = folder(g.Object->Name);
                if (!firstGroup)
                    firstGroup = groupNode;
                for (const auto& f : model.Friends)
                    if (f.Object && f.Object->GroupID == g.Object->ID &&
                        f.Object->LoginName.compare(own, Qt::CaseInsensitive) != 0) {
                        AddUserNode(groupNode, *f.Object);
                        placed << f.Object->LoginName.toCaseFolded();
                    }
            }
        }
        // Friends in no listed group (all of them while groups are hidden)
        // keep their history reachable: under the first group, as the user
        // pickers place them, or in one friends folder.
        QTreeWidgetItem* rest = firstGroup;
        for (const auto& f : model.Friends) {
            if (!f.Object || f.Object->LoginName.compare(own, Qt::CaseInsensitive) == 0 ||
                placed.contains(f.Object->LoginName.toCaseFolded()))
                continue;
            // The friends folder is made only when there is no first group and at least one friend
            // is still unplaced.
            if (!rest)
                rest = folder(fHost->FriendsCaption());
            AddUserNode(rest, *f.Object);
            placed << f.Object->LoginName.toCaseFolded();
        }
        const auto addUsers = [&](QTreeWidgetItem* node, const TKeyedList<TQuorvixUser>& users) {
            for (const auto& u : users) {
                if (!u.Object)
                    continue;
                const QString login = u.Object->LoginName;
                if (login.compare(own, Qt::CaseInsensitive) == 0 || placed.contains(login.toCaseFolded()))
                    continue;
                AddUserNode(node, *u.Object);
                placed << login.toCaseFolded();
            }
        };
        addUsers(folder(fHost->StrangersCaption()), model.Strangers);
        addUsers(folder(fHost->BlacklistCaption()), model.Blacklist);
        QTreeWidgetItem* teams = folder(fHost->TeamsCaption());
        for (const auto& t : model.Teams) {
            if (!t.Object)
                continue;
            const QString number = QString::number(t.Object->TeamID);
            // A team without a caption shows only its number; otherwise the caption is followed by
            // the number in angle brackets.
            const QString caption = t.Object->Caption.isEmpty()
                                        ? number
                                        : t.Object->Caption + QStringLiteral("<群号码:") + number + QLatin1Char('>');
            auto* node = new QTreeWidgetItem(teams, {caption});
            node->setData(0, KindRole, int(nkTeam));
            node->setIcon(0, fTreeImages.Icon(tiTeam));
            node->setData(0, KeyRole, t.Object->TeamID);
        }
    } else {
        // Without a client only the empty folders and the two fixed nodes exist, so no range other
        // than all records is offered.
        folder(fHost->StrangersCaption());
        folder(fHost->BlacklistCaption());
        folder(fHost->TeamsCaption());
    }
    // The system and search nodes are always last. Their pointers are kept for LoadPage's and
    // RunSearch's comparisons.
    fSystemNode = new QTreeWidgetItem(tvSenders, {fHost->SystemMessagesCaption()});
    fSystemNode->setData(0, KindRole, int(nkSystem));
    fSystemNode->setIcon(0, fTreeImages.Icon(tiSystemMessage));
    fSearchNode = new QTreeWidgetItem(tvSenders, {QStringLiteral("查找结果")});
    fSearchNode->setData(0, KindRole, int(nkSearch));
    fSearchNode->setIcon(0, fTreeImages.Icon(tiSearch));
    tvSenders->expandAll();
    for (QTreeWidgetItemIterator it(tvSenders); *it; ++it) {
        const int kind = (*it)->data(0, KindRole).toInt();
        if (kind == nkFolder)
            fTreeImages.SetFolder(*it);  // opened above without signals
        if (kind == nkContact || kind == nkTeam)
            cbSearchRange->addItem((*it)->text(0));
    }
    cbSearchRange->setCurrentIndex(0);
}

QTreeWidgetItem* TMessagesManagerForm::SelectedNode() const
{
    return tvSenders->currentItem();
}

// Matches a contact node by login, ignoring case. Otherwise, if the client knows the user, it adds
// a node under the strangers folder, found by caption and folder kind, and a matching combo item.
// Selecting the node fires NodeChanged. With no known user or no strangers folder, the selection
// is left unchanged.
void TMessagesManagerForm::SelectUserNode(const QString& login)
{
    for (QTreeWidgetItemIterator it(tvSenders); *it; ++it)
        if ((*it)->data(0, KindRole).toInt() == nkContact &&
            (*it)->data(0, KeyRole).toString().compare(login, Qt::CaseInsensitive) == 0) {
            tvSenders->setCurrentItem(*it);
            return;
        }
    TQuorvixClient* client = fHost->Client();
    const std::shared_ptr<TQuorvixUser> user = client ? client->FindUser(login) : nullptr;
    if (!user)
        return;
    // A login without a node of its own goes with the strangers.
    QTreeWidgetItem* strangers = nullptr;
    for (int i = 0; i < tvSenders->topLevelItemCount(); ++i)
        if (tvSenders->topLevelItem(i)->text(0) == fHost->StrangersCaption() &&
            tvSenders->topLevelItem(i)->data(0, KindRole).toInt() == nkFolder)
            strangers = tvSenders->topLevelItem(i);
    if (!strangers)
        return;
    QTreeWidgetItem* node = AddUserNode(strangers, *user);
    cbSearchRange->addItem(node->text(0));
    strangers->setExpanded(true);
    tvSenders->setCurrentItem(node);
}

void TMessagesManagerForm::SelectTeamNode(int teamId)
{
    for (QTreeWidgetItemIterator it(tvSenders); *it; ++it)
        if ((*it)->data(0, KindRole).toInt() == nkTeam && (*it)->data(0, KeyRole).toInt() == teamId) {
            tvSenders->setCurrentItem(*it);
            return;
        }
}

void TMessagesManagerForm::ClearList()
{
    {
        // Blocked so the reset does not run RowChanged or SelectionChanged; the button and labels
        // are reset by hand below.
        const QSignalBlocker block(lvContents->selectionModel());
        fRows->Clear();
    }
    btDel->hide();
    lblDate->setText(QStringLiteral("日期:"));
    lblTime->setText(QStringLiteral("时间:"));
    lblSender->setText(QStringLiteral("发信人:"));
    // Emptied so a later loadFinished appends nothing stale. The body is only cleared once the
    // page exists.
    fPreviewHtml.clear();
    if (fPreviewReady)
        ClearBrowserBody(WebBrowser);
}

// Every node change empties the list first. Contact and team nodes set the store's query keys,
// zero the page count and request LastPage, so the newest page opens. The system node loads its
// own pages. Folders, the search node or no selection reset the range to all records and hide the
// pager.
void TMessagesManagerForm::NodeChanged()
{
    ClearList();
    QTreeWidgetItem* node = SelectedNode();
    const int kind = node ? node->data(0, KindRole).toInt() : nkFolder;
    switch (kind) {
    case nkContact:
        fTeamID = -1;
        fContactLogin = node->data(0, KeyRole).toString();
        fOwnLogin = fHost->Client() ? fHost->Client()->LoginName() : QString();
        fPageCount = 0;
        fCurrentPage = LastPage;
        LoadMessagePage();
        // The search range follows the opened node; a caption not in the combo makes findText
        // return -1, and qMax turns that into 0, all records.
        cbSearchRange->setCurrentIndex(qMax(0, cbSearchRange->findText(node->text(0))));
        break;
    case nkTeam:
        fTeamID = node->data(0, KeyRole).toInt();
        fContactLogin.clear();
        fOwnLogin.clear();
        fPageCount = 0;
        fCurrentPage = LastPage;
        LoadMessagePage();
        cbSearchRange->setCurrentIndex(qMax(0, cbSearchRange->findText(node->text(0))));
        break;
    // Leaves the query keys and the search range as they were.
    case nkSystem:
        fPageCount = 0;
        fCurrentPage = LastPage;
        LoadSystemPage();
        break;
    default:
        cbSearchRange->setCurrentIndex(0);
        pnlPageSet->hide();
        break;
    }
}

int TMessagesManagerForm::PageSize() const
{
    // The combo only offers 20 to 50, so the size is never 0.
    return cbPageSize->currentText().toInt();
}

void TMessagesManagerForm::ShowError(const QString& what, const std::exception& e)
{
    auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("错误"),
                                what + QLatin1Char('\n') + QString::fromUtf8(e.what()), QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    box->open();
}

void TMessagesManagerForm::LoadMessagePage()
{
    TQuorvixDBHistory* history = fHost->History();
    // Without a store nothing loads and no error is shown.
    if (!history)
        return;
    try {
        // The store answers with the totals and the page it returned, which replace the requested
        // values before the pager is drawn.
        auto page = history->GetMessagesPage(fTeamID, fContactLogin, fOwnLogin, Since1900(), 0, fCurrentPage, PageSize());
        fTotalCount = page.TotalCount;
        fPageCount = page.PageCount;
        fCurrentPage = page.CurrentPage;
        UpdatePager();
        const QTreeWidgetItem* node = SelectedNode();
        const QSignalBlocker block(lvContents->selectionModel());
        // The kind comes from the current node, so rows know whether they belong to a contact or a
        // team.
        fRows->SetMessages(node ? node->data(0, KindRole).toInt() : nkContact, std::move(page.List));
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("读取消息记录失败。"), e);
        // On failure the list stays empty and the pager keeps its previous state.
        return;
    }
    lvContents->scrollToBottom();
}

void TMessagesManagerForm::LoadSystemPage()
{
    TQuorvixDBHistory* history = fHost->History();
    if (!history)
        return;
    try {
        // Takes the same page, size and start arguments as the message query, in a different
        // order.
        auto page = history->GetSystemMessagesPage(fCurrentPage, PageSize(), Since1900());
        fTotalCount = page.TotalCount;
        fPageCount = page.PageCount;
        fCurrentPage = page.CurrentPage;
        UpdatePager();
        const QSignalBlocker block(lvContents->selectionModel());
        fRows->SetSystemMessages(std::move(page.List));
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("读取系统消息失败。"), e);
        return;
    }
    lvContents->scrollToBottom();
}

void TMessagesManagerForm::LoadPage()
{
    ClearList();
    // The node pointer, not its kind, picks between the system query and the contact or team
    // query.
    if (SelectedNode() == fSystemNode)
        LoadSystemPage();
    else
        LoadMessagePage();
}

void TMessagesManagerForm::GotoPage(int page)
{
    const QTreeWidgetItem* node = SelectedNode();
    const int kind = node ? node->data(0, KindRole).toInt() : nkFolder;
    // Pager clicks on a folder or the search node do nothing.
    if (kind != nkContact && kind != nkTeam && kind != nkSystem)
        return;
    fCurrentPage = page;
    LoadPage();
}

// For example, page 3 of 3 disables Next and Last and enables Prev and First; page 1 of 1 disables
// all four.
void TMessagesManagerForm::UpdatePager()
{
    lblPages->setText(QStringLiteral("%1 条记录。第 %2 页，共 %3 页").arg(fTotalCount).arg(fCurrentPage).arg(fPageCount));
    btNext->setEnabled(fCurrentPage < fPageCount);
    btPrev->setEnabled(fCurrentPage > 1);
    btFirst->setEnabled(btPrev->isEnabled());
    btLast->setEnabled(btNext->isEnabled());
    pnlPageSet->show();
}

void TMessagesManagerForm::SelectionChanged()
{
    // The delete button is shown exactly while some row is selected.
    btDel->setVisible(lvContents->selectionModel()->hasSelection());
}

void TMessagesManagerForm::RowChanged(const QModelIndex& current)
{
    if (!current.isValid())
        return;
    const int row = current.row();
    const TManagerRow& r = fRows->Row(row);
    // The labels reuse the model's column text, so they match the list cells.
    lblDate->setText(QStringLiteral("日期: ") + fRows->data(fRows->index(row, TMessageRowsModel::ColDate), Qt::DisplayRole).toString());
    lblTime->setText(QStringLiteral("时间: ") + fRows->data(fRows->index(row, TMessageRowsModel::ColTime), Qt::DisplayRole).toString());
    lblSender->setText(QStringLiteral("发信人: ") + fRows->Caption(row));
    if (r.Kind == nkSystem)
        fPreviewHtml = r.System.MessageType != 0 ? r.System.Title : r.System.Content;
    else
        fPreviewHtml = MessagePreview(r.Message);
    // Before the page has loaded, the HTML is only kept, and loadFinished appends it.
    if (fPreviewReady) {
        ClearBrowserBody(WebBrowser);
        AppendBrowserHTML(WebBrowser, fPreviewHtml);
    }
}

QString TMessagesManagerForm::MessagePreview(const TMessageSearchResult& message) const
{
    // Pictures sent and received, and contacts' custom faces, are kept in
    // the received-faces folder under their codes.
    // Without a user folder (logged out, or one that cannot be made) the
    // preview still shows the text and the pictures it has.
    TQuorvixClient* client = fHost->Client();
    QString received;
    // A settings error leaves the folder empty instead of stopping the preview.
    try {
        if (client)
            received = client->Settings().Folders().GetReceivedFacesFolder();
    } catch (const ESettingsError&) {
    }
    // The host's face lists are used when available; otherwise lists are built from the faces
    // config on each call.
    const TFaceLists* chatFaces = fHost->ChatFaces();
    return ManagerHtml::MessagePreview(message.Message, message.Font, fHost->AllowURL(),
                                       chatFaces ? *chatFaces : ManagerHtml::ChatFaceLists(fHost->FacesConfig()),
                                       received);
}

void TMessagesManagerForm::RowDoubleClicked(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const TManagerRow& r = fRows->Row(index.row());
    // Only system rows reopen on double click; chat rows do nothing.
    if (r.Kind != nkSystem)
        return;
    const TSystemMessageSearchResult& s = r.System;
    TSystemMessageData data;
    // The store's numeric ID travels as decimal text.
    data.MessageID = QString::number(s.MessageID);
    data.MessageType = s.MessageType;
    data.PositionType = s.PositionType;
    data.Left = s.Left;
    data.Top = s.Top;
    data.Width = s.Width;
    data.Height = s.Height;
    data.Title = s.Title;
    data.Content = s.Content;
    data.Url = s.Url;
    data.AutoCloseTime = s.AutoCloseTime;
    fHost->ShowSystemMessage(data);
}

void TMessagesManagerForm::btSearchClick()
{
    const QString keyword = edKeyword->text().trimmed();
    if (keyword.isEmpty()) {
        ShowInfoBox(this, QStringLiteral("请输入关键字"));
        return;
    }
    // A search already waiting on the timer blocks a second one until RunSearch resets the flag.
    if (fSearching)
        return;
    ClearList();
    fSearching = true;
    auto* wait = new QLabel(QStringLiteral("正在处理您的请求，请稍候..."), this, Qt::Tool | Qt::FramelessWindowHint);
    wait->setAlignment(Qt::AlignCenter);
    wait->setFrameShape(QFrame::Box);
    wait->resize(252, 60);
    // Centres the 252 by 60 window on the form by subtracting half its size.
    wait->move(mapToGlobal(rect().center()) - QPoint(126, 30));
    wait->show();
    ProcessingForm = wait;
    // The wait window paints before the search takes the thread.
    QTimer::singleShot(0, this, [this, keyword] { RunSearch(keyword); });
}

void TMessagesManagerForm::RunSearch(const QString& keyword)
{
    TQuorvixDBHistory* history = fHost->History();
    bool ran = false;
    std::vector<TMessageSearchResult> results;
    try {
        if (!history)
            throw std::runtime_error("没有打开的消息记录");
        // A chosen range is matched to the first tree item with the same caption. A match that is
        // a folder, or no match at all, leaves ran false, so nothing is shown and the tree
        // selection stays put.
        if (cbSearchRange->currentIndex() > 0) {
            const QString range = cbSearchRange->currentText();
            for (QTreeWidgetItemIterator it(tvSenders); *it && !ran; ++it) {
                if ((*it)->text(0) != range)
                    continue;
                const int kind = (*it)->data(0, KindRole).toInt();
                if (kind == nkContact) {
                    results = history->SearchMessages(-1, (*it)->data(0, KeyRole).toString(),
                                                      fHost->Client() ? fHost->Client()->LoginName() : QString(),
                                                      false, keyword);
                    ran = true;
                } else if (kind == nkTeam) {
                    results = history->SearchMessages((*it)->data(0, KeyRole).toInt(), QString(), QString(), false,
                                                      keyword);
                    ran = true;
                }
            }
        } else {
            // Index 0 searches the whole history; the true flag is passed only here.
            results = history->SearchMessages(-1, QString(), QString(), true, keyword);
            ran = true;
        }
    } catch (const std::exception& e) {
        // A failed search must not read as "no match".
        delete ProcessingForm;
        ProcessingForm = nullptr;
        fSearching = false;
        pnlPageSet->hide();
        ShowError(QStringLiteral("查找消息记录失败。"), e);
        return;
    }
    if (ran) {
        // Selecting the search node fires NodeChanged, whose ClearList runs now, before the
        // results are filled; the other order would empty them.
        tvSenders->setCurrentItem(fSearchNode);
        const QSignalBlocker block(lvContents->selectionModel());
        fRows->SetSearchResults(std::move(results));
    }
    pnlPageSet->hide();
    delete ProcessingForm;
    ProcessingForm = nullptr;
    fSearching = false;
}

void TMessagesManagerForm::btDelClick()
{
    // The callback runs only after the user answers, and a cancel does nothing.
    AskOkCancel(this, QStringLiteral("确定要删除选中的消息记录吗？"), QStringLiteral("确认删除"), [this](bool ok) {
        if (!ok)
            return;
        TQuorvixDBHistory* history = fHost->History();
        if (!history)
            return;
        QList<int> rows;
        for (const QModelIndex& i : lvContents->selectionModel()->selectedRows())
            rows << i.row();
        // Removing from the highest row down keeps the remaining indices valid. For example, with
        // rows 2 and 5 selected, 5 goes first; removing 2 first would shift the old row 5 to 4.
        std::sort(rows.begin(), rows.end(), std::greater<int>());
        const QSignalBlocker block(lvContents->selectionModel());
        try {
            for (int row : rows) {
                const TManagerRow& r = fRows->Row(row);
                if (r.Kind == nkSystem)
                    history->DeleteSystemMessage(r.System.ID);
                else
                    history->DeleteMessage(r.Message.ID);
                // Each row leaves the list right after its store delete. The first failure stops
                // the loop, and rows already deleted stay gone from both.
                fRows->RemoveRow(row);
            }
        } catch (const std::exception& e) {
            ShowError(QStringLiteral("删除消息记录失败。"), e);
        }
        // Called by hand because the blocker suppressed selectionChanged during the removals.
        SelectionChanged();
    });
}

void TMessagesManagerForm::miDelMessageHistoryClick()
{
    QTreeWidgetItem* node = SelectedNode();
    if (!node)
        return;
    AskOkCancel(this, QStringLiteral("确定要删除这些消息记录吗？"), QStringLiteral("确认删除"), [this, node](bool ok) {
        // The node is captured before the dialog. If the selection moved while it was open,
        // nothing is deleted.
        if (!ok || node != SelectedNode())
            return;
        TQuorvixDBHistory* history = fHost->History();
        if (!history)
            return;
        try {
            switch (node->data(0, KindRole).toInt()) {
            case nkContact: history->DeleteUserMessages(node->data(0, KeyRole).toString()); break;
            case nkTeam: history->DeleteTeamMessages(node->data(0, KeyRole).toInt()); break;
            case nkSystem: history->DeleteAllSystemMessages(); break;
            default: return;
            }
        } catch (const std::exception& e) {
            ShowError(QStringLiteral("删除消息记录失败。"), e);
            return;
        }
        // Reopens the same node, which now loads an empty page.
        NodeChanged();
    });
}
