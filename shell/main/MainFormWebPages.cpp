/*
 * Builds the main window's links to the service's web pages and the web tabs the client reports.
 * Four page actions open an address built from the user host config in the external browser; a row
 * of link buttons triggers those actions, and a browser button and tray item either show a running
 * browser window or start one. A search box with grey hint text opens the desktop web browser. A
 * tab widget takes the contacts navigator's place in the work area and gets one tab per reported
 * record; each tab loads only when first selected and shows a loading label until its load
 * finishes. The destructor clears the client callbacks the constructor sets.
 */
#include "MainFormWebPages.h"

#include "CookieBrowser.h"
#include "MainForm.h"
#include "engine/core/QuorvixClient.h"
#include "platform/Logs.h"
#include "platform/OpenFolder.h"
#include "shell/contacts/FilterBoxEvents.h"
#include "suite/links/GXProcessMessages.h"
#include "shell/web/WebPageRules.h"
#include "ui/contacts/QuorvixContacterListView.h"
#include "ui/controls/Panel.h"
#include "ui/controls/QuorvixNavigater.h"
#include "ui/tray/QuorvixTrayIcon.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QWebEngineHttpRequest>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// Tab icons are this square in pixels; larger bitmaps are cropped to it from their top-left
// corner.
constexpr int kTabIconSize = 32;
// Section of the user host config that the four service pages are read from.
const char* const kCommentSection = "OnlineCommentHost";

// Both paths are made absolute before comparing, so a relative and an absolute path to the same
// file match; symbolic links are not resolved.
bool SameFile(const QString& a, const QString& b)
{
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

// A link of the service row: as wide as its caption and a small margin, not a
// tool button's padding, so the four fit side by side in the narrowest window.
class TLinkButton : public QToolButton {
public:
    using QToolButton::QToolButton;
    // Width is the caption's advance plus 8 pixels, height is the tool button's own; for example a
    // caption 48 pixels wide gives a 56-pixel button.
    QSize sizeHint() const override
    {
        QSize size = QToolButton::sizeHint();
        size.setWidth(fontMetrics().horizontalAdvance(text()) + 8);
        return size;
    }
    // Equal to the preferred size, so the layout never squeezes a link below its caption.
    QSize minimumSizeHint() const override { return sizeHint(); }
};

}  // namespace

TMainFormWebPages::TMainFormWebPages(TMainForm& form)
    : QObject(&form), fForm(form), fClient(*form.QuorvixClient)
{
    // Used for a tab whose icon file does not exist yet.
    fDefaultTabIcon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    // Each action passes its host key and page name to PageAddress together with the comment
    // section.
    acCommCenter = NewPageAction(QStringLiteral("acCommCenter"), QStringLiteral("评论大厅(&H)"),
                                 QStringLiteral("WebCommentHost"), QStringLiteral("allreview.aspx"));
    acMyComm = NewPageAction(QStringLiteral("acMyComm"), QStringLiteral("我的评论(&C)"), QStringLiteral("WebCommentHost"),
                             QStringLiteral("myreview.aspx"));
    acMyNote = NewPageAction(QStringLiteral("acMyNote"), QStringLiteral("我的笔记(&N)"), QStringLiteral("WebNoteHost"),
                             QStringLiteral("mynote.aspx"));
    acNoteCenter = NewPageAction(QStringLiteral("acNoteCenter"), QStringLiteral("笔记中心(&B)"),
                                 QStringLiteral("WebNoteHost"), QStringLiteral("notehall.aspx"));
    // Unlike the four page actions, this one reads the main host config's default home page entry.
    acDH = new QAction(QStringLiteral("网址导航(&D)"), this);
    acDH->setObjectName(QStringLiteral("acDH"));
    connect(acDH, &QAction::triggered, this, &TMainFormWebPages::acDHExecute);

    B4 = new QAction(QStringLiteral("打开翠鸣浏览器(&E)"), this);
    B4->setObjectName(QStringLiteral("B4"));
    connect(B4, &QAction::triggered, this, &TMainFormWebPages::btnStartBrowserClick);
    // Above the quit item, which stays last.
    const QList<QAction*> trayItems = form.ppTrayIcon->actions();
    // insertAction with the last item as anchor puts B4 just above it; on an empty menu the null
    // anchor appends it.
    form.ppTrayIcon->insertAction(trayItems.isEmpty() ? nullptr : trayItems.last(), B4);

    BuildPageControl();
    BuildServicePanel();
    // The callbacks capture this, so the destructor resets both to keep the client from calling
    // into a destroyed object.
    fClient.OnGetWebTabs = [this](QObject*, int, const std::vector<TWebTabRecord>& records) {
        QuorvixClientGetWebTabs(records);
    };
    fClient.OnDownloadFile = [this](QObject*, const QString& fileName) { QuorvixClientDownloadFile(fileName); };
}

TMainFormWebPages::~TMainFormWebPages()
{
    fClient.OnGetWebTabs = nullptr;
    fClient.OnDownloadFile = nullptr;
}

QString TMainFormWebPages::UserHostConfigFile() const
{
    return GetParentFolder(fForm.ProgramFolder()) + QStringLiteral("UserHostConfig");
}

// ---- Service pages and the browser ----

QAction* TMainFormWebPages::NewPageAction(const QString& name, const QString& caption, const QString& key,
                                          const QString& page)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    // Key and page are captured by value, so each action keeps opening its own page.
    connect(action, &QAction::triggered, this, [this, key, page] { OpenServicePage(key, page); });
    return action;
}

void TMainFormWebPages::OpenServicePage(const QString& key, const QString& page)
{
    OpenAddressInBrowser(fForm.ProgramFolder(),
                         WebPageRules::PageAddress(UserHostConfigFile(), QLatin1String(kCommentSection), key, page));
}

void TMainFormWebPages::acDHExecute()
{
    OpenAddressInBrowser(fForm.ProgramFolder(), WebPageRules::PageAddress(fForm.HostConfigFile(),
                                                                          QStringLiteral("DefaultHomePage"),
                                                                          QStringLiteral("Default"), QString()));
}

void TMainFormWebPages::btnStartBrowserClick()
{
    // If a browser window is already running it is asked by message to show itself; otherwise a
    // new browser starts with an empty address.
    const TWindowHandle browser = FindBrowserWindow();
    if (!browser.isEmpty())
        SendCopyData(browser, CopyDataShowBrowser, QString());
    else
        RunBrowserIn(fForm.ProgramFolder(), QString());
}

QToolButton* TMainFormWebPages::NewPageButton(QToolButton* button, const QString& name, const QString& caption)
{
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(caption);
    button->setAutoRaise(true);
    return button;
}

void TMainFormWebPages::BuildServicePanel()
{
    auto* pnlServices = new TPanel(fForm.pnlWorkArea);
    pnlServices->setObjectName(QStringLiteral("pnlServices"));
    auto* row = new QHBoxLayout(pnlServices);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // Each pair holds the member to fill in and the action its button triggers.
    const std::pair<QToolButton**, QAction*> buttons[] = {{&sbnCommentCenter, acCommCenter},
                                                          {&sbnMyComment, acMyComm},
                                                          {&sbnMyNote, acMyNote},
                                                          {&sbnNoteCenter, acNoteCenter}};
    for (const auto& [button, action] : buttons) {
        QString caption = action->text();
        // Cuts the caption at the first bracket to drop the accelerator: "我的笔记(&N)" becomes
        // "我的笔记"; with no bracket, left(-1) keeps the whole text.
        caption = caption.left(caption.indexOf(QLatin1Char('(')));
        // The name is the action's minus its first two letters: "acMyNote" gives "sbnMyNote", but
        // "acCommCenter" gives "sbnCommCenter", which is why the first two buttons are renamed
        // below.
        const QString name = QStringLiteral("sbn") + action->objectName().mid(2);
        *button = NewPageButton(new TLinkButton(pnlServices), name, caption);
        // A link keeps the width of its whole caption: the row makes the window wider, never clips a glyph.
        (*button)->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // The button goes through the action, so a click and the menu item share one path.
        connect(*button, &QToolButton::clicked, action, &QAction::trigger);
        row->addWidget(*button);
    }
    sbnCommentCenter->setObjectName(QStringLiteral("sbnCommentCenter"));
    sbnMyComment->setObjectName(QStringLiteral("sbnMyComment"));
    row->addStretch(1);
    // The browser button sits in the bottom bar before 查找, where the row of links leaves it room.
    QWidget* bar = fForm.spbFindContact ? fForm.spbFindContact->parentWidget() : pnlServices;
    btnStartBrowser = NewPageButton(new QToolButton(bar), QStringLiteral("btnStartBrowser"), QStringLiteral("浏览器"));
    btnStartBrowser->setToolTip(QStringLiteral("启动翠鸣浏览器"));
    btnStartBrowser->setFocusPolicy(Qt::NoFocus);
    connect(btnStartBrowser, &QToolButton::clicked, this, &TMainFormWebPages::btnStartBrowserClick);
    auto* barRow = qobject_cast<QBoxLayout*>(bar->layout());
    // Inserted at the find button's index, so it lands just before it; with no box layout on the
    // bar, or no find button, it goes at the end of the service row.
    if (barRow && bar != pnlServices)
        barRow->insertWidget(barRow->indexOf(fForm.spbFindContact), btnStartBrowser);
    else
        row->addWidget(btnStartBrowser);

    pnlWebSearch = new TPanel(fForm.pnlWorkArea);
    pnlWebSearch->setObjectName(QStringLiteral("pnlWebSearch"));
    auto* searchRow = new QHBoxLayout(pnlWebSearch);
    searchRow->setContentsMargins(0, 0, 0, 0);
    edWebSearchKeyWord = new QLineEdit(pnlWebSearch);
    edWebSearchKeyWord->setObjectName(QStringLiteral("edWebSearchKeyWord"));
    edWebSearchKeyWord->setText(QStringLiteral("搜索栏"));
    QPalette palette = edWebSearchKeyWord->palette();
    palette.setColor(QPalette::Text, Qt::gray);
    edWebSearchKeyWord->setPalette(palette);
    // Focus-in and focus-out run the hint handlers below; the third callback does nothing.
    new TFilterBoxEvents(edWebSearchKeyWord, [this] { edWebSearchKeyWordEnter(); }, [this] { edWebSearchKeyWordExit(); },
                         [] {});
    // Return in the box runs the same search as the button.
    connect(edWebSearchKeyWord, &QLineEdit::returnPressed, this, &TMainFormWebPages::spbWebSearchClick);
    searchRow->addWidget(edWebSearchKeyWord, 1);
    spbWebSearch = NewPageButton(new QToolButton(pnlWebSearch), QStringLiteral("spbWebSearch"), QStringLiteral("搜索"));
    spbWebSearch->setToolTip(QStringLiteral("提交搜索"));
    connect(spbWebSearch, &QToolButton::clicked, this, &TMainFormWebPages::spbWebSearchClick);
    searchRow->addWidget(spbWebSearch);
    // Shown when the server's advertisement settings offer the search.
    pnlWebSearch->hide();

    auto* column = qobject_cast<QBoxLayout*>(fForm.pnlWorkArea->layout());
    const int at = column ? column->indexOf(fForm.SystemMessageListView) : -1;
    if (column) {
        // Search panel at the list's index, then services at index + 1 once the list has shifted,
        // giving search, services, list; if the list is not in the layout both are appended, and
        // with no box layout neither is added.
        column->insertWidget(at < 0 ? column->count() : at, pnlWebSearch);
        column->insertWidget(at < 0 ? column->count() : at + 1, pnlServices);
    }
}

// ---- Web search ----

void TMainFormWebPages::ShowSearchHint()
{
    // Overwrites whatever the box holds, including words the user typed.
    edWebSearchKeyWord->setText(fClient.WebSearchHint);
    pnlWebSearch->setVisible(fClient.WebSearchVisible);
}

void TMainFormWebPages::ResetSearchBox()
{
    edWebSearchKeyWord->clear();
    // The box is empty by now, so the exit handler puts the hint back and greys it.
    edWebSearchKeyWordExit();
}

void TMainFormWebPages::edWebSearchKeyWordEnter()
{
    // Clears the box only when it shows exactly the hint, ignoring surrounding spaces; typed words
    // stay and turn to normal text colour.
    if (edWebSearchKeyWord->text().trimmed() == fClient.WebSearchHint)
        edWebSearchKeyWord->clear();
    QPalette palette = edWebSearchKeyWord->palette();
    palette.setColor(QPalette::Text, QApplication::palette().color(QPalette::WindowText));
    edWebSearchKeyWord->setPalette(palette);
}

void TMainFormWebPages::edWebSearchKeyWordExit()
{
    // Empty or blank text is replaced by the hint.
    if (edWebSearchKeyWord->text().trimmed().isEmpty())
        edWebSearchKeyWord->setText(fClient.WebSearchHint);
    QPalette palette = edWebSearchKeyWord->palette();
    palette.setColor(QPalette::Text, Qt::gray);
    edWebSearchKeyWord->setPalette(palette);
}

void TMainFormWebPages::spbWebSearchClick()
{
    // Closes the previous message first so at most one is open; WA_DeleteOnClose deletes it on
    // close and the QPointer then reads null. open() does not block.
    const auto hint = [this](const QString& text) {
        if (fSearchMessage)
            fSearchMessage->close();
        fSearchMessage = new QMessageBox(QMessageBox::Information, QStringLiteral("提示"), text, QMessageBox::Ok, &fForm);
        fSearchMessage->setAttribute(Qt::WA_DeleteOnClose);
        fSearchMessage->open();
    };
    const QString words = edWebSearchKeyWord->text().trimmed();
    // The hint itself counts as no keywords.
    if (words.isEmpty() || words == fClient.WebSearchHint) {
        hint(QStringLiteral("请输入关键字！"));
        return;
    }
    const QString address = WebPageRules::WebSearchAddress(fClient.WebSearchUrl, words);
    // An empty result from WebSearchAddress means the server's search URL gave no usable address.
    if (address.isEmpty()) {
        hint(QStringLiteral("服务器给出的搜索地址不是网页地址，无法搜索。"));
        return;
    }
    if (!OpenAddressInWebBrowser(address))
        hint(QStringLiteral("无法打开系统的网页浏览器（xdg-open），请检查桌面的默认浏览器设置。"));
}

// ---- Web tabs ----

void TMainFormWebPages::BuildPageControl()
{
    pgcMainWorkArea = new QTabWidget(fForm.pnlWorkArea);
    pgcMainWorkArea->setObjectName(QStringLiteral("pgcMainWorkArea"));
    pgcMainWorkArea->setIconSize(QSize(kTabIconSize, kTabIconSize));
    pgcMainWorkArea->setDocumentMode(true);
    // With the contacts alone there is nothing to choose.
    pgcMainWorkArea->setTabBarAutoHide(true);
    if (QLayout* column = fForm.pnlWorkArea->layout())
        delete column->replaceWidget(fForm.navForContacters, pgcMainWorkArea);
    pgcMainWorkArea->addTab(fForm.navForContacters, QStringLiteral("联系人"));
    connect(pgcMainWorkArea, &QTabWidget::currentChanged, this, &TMainFormWebPages::CurrentPageChanged);
}

void TMainFormWebPages::QuorvixClientGetWebTabs(const std::vector<TWebTabRecord>& records)
{
    std::vector<TWebTabRecord> current;
    for (const auto& sheet : fSheets)
        current.push_back(sheet->Record);
    // kept[i] is the index in fSheets of the old sheet reused for records[i], or negative for a
    // new one; with sheets A, B and a report B, C, kept is {1, -1}.
    const std::vector<int> kept = WebPageRules::KeptWebTabSheets(current, records);
    // Out of the control first; the kept ones come back in the report's order.
    const QSignalBlocker quiet(pgcMainWorkArea);
    // Only web tabs are removed; the contacts tab stays first.
    for (const auto& sheet : fSheets)
        pgcMainWorkArea->removeTab(pgcMainWorkArea->indexOf(sheet->Sheet));
    std::vector<std::unique_ptr<TWebTabSheet>> sheets;
    for (size_t i = 0; i < records.size(); ++i) {
        if (kept[i] >= 0) {
            // Moving leaves a null in the old vector, which the deletion loop below skips.
            sheets.push_back(std::move(fSheets[size_t(kept[i])]));
        } else {
            auto sheet = std::make_unique<TWebTabSheet>();
            sheet->Record = records[i];
            sheet->Sheet = new QWidget;
            sheet->Sheet->setToolTip(records[i].Caption);
            auto* box = new QVBoxLayout(sheet->Sheet);
            box->setContentsMargins(0, 0, 0, 0);
            sheet->Pages = new QStackedWidget(sheet->Sheet);
            box->addWidget(sheet->Pages);
            sheet->LoadingText = new QLabel(QStringLiteral("页面加载中..."), sheet->Pages);
            sheet->LoadingText->setAlignment(Qt::AlignCenter);
            sheet->LoadingText->setAutoFillBackground(true);
            QPalette palette = sheet->LoadingText->palette();
            palette.setColor(QPalette::Window, Qt::white);
            // The loading text takes the display-name button's text colour, or black without that
            // button.
            palette.setColor(QPalette::WindowText, fForm.spbDisplayName
                                                       ? fForm.spbDisplayName->palette().color(QPalette::ButtonText)
                                                       : QColor(Qt::black));
            sheet->LoadingText->setPalette(palette);
            sheet->Pages->addWidget(sheet->LoadingText);
            sheets.push_back(std::move(sheet));
        }
    }
    for (const auto& old : fSheets)
        if (old) {
            // The loadFinished handler holds a raw pointer to the sheet, so it is disconnected
            // before the sheet goes; deleteLater then deletes the widget with its browser.
            if (old->Browser)
                QObject::disconnect(old->Browser, nullptr, this, nullptr);
            old->Sheet->deleteLater();
        }
    // Reused sheets keep Opened, Shown and their browser, so they are not loaded again.
    fSheets = std::move(sheets);
    for (const auto& sheet : fSheets) {
        // Web tabs follow the contacts tab in the report's order.
        const int index = pgcMainWorkArea->addTab(sheet->Sheet, sheet->Record.Caption);
        pgcMainWorkArea->setTabToolTip(index, sheet->Record.Caption);
        LoadSheetIcon(*sheet);
    }
}

void TMainFormWebPages::LoadSheetIcon(TWebTabSheet& sheet)
{
    const int index = pgcMainWorkArea->indexOf(sheet.Sheet);
    // A sheet not in the control, or no logged-in user, leaves the icon as it is.
    if (index < 0 || fClient.LoginName().isEmpty())
        return;
    const QString file = sheet.Record.GetIconFileName(fClient.Settings());
    // The default icon stands in until the file arrives; QuorvixClientDownloadFile then calls this
    // again.
    if (!QFileInfo::exists(file)) {
        pgcMainWorkArea->setTabIcon(index, fDefaultTabIcon);
        return;
    }
    // Bitmaps only; the picture keeps its size inside the icon's square.
    QImage picture;
    // Only BMP is read; a file that fails to load leaves the tab without an icon.
    if (!picture.load(file, "BMP")) {
        sheet.HasIcon = false;
        pgcMainWorkArea->setTabIcon(index, QIcon());
        return;
    }
    sheet.HasIcon = true;
    // A smaller picture keeps its size; QImage::copy fills the rest of the square with zero
    // pixels.
    pgcMainWorkArea->setTabIcon(index, QIcon(QPixmap::fromImage(picture.copy(0, 0, kTabIconSize, kTabIconSize))));
}

void TMainFormWebPages::QuorvixClientDownloadFile(const QString& fileName)
{
    // Every sheet whose icon path names the downloaded file reloads its icon.
    for (const auto& sheet : fSheets)
        if (!fClient.LoginName().isEmpty() && SameFile(sheet->Record.GetIconFileName(fClient.Settings()), fileName))
            LoadSheetIcon(*sheet);
}

void TMainFormWebPages::CurrentPageChanged(int index)
{
    // The contacts tab, or an index of -1 giving a null widget, matches no sheet.
    QWidget* page = pgcMainWorkArea->widget(index);
    for (const auto& sheet : fSheets)
        if (sheet->Sheet == page && !sheet->Opened)
            OpenWebTabPage(*sheet);
}

void TMainFormWebPages::OpenWebTabPage(TWebTabSheet& sheet)
{
    // Set before the method check, so a record with another method is never tried again.
    sheet.Opened = true;
    // The method is compared without regard to case, so "GET" and "Post" both load.
    const QString method = sheet.Record.Method.toLower();
    if (method != QLatin1String("get") && method != QLatin1String("post"))
        return;  // nothing to load: the loading text stays
    sheet.Browser = new QWebEngineView(sheet.Pages);
    // The page uses the cookie browser's profile, so it shares that browser's cookies; the page is
    // parented to its view.
    sheet.Browser->setPage(new QWebEnginePage(TCookieBrowser::Profile(), sheet.Browser));
    sheet.Pages->addWidget(sheet.Browser);
    // The sheet lives behind a unique_ptr, so its address stays the same when fSheets is rebuilt.
    TWebTabSheet* target = &sheet;
    // loadFinished's success flag is ignored, so a failed load also replaces the loading text.
    connect(sheet.Browser, &QWebEngineView::loadFinished, this, [this, target] { WebTabLoaded(*target); });
    if (method == QLatin1String("get")) {
        sheet.Browser->load(QUrl(sheet.Record.URL));
        return;
    }
    // The fields go as a real form post, encoded, never written into a page.
    QWebEngineHttpRequest request(QUrl(sheet.Record.URL), QWebEngineHttpRequest::Post);
    request.setHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setPostData(WebPageRules::PostFieldsBody(sheet.Record.PostFields));
    sheet.Browser->load(request);
}

void TMainFormWebPages::WebTabLoaded(TWebTabSheet& sheet)
{
    // Only the first finished load switches to the browser; later navigations change nothing here.
    if (sheet.Shown)
        return;
    sheet.Shown = true;
    sheet.Pages->setCurrentWidget(sheet.Browser);
}
