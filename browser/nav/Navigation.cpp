/*
 * Ties the main window's address box, navigation menus and tool buttons to the current tab. The
 * constructor builds the actions first, then the menus that hold them, then the buttons that open
 * those menus. Only after that does it load the typed addresses, the recently closed list and the
 * engine choice, since those steps touch the buttons and menu items. Typed text goes to a
 * background completion worker whose answers come back through Found and TitlesFound; Go turns the
 * box's text into a search or an address and records it. Zoom and text size are kept on each page
 * and mirrored into checked actions by UpdateActions, while FilterEvent routes window shortcuts
 * and Ctrl+wheel.
 */
#include "Navigation.h"

#include "browser/data/AddressCompletion.h"
#include "browser/data/HistoryFile.h"
#include "browser/data/HistoryWriter.h"
#include "browser/main/MainFrm.h"
#include "browser/tabs/GXWebPage.h"
#include "browser/tabs/TabRules.h"
#include "browser/tabs/ToolButton.h"
#include "browser/tabs/WebBrowserPage.h"
#include "platform/Registry.h"
#include "suite/links/GXUtils.h"

#include <QAbstractItemView>
#include <QAction>
#include <QSet>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QStringListModel>
#include <QToolButton>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWheelEvent>

#include <stdexcept>
#include <utility>

namespace {

// Default font sizes in pixels for the text sizes 0 (smallest) to 4 (largest).
constexpr int kTextSizePixels[] = {12, 14, 16, 20, 24};
// Percent added or taken for each wheel notch by FilterEvent; one notch up at 100 gives 105.
constexpr int kWheelZoomStep = 5;

// Doubles every ampersand so a page title shows literally in a menu instead of making a mnemonic:
// "A&B" becomes "A&&B".
QString MenuCaption(const QString& text)
{
    return QString(text).replace(u'&', QLatin1String("&&"));
}

}  // namespace

TGXNavigation::TGXNavigation(TGXFrmMain* main) : QObject(main), fMain(main)
{
    const QString folder = main->ProgramFolder();
    SearchPrefixes = SearchRules::LoadSearchPrefixes(folder);
    // Decides whether Go, and the Google half of a Whole search, opens in a new tab; a missing
    // setting means the current tab.
    AddressOpensNewTab =
        ReadIniBool(main->ConfigFile(), QStringLiteral("OtherCon"), QStringLiteral("AddressAppendPage"), false);

    // The history file: visits the window collects are merged into it ten at
    // a time, in the background. The completion's worker reads it first (the
    // writer waits for that) and keeps its index up with the visits, so
    // neither the start nor a key waits on a large history.
    fCompletion = new TAddressCompletion(this);
    fHistoryWriter = std::make_unique<THistoryWriter>(HistoryFileName());
    fHistoryWriter->After(fCompletion->Load(HistoryFileName()));
    // Each batch of visits flushed from the window's buffer is merged into the completion index,
    // handed to the writer, and then the combo's list is refreshed, which also asks again for
    // titles.
    main->HistoryBuffer.Writer = [this](const std::vector<THistoryRec>& rows) {
        fCompletion->Merge(rows);
        fHistoryWriter->Save(rows);
        UpdateCompleter();
    };
    connect(fCompletion, &TAddressCompletion::Found, this, &TGXNavigation::ShowCompletions);
    connect(fCompletion, &TAddressCompletion::TitlesFound, this, &TGXNavigation::ShowTypedTitles);

    // The completer shows the worker's answer, as many rows as the list has.
    fCompletions = new QStringListModel(this);
    fCompleter = new QCompleter(fCompletions, this);
    fCompleter->setCaseSensitivity(Qt::CaseInsensitive);
    fCompleter->setFilterMode(Qt::MatchContains);
    fCompleter->setMaxVisibleItems(kMaxCompletions);
    QComboBox* box = main->cbURL;
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(25);
    box->setCompleter(fCompleter);
    InstallAddressBox();
    // textEdited fires only for user typing, not for setEditText, so filling the box from code
    // starts no search; the worker is also given the typed list and the row cap.
    connect(box->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& text) { fCompletion->Find(text, AddressList.Items, kMaxCompletions); });
    // Enter on a blank box does nothing; otherwise Go takes the text.
    connect(box->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (!fMain->cbURL->currentText().trimmed().isEmpty())
            Go();
    });
    // Go is usable only while the box holds text; UpdateActions applies the same rule.
    connect(box, &QComboBox::editTextChanged, this, [this](const QString& text) { acGo->setEnabled(!text.isEmpty()); });
    // Only a click in the list opens its item: the combo also reports an
    // "activation" when the focus leaves a box whose text matches an item.
    connect(box, &QComboBox::activated, this, [this](int index) {
        // std::exchange reads the flag and clears it in one step, so each time the flag is set it
        // lets through one activation.
        if (!std::exchange(fListClicked, false))
            return;
        fMain->cbURL->setEditText(fMain->cbURL->itemText(index));
        // A clicked item is opened only if its trimmed text reads as a valid address; otherwise it
        // only fills the box.
        if (AddressRules::IsValidUrlText(fMain->cbURL->currentText().trimmed()))
            Go();
    });

    // The order matters: the menus hold the actions, the buttons open the menus, and the steps
    // below update the buttons and menu items.
    BuildActions();
    BuildMenus();
    PlaceButtons();
    BuildExtras();

    // The box shows "http://" until the first page reports its address.
    AddressList.TextOnLoad = TTextOnLoad::Blank;
    AddressList.LoadTypedUrls(Registry());
    UpdateCompleter();
    // ApplyTextOnLoad gives the text the box starts with; UpdateCompleter has already filled its
    // list.
    box->setEditText(AddressList.ApplyTextOnLoad(Registry()));
    UpdateSecureColor();
    RecentClosed.LoadFile(RecentlyFileName());
    UpdateRecentMenu();

    // The stored engine choice; a value that names no engine leaves Google.
    const int stored = ReadIniInteger(main->ConfigFile(), QStringLiteral("SearchEngineStyle"), QStringLiteral("Default"),
                                      int(TSearchEngine::Google));
    // Only 0 to 2 are taken, matching the three entries SelectSearchEngine indexes by engine
    // value; selecting also writes the value back.
    if (stored >= 0 && stored <= 2)
        SelectSearchEngine(TSearchEngine(stored));
}

TGXNavigation::~TGXNavigation() = default;

QString TGXNavigation::HistoryFileName() const
{
    // The name is appended straight to the program folder, so that folder is expected to end with
    // a separator.
    return fMain->ProgramFolder() + QStringLiteral("Extensions/History.xml");
}

QString TGXNavigation::RecentlyFileName() const
{
    return fMain->ProgramFolder() + QStringLiteral("Extensions/Recently");
}

TGXWebBrowserPage* TGXNavigation::Current() const
{
    return fMain->CurrentPage();
}

void TGXNavigation::BuildActions()
{
    // Every action belongs to the main window and has a window-wide shortcut, which puts it in
    // fMain->actions(), where FilterEvent looks for shortcuts.
    auto make = [this](const QString& text, const QKeySequence& key = {}, bool checkable = false) {
        auto* a = new QAction(text, fMain);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        a->setCheckable(checkable);
        fMain->addAction(a);
        return a;
    };
    acGo = make(QStringLiteral("转到"));
    connect(acGo, &QAction::triggered, this, &TGXNavigation::Go);

    acOpen = make(QStringLiteral("打开(&O)..."), QKeySequence(Qt::CTRL | Qt::Key_O));
    acSave = make(QStringLiteral("保存(&S)"), QKeySequence(Qt::CTRL | Qt::Key_S));
    acSetPage = make(QStringLiteral("页面设置(&U)..."));
    acPrint = make(QStringLiteral("打印(&P)..."), QKeySequence(Qt::CTRL | Qt::Key_P));
    acPrintView = make(QStringLiteral("打印预览(&V)..."));
    acProperty = make(QStringLiteral("属性(&R)"));
    acSendEmail = make(QStringLiteral("发送电子邮件页面(&P)..."));
    acSendEmailLink = make(QStringLiteral("发送电子邮件连接(&L)..."));
    acSendDestopLink = make(QStringLiteral("发送桌面快捷方式(&S)"));
    acOffLineWork = make(QStringLiteral("脱机工作(&W)"), {}, true);
    acImport = make(QStringLiteral("导入和导出(&I)..."));
    acExport = make(QStringLiteral("导出收藏夹(&E)..."));
    acIESet = make(QStringLiteral("Internet 选项(&D)"));
    acGoDocumentHead = make(QStringLiteral("到网页头"), QKeySequence(Qt::CTRL | Qt::Key_Home));
    acGoDocumentEnd = make(QStringLiteral("到网页尾"), QKeySequence(Qt::CTRL | Qt::Key_End));
    acFind = make(QStringLiteral("页面查找"), QKeySequence(Qt::CTRL | Qt::Key_F));
    acLookSourceFile = make(QStringLiteral("源文件(&C)"));
    acKillPopWindow = make(QStringLiteral("启用弹出窗口拦截(&P)"), {}, true);
    acKillSpashAdd = make(QStringLiteral("启用浮动广告过滤(&F)"), {}, true);
    acGXDefault = make(QStringLiteral("默认浏览器"), {}, true);
    acClearRecord = make(QStringLiteral("清除浏览记录(&C)"));
    acLookHistory = make(QStringLiteral("历史记录"), QKeySequence(Qt::CTRL | Qt::Key_H));
    acNewDaohang = make(QStringLiteral("新建导航页(&D)"), QKeySequence(Qt::ALT | Qt::Key_D));
    acKillPopWindow->setChecked(fMain->PageOptions.BlockPopups);
    acKillSpashAdd->setChecked(fMain->PageOptions.BlockFloatAds);
    // Off until the window binds it to its connection settings.
    acIESet->setEnabled(false);

    // Zoom and text size: each action's data is its value.
    fZoomGroup = new QActionGroup(this);
    // ExclusiveOptional allows no zoom entry to be checked, as when the page's zoom is 125 or any
    // other value that is not in the list.
    fZoomGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (const auto& [caption, value] : {std::pair{"50%", 50}, {"75%", 70}, {"100%", 100}, {"150%", 150},
                                         {"200%", 200}}) {
        QAction* a = make(QString::fromLatin1(caption), {}, true);
        a->setData(value);
        fZoomGroup->addAction(a);
        ZoomActions << a;
        // The init-capture copies the bound value into the lambda, so each entry keeps its own
        // zoom value after the loop ends.
        connect(a, &QAction::triggered, this, [this, value = value] { SetZoom(value); });
    }
    acOptal = make(QStringLiteral("原始尺寸"), QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Slash)));
    acExpend = make(QStringLiteral("放大"), QKeySequence(Qt::CTRL | Qt::Key_Equal));
    acSmall = make(QStringLiteral("缩小"), QKeySequence(Qt::CTRL | Qt::Key_Minus));
    acZoom = make(QStringLiteral("缩放"));
    connect(acOptal, &QAction::triggered, this, [this] { SetZoom(100); });
    // Zoom in and out step 25 from the page's current percent, not from the nearest menu entry: 70
    // becomes 95 or 45. With no page, nothing happens.
    connect(acExpend, &QAction::triggered, this, [this] { if (Current()) SetZoom(Current()->ZoomPercent + 25); });
    connect(acSmall, &QAction::triggered, this, [this] { if (Current()) SetZoom(Current()->ZoomPercent - 25); });
    // A click on the zoom button's face steps in like acExpend; its arrow opens pmZoom.
    connect(acZoom, &QAction::triggered, this, [this] { if (Current()) SetZoom(Current()->ZoomPercent + 25); });
    fTextGroup = new QActionGroup(this);
    for (const auto& [caption, size] : {std::pair{"最大(&G)", 4}, {"较大(&L)", 3}, {"中(&M)", 2}, {"较小(&S)", 1},
                                        {"最小(&A)", 0}}) {
        QAction* a = make(QString::fromUtf8(caption), {}, true);
        a->setData(size);
        fTextGroup->addAction(a);
        TextSizeActions << a;
        connect(a, &QAction::triggered, this, [this, size = size] { SetTextSize(size); });
    }
    BuildCommandActions();
}

void TGXNavigation::BuildMenus()
{
    pmSearch = new QMenu(fMain);
    pmSearch->setObjectName(QStringLiteral("pmSearch"));
    NBaidu = pmSearch->addAction(QStringLiteral("百度"));
    NGoogle = pmSearch->addAction(QStringLiteral("Google"));
    pmSearch->addSeparator();
    NWholeSearch = pmSearch->addAction(QStringLiteral("多引擎搜索"));
    NWholeSearch->setToolTip(QStringLiteral("使用以上所有搜索引擎进行搜索"));
    for (QAction* a : {NBaidu, NGoogle, NWholeSearch})
        a->setCheckable(true);
    NGoogle->setChecked(true);
    connect(NBaidu, &QAction::triggered, this, [this] { SelectSearchEngine(TSearchEngine::Baidu); });
    connect(NGoogle, &QAction::triggered, this, [this] { SelectSearchEngine(TSearchEngine::Google); });
    connect(NWholeSearch, &QAction::triggered, this, [this] { SelectSearchEngine(TSearchEngine::Whole); });
    // Unchecking one of the pair chooses the other, so one engine is always in use.
    acBaidu = new QAction(QStringLiteral("百度"), fMain);
    acGoogle = new QAction(QStringLiteral("Google"), fMain);
    acBaidu->setCheckable(true);
    acGoogle->setCheckable(true);
    connect(acBaidu, &QAction::triggered, this, [this](bool checked) {
        SelectSearchEngine(checked ? TSearchEngine::Baidu : TSearchEngine::Google);
    });
    connect(acGoogle, &QAction::triggered, this, [this](bool checked) {
        SelectSearchEngine(checked ? TSearchEngine::Google : TSearchEngine::Baidu);
    });

    pmCancelClose = new QMenu(fMain);
    pmCancelClose->setObjectName(QStringLiteral("pmCancelClose"));
    pmCancelClose->setToolTipsVisible(true);

    pmZoom = new QMenu(fMain);
    pmZoom->setObjectName(QStringLiteral("pmZoom"));
    // A disabled item that only tells the user that Ctrl plus the mouse wheel zooms.
    pmZoom->addAction(QStringLiteral("Ctrl+鼠标滚轮"))->setEnabled(false);
    pmZoom->addSeparator();
    pmZoom->addActions({acSmall, acExpend});
    pmZoom->addSeparator();
    pmZoom->addActions(ZoomActions);
    pmTextSize = new QMenu(QStringLiteral("文字大小(&X)"), fMain);
    pmTextSize->addActions(TextSizeActions);
    // Refreshing just before a menu opens keeps checks and enabled states in step with the current
    // page without tracking every change.
    connect(pmZoom, &QMenu::aboutToShow, this, &TGXNavigation::UpdateActions);
    connect(pmTextSize, &QMenu::aboutToShow, this, &TGXNavigation::UpdateActions);

    pmQuickStart = BuildQuickStartMenu();

    pmMainMenu = new QMenu(fMain);
    pmMainMenu->setObjectName(QStringLiteral("pmMainMenu"));
    QMenu* file = pmMainMenu->addMenu(QStringLiteral("文件(&F)"));
    file->addActions({fMain->acNewBankPage, acNewDaohang, acOpen, acSave});
    file->addSeparator();
    file->addActions({acSetPage, acPrint, acPrintView});
    file->addSeparator();
    file->addActions({acSendEmail, acSendEmailLink, acSendDestopLink});
    file->addSeparator();
    file->addActions({acImport, acExport, acProperty, acOffLineWork});
    file->addSeparator();
    file->addAction(fMain->acClose);
    QMenu* view = pmMainMenu->addMenu(QStringLiteral("查看(&V)"));
    view->addActions({acGoDocumentHead, acGoDocumentEnd, acFind, acLookSourceFile});
    view->addSeparator();
    view->addMenu(pmTextSize);
    QMenu* zoom = view->addMenu(QStringLiteral("缩放(&Z)"));
    // The view menu's zoom submenu shares pmZoom's actions, so a check set in one shows in the
    // other.
    zoom->addActions(pmZoom->actions());
    connect(zoom, &QMenu::aboutToShow, this, &TGXNavigation::UpdateActions);
    QMenu* tools = pmMainMenu->addMenu(QStringLiteral("工具(&T)"));
    tools->setObjectName(QStringLiteral("pmTools"));
    tools->addActions({acLookHistory, acClearRecord});
    tools->addSeparator();
    tools->addActions({acKillPopWindow, acKillSpashAdd, acGXDefault, acIESet});
    tools->addSeparator();
    QMenu* engines = tools->addMenu(QStringLiteral("搜索引擎(&E)"));
    engines->setObjectName(QStringLiteral("pmSearchEngines"));
    engines->addActions({acBaidu, acGoogle});
    pmMainMenu->addMenu(pmQuickStart);
    connect(pmMainMenu, &QMenu::aboutToShow, this, &TGXNavigation::UpdateActions);
}

void TGXNavigation::PlaceButtons()
{
    QComboBox* box = fMain->cbURL;
    // The buttons go into the box's row only when its parent uses a horizontal layout; otherwise
    // they are created but not inserted.
    auto* row = qobject_cast<QHBoxLayout*>(box->parentWidget()->layout());
    auto button = [this, box](const char* name, const QString& text, const QString& hint) {
        auto* b = new QToolButton(box->parentWidget());
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        return b;
    };
    btnCancleClose = button("btnCancleClose", QStringLiteral("↶"), QStringLiteral("打开最近关闭的页面"));
    btnCancleClose->setMenu(pmCancelClose);
    btnCancleClose->setPopupMode(QToolButton::MenuButtonPopup);
    connect(btnCancleClose, &QToolButton::clicked, this, [this] {
        // Reopens the list's first item; with an empty list the click does nothing, though the
        // button stays enabled.
        if (!RecentClosed.Items().empty())
            OpenRecentClosed(0);
    });
    btnSearch = button("btnSearch", QStringLiteral("G"), QString());
    btnSearch->setMenu(pmSearch);
    btnSearch->setPopupMode(QToolButton::InstantPopup);
    btnGo = button("btnGo", QStringLiteral("转到"), QStringLiteral("转到"));
    connect(btnGo, &QToolButton::clicked, acGo, &QAction::trigger);
    btnPMainMenu = button("btnPMainMenu", QStringLiteral("≡"), QStringLiteral("主菜单"));
    btnPMainMenu->setMenu(pmMainMenu);
    btnPMainMenu->setPopupMode(QToolButton::InstantPopup);
    auto* btnZoom = button("btnZoom", QStringLiteral("100%"), QStringLiteral("缩放"));
    btnZoom->setMenu(pmZoom);
    btnZoom->setPopupMode(QToolButton::MenuButtonPopup);
    connect(btnZoom, &QToolButton::clicked, acZoom, &QAction::trigger);
    if (!row)
        return;
    // Index trace with the box at position at: the undo button takes at and pushes the box to
    // at+1, and the search button takes at+1 and pushes it to at+2. So at+3 is right after the
    // box, giving undo, search, box, go, zoom, menu.
    const int at = row->indexOf(box);
    row->insertWidget(at, btnCancleClose);
    row->insertWidget(at + 1, btnSearch);
    row->insertWidget(at + 3, btnGo);
    row->insertWidget(at + 4, btnZoom);
    row->insertWidget(at + 5, btnPMainMenu);
}

void TGXNavigation::SelectSearchEngine(TSearchEngine engine)
{
    // Indexed by the engine's integer value, so the order of these arrays must follow
    // TSearchEngine's values 0 to 2.
    static const QString kHints[] = {
        QStringLiteral("使用百度搜索引擎，在地址栏中键入内容直接搜索"),
        QStringLiteral("使用Google搜索引擎，在地址栏中键入内容直接搜索"),
        QStringLiteral("使用下拉菜单所有搜索引擎，在地址栏中键入内容直接搜索")};
    static const QString kFaces[] = {QStringLiteral("百"), QStringLiteral("G"), QStringLiteral("全")};
    // All five check marks, the button face and the hint are set from one engine, and the choice
    // is saved every time.
    fEngine = engine;
    NBaidu->setChecked(engine == TSearchEngine::Baidu);
    NGoogle->setChecked(engine == TSearchEngine::Google);
    NWholeSearch->setChecked(engine == TSearchEngine::Whole);
    acBaidu->setChecked(engine == TSearchEngine::Baidu);
    acGoogle->setChecked(engine == TSearchEngine::Google);
    btnSearch->setText(kFaces[int(engine)]);
    btnSearch->setToolTip(kHints[int(engine)]);
    WriteIniInteger(fMain->ConfigFile(), QStringLiteral("SearchEngineStyle"), QStringLiteral("Default"), int(engine));
}

void TGXNavigation::Go()
{
    TGXWebBrowserPage* page = Current();
    if (!page)
        return;
    fCompletion->Cancel();  // a list still on its way would open over the page
    try {
        page->WebPage()->Policy.Forget();
        QComboBox* box = fMain->cbURL;
        QString text = box->currentText().trimmed();
        // The trimmed text is written back first, so the box shows what is actually used.
        box->setEditText(text);
        if (text.isEmpty())
            return;
        const bool privacy = fMain->PageOptions.PrivateMode;
        // Search words become an engine's search address; anything else is used as an address as
        // it stands.
        if (AddressRules::IsSearchWords(text)) {
            const QString google = SearchRules::GoogleAddress(SearchPrefixes, text);
            const QString baidu = SearchRules::BaiduAddress(SearchPrefixes, text);
            switch (fEngine) {
            case TSearchEngine::Baidu:
                text = baidu;
                break;
            case TSearchEngine::Google:
                text = google;
                break;
            // Whole opens both engines. Google's address goes to a new tab or the current page,
            // and Baidu's goes through another OpenUrlInTab call with both flags off. Both are
            // recorded unless private, and the box is left on Google's address.
            case TSearchEngine::Whole:
                if (AddressOpensNewTab) {
                    fMain->OpenUrlInTab(google, true, true);
                } else {
                    box->setEditText(google);
                    page->Navigate(google);
                }
                fMain->OpenUrlInTab(baidu, false, false);
                if (!privacy) {
                    AddTyped(baidu);
                    AddTyped(google);
                }
                // Set again because each AddTyped call rewrites the box with the address it
                // stored, and in private mode the box would otherwise still hold the search words.
                box->setEditText(google);
                return;
            }
            box->setEditText(text);
        }
        Navigate(text, AddressOpensNewTab);
        // Private mode and about:blank leave the typed list untouched.
        if (text != QLatin1String("about:blank") && !privacy)
            AddTyped(text);
    } catch (...) {
        // the page stays as it was
    }
}

void TGXNavigation::Navigate(const QString& address, bool inNewTab)
{
    // With no current page and no new tab wanted, the address is not opened anywhere.
    if (inNewTab)
        fMain->OpenUrlInTab(address, true, true);
    else if (TGXWebBrowserPage* page = Current())
        page->Navigate(address);
}

void TGXNavigation::AddTyped(const QString& address)
{
    Registry reg;
    // The box shows the form that AddTextToList returns, which may differ from the address passed
    // in.
    const QString url = AddressList.AddTextToList(address, reg);
    UpdateCompleter();
    fMain->cbURL->setEditText(url);
}

void TGXNavigation::UpdateCompleter()
{
    QComboBox* box = fMain->cbURL;
    const QString text = box->currentText();
    // Blocking the combo's signals keeps clear and addItems from reporting text or index changes;
    // the saved text is put back because clear empties it.
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(AddressList.Items);
    box->setEditText(text);
    // The drop-down shows the page title beside an address the history knows.
    fCompletion->FindTitles(AddressList.Items);
}

void TGXNavigation::ShowTypedTitles(const QStringList& urls, const QStringList& titles)
{
    QComboBox* box = fMain->cbURL;
    for (int i = 0; i < box->count(); ++i) {
        // Items are matched by exact text; titles.value gives an empty string if the title list is
        // shorter than the url list.
        const qsizetype at = urls.indexOf(box->itemText(i));
        if (at < 0)
            continue;  // the list changed since the question; its own answer follows
        const QString title = AddressRules::ItemTitle(titles.value(at));
        // An empty title removes both the title role and the tool tip, so an old title does not
        // stay behind.
        box->setItemData(i, title.isEmpty() ? QVariant() : QVariant(title), kAddressTitleRole);
        box->setItemData(i, title.isEmpty() ? QVariant() : QVariant(title.trimmed()), Qt::ToolTipRole);
    }
}

void TGXNavigation::ShowCompletions(quint64 question, const QString& text, const QStringList& urls)
{
    QLineEdit* edit = fMain->cbURL->lineEdit();
    // An answer to a text the user has typed past, or gone with, shows nothing.
    if (!fCompletion->IsLatest(question) || edit->text() != text)
        return;
    fCompletions->setStringList(urls);
    if (urls.isEmpty()) {
        fCompleter->popup()->hide();
        return;
    }
    // With the filter set to MatchContains, the completer's own filtering keeps only the worker's
    // rows that contain the typed text.
    fCompleter->setCompletionPrefix(text);
    fCompleter->complete();
}

void TGXNavigation::PageCreated(TGXWebBrowserPage* page)
{
    // The QPointer becomes null if the page is deleted, so the later handlers never touch a freed
    // page.
    QPointer<TGXWebBrowserPage> guarded(page);
    // A page that closes its own window closes its tab; the last tab is blanked.
    connect(page->WebBrowser()->page(), &QWebEnginePage::windowCloseRequested, this, [this, guarded] {
        // The close is queued so the tab closes after the engine's signal returns; the guard is
        // checked again because the page may close in between.
        if (guarded && !guarded->Closing)
            QMetaObject::invokeMethod(
                this, [this, guarded] {
                    if (guarded && !guarded->Closing)
                        fMain->CloseTab(guarded, guarded->TabButton);
                },
                Qt::QueuedConnection);
    });
    // The engine forgets a page's zoom when it goes to another site; ours is per tab.
    connect(page->WebBrowser(), &QWebEngineView::loadFinished, this, [guarded] {
        // Only a zoom other than 100 is reapplied, clamped the same way as in SetZoom.
        if (guarded && guarded->ZoomPercent != 100)
            guarded->WebBrowser()->setZoomFactor(qBound(25, guarded->ZoomPercent, 500) / 100.0);
    });
    ApplyOffline(page);
}

void TGXNavigation::CurrentPageChanged()
{
    UpdateActions();
    UpdateSearchHint();
}

void TGXNavigation::UpdateActions()
{
    TGXWebBrowserPage* page = Current();
    // With no page, every entry is unchecked and every page action below is disabled.
    for (QAction* a : ZoomActions)
        a->setChecked(page && ZoomIs(a->data().toInt()));
    for (QAction* a : TextSizeActions)
        a->setChecked(page && TextSizeIs(a->data().toInt()));
    // The zoom button is a local variable in PlaceButtons, so it is found by its object name.
    if (auto* zoom = fMain->findChild<QToolButton*>(QStringLiteral("btnZoom")))
        zoom->setText(QStringLiteral("%1%").arg(page ? page->ZoomPercent : 100));
    acGo->setEnabled(!fMain->cbURL->currentText().isEmpty());
    for (QAction* a : ZoomActions + TextSizeActions + QList<QAction*>{acOptal, acExpend, acSmall, acZoom, acSave,
                                                                      acPrint, acPrintView, acSetPage, acProperty,
                                                                      acSendEmail, acSendEmailLink, acSendDestopLink,
                                                                      acLookSourceFile, acGoDocumentHead,
                                                                      acGoDocumentEnd, acFind})
        a->setEnabled(page != nullptr);
}

void TGXNavigation::SetZoom(int percent)
{
    TGXWebBrowserPage* page = Current();
    if (!page)
        return;
    // Example: 550 sets a factor of 5.0 while ZoomPercent keeps 550, and 10 sets 0.25.
    page->WebBrowser()->setZoomFactor(qBound(25, percent, 500) / 100.0);
    page->ZoomPercent = percent;  // the value asked for, also when the view clamped it
    UpdateActions();
}

void TGXNavigation::SetTextSize(int size)
{
    TGXWebBrowserPage* page = Current();
    // Sizes outside 0 to 4 have no entry in kTextSizePixels, so they are ignored; size 3 sets a
    // 20-pixel default font.
    if (!page || size < 0 || size > 4)
        return;
    page->TextSize = size;
    // The size is set on this view's settings, so each tab keeps its own text size.
    page->WebBrowser()->settings()->setFontSize(QWebEngineSettings::DefaultFontSize, kTextSizePixels[size]);
    UpdateActions();
}

bool TGXNavigation::ZoomIs(int value) const
{
    return Current() && Current()->ZoomPercent == value;
}

bool TGXNavigation::TextSizeIs(int size) const
{
    return Current() && Current()->TextSize == size;
}

bool TGXNavigation::FilterEvent(QObject* watched, QEvent* event)
{
    // Returning true consumes the event; with no current page, no event is touched.
    TGXWebBrowserPage* page = Current();
    if (!page)
        return false;
    // True when the watched object is the page itself or sits below it in the object tree.
    auto insidePage = [page, watched] {
        for (QObject* o = watched; o; o = o->parent())
            if (o == page)
                return true;
        return false;
    };
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // The window's short cuts come before the page's own keys; Esc stays the page's.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape || !insidePage())
            return false;
        const QKeySequence pressed(key->keyCombination());
        // Only enabled actions count, so the keys of a disabled action still reach the page.
        for (QAction* a : fMain->actions())
            if (a->isEnabled() && a->shortcuts().contains(pressed)) {
                event->ignore();  // not the page's: the short cut runs the action
                return true;
            }
        return false;
    }
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (!(wheel->modifiers() & Qt::ControlModifier) || !insidePage())
            return false;
        // A standard notch is 120 units. Smaller deltas truncate to zero and are consumed without
        // zooming. Example: two notches down at 100 give -240 / 120 = -2, so 90.
        const int notches = wheel->angleDelta().y() / 120;
        if (notches != 0)
            SetZoom(page->ZoomPercent + notches * kWheelZoomStep);
        return true;  // the page neither scrolls nor zooms by itself
    }
    default:
        return false;
    }
}

void TGXNavigation::RecordClosedPage(TGXWebBrowserPage* page)
{
    if (!page)
        return;
    try {
        // Exceptions are swallowed so that a failure to record does not stop the tab from closing.
        AddRecentClosed(page->PageTitle, page->CurrentAddress());
    } catch (...) {
    }
}

void TGXNavigation::AddRecentClosed(const QString& title, const QString& address)
{
    RecentClosed.Add(title, address);
    UpdateRecentMenu();
}

void TGXNavigation::OpenRecentClosed(int index)
{
    if (index < 0 || index >= int(RecentClosed.Items().size()))
        return;
    // The address is copied before RemoveAt, because the element is gone afterwards.
    const QString address = RecentClosed.Items()[index].Address;
    RecentClosed.RemoveAt(index);
    UpdateRecentMenu();
    // The menu is rebuilt before the tab opens, so its indexes match the shortened list.
    fMain->OpenUrlInTab(address, true, true);
}

void TGXNavigation::ClearRecentClosed()
{
    RecentClosed.Clear();
    UpdateRecentMenu();
}

void TGXNavigation::UpdateRecentMenu()
{
    // The menu is rebuilt from scratch each time. Each action captures its row index, which stays
    // correct only because every change to the list in this file is followed by this rebuild.
    pmCancelClose->clear();
    const QString cache = fMain->ProgramFolder() + QStringLiteral("Cache/");
    for (int i = 0; i < int(RecentClosed.Items().size()); ++i) {
        const TRecentClosedItem& item = RecentClosed.Items()[i];
        QAction* a = pmCancelClose->addAction(MenuCaption(item.Caption));
        a->setToolTip(item.Address);
        a->setStatusTip(item.Address);
        const QString icon = cache + GetFaviconCacheName(item.Address);
        // Uses the favicon cached under Cache/ when that file exists, otherwise the first tab
        // icon, or an empty icon if there are no tab icons.
        a->setIcon(QFileInfo::exists(icon) ? QIcon(icon) : fMain->GetTabIcons().value(0));
        connect(a, &QAction::triggered, this, [this, i] { OpenRecentClosed(i); });
    }
    pmCancelClose->addSeparator();
    nClearRecentList = pmCancelClose->addAction(QStringLiteral("清除撤销列表"), this, &TGXNavigation::ClearRecentClosed);
    pmCancelClose->addAction(acLookHistory);
    pmCancelClose->addAction(fMain->acNewHomePage);
    // The button is enabled even with an empty list; its click handler checks for that.
    btnCancleClose->setEnabled(true);
}

void TGXNavigation::WindowClosing()
{
    // The pages still open were recorded by the window's closing; privacy keeps nothing.
    if (!fMain->PageOptions.PrivateMode)
        RecentClosed.SaveFile(RecentlyFileName());
    // This runs after the save, so a ClearRecently setting deletes the list that was just written.
    ClearDataOnExit();
}

void TGXNavigation::ClearDataOnExit()
{
    const QString config = fMain->ConfigFile();
    const QString section = QStringLiteral("NeedClearData");
    // NeedClearData/Default is the master switch; each item's key below is read only when it is
    // on, and a missing key counts as off.
    if (!ReadIniBool(config, section, QStringLiteral("Default"), false))
        return;
    auto wanted = [&](const char* key) { return ReadIniBool(config, section, QString::fromLatin1(key), false); };
    if (wanted("ClearInternetTmpFile"))
        ClearTemporaryFiles();
    if (wanted("ClearHistoryFile"))
        ClearHistory();
    if (wanted("ClearAddHistory"))
        ClearTypedUrls();
    if (wanted("ClearCookies"))
        ClearCookies();
    if (wanted("ClearCaches"))
        ClearCaches();
    // Only the file is removed; the in-memory list and its menu are left as they are.
    if (wanted("ClearRecently"))
        QFile::remove(RecentlyFileName());
}
