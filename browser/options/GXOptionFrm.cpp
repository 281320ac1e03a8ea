/*
 * Options dialog with six page names in a list on the left and a stacked widget on the right whose
 * index follows the list row. Most controls are bound to INI keys through BoolBox and IntRadio,
 * which record each binding and write on every user change. LoadControls reads all bindings back
 * while fLoading suppresses those writes, then UpdateEnabling greys out controls that depend on
 * others. The start-page list and the user home page are written only in done; actions outside the
 * settings files go through optional callbacks set by the owner.
 */
#include "GXOptionFrm.h"

#include "BrowserSettings.h"
#include "browser/tabs/TabRules.h"
#include "suite/links/GXUtils.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const QString kDefault = QStringLiteral("Default");

// Creates a titled group with its own vertical layout and adds it to into; widgets added later
// through the group's layout() stack vertically.
QGroupBox* Group(QWidget* parent, const QString& title, QLayout* into)
{
    auto* g = new QGroupBox(title, parent);
    new QVBoxLayout(g);
    into->addWidget(g);
    return g;
}

void SetCheckedQuietly(QRadioButton* r, bool on)
{
    // Auto-exclusive buttons refuse to be unchecked; a new file selects nothing.
    r->setAutoExclusive(false);
    r->setChecked(on);
    r->setAutoExclusive(true);
}

}  // namespace

TGXOptionForm::TGXOptionForm(const QString& folder, QWidget* parent)
    : QDialog(parent), fFolder(folder), fConfig(BrowserSettings::ConfigFile(folder))
{
    setObjectName(QStringLiteral("TGXOptionForm"));
    setWindowTitle(TabRules::kBrowserName + QStringLiteral("选项"));
    resize(560, 420);
    auto* all = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    all->addLayout(body, 1);
    lstOptions = new QListWidget(this);
    lstOptions->setObjectName(QStringLiteral("lstOptions"));
    lstOptions->setFixedWidth(110);
    for (const char* item : {"基本设置", "评论栏", "标签栏", "网页内容", "隐私保护", "高级选项"})
        lstOptions->addItem(QStringLiteral("  ") + QString::fromUtf8(item) + QStringLiteral("  "));
    body->addWidget(lstOptions);
    pcOptions = new QStackedWidget(this);
    pcOptions->setObjectName(QStringLiteral("pcOptions"));
    // The page order must match the list items, since the list row is used directly as the stack
    // index.
    for (QWidget* page : {BasicPage(), CommentPage(), TabPage(), ContentPage(), PrivacyPage(), AdvancedPage()})
        pcOptions->addWidget(page);
    body->addWidget(pcOptions, 1);
    connect(lstOptions, &QListWidget::currentRowChanged, this, [this](int row) {
        // A click that leaves nothing selected selects the last item.
        if (row < 0) {
            lstOptions->setCurrentRow(lstOptions->count() - 1);
            return;
        }
        pcOptions->setCurrentIndex(row);
    });

    auto* buttons = new QHBoxLayout;
    btnIEOptions = new QPushButton(QStringLiteral("Internet 选项"), this);
    btnIEOptions->setObjectName(QStringLiteral("btnIEOptions"));
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnIEOptions);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    all->addLayout(buttons);
    // Close ends the dialog through accept, and done then saves the two text fields.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    // This button calls the same ConnectionSettings callback as the connection button on the
    // advanced page.
    connect(btnIEOptions, &QPushButton::clicked, this, [this] { if (ConnectionSettings) ConnectionSettings(); });

    // LoadControls runs only after every page is built, because it reads all bindings and named
    // widgets.
    LoadControls();
    lstOptions->setCurrentRow(0);
    pcOptions->setCurrentIndex(0);
    lstOptions->setFocus();
}

// Each box is recorded in fBools with its file, section, key and default so LoadControls can
// reload it, and its object name is "ckb" plus section plus key. A user toggle writes the bool at
// once; only ckbNeedClear also refreshes the enabling.
QCheckBox* TGXOptionForm::BoolBox(QWidget* parent, const QString& caption, const QString& file,
                                  const QString& section, const QString& key, bool def)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QStringLiteral("ckb") + section + key);
    parent->layout()->addWidget(box);
    fBools.append({box, file, section, key, def});
    connect(box, &QCheckBox::toggled, this, [this, box, file, section, key](bool on) {
        if (fLoading)
            return;
        WriteIniBool(file, section, key, on);
        if (box == ckbNeedClear)
            UpdateEnabling();
    });
    return box;
}

// A radio writes its value only when switched on, so a group sharing section and key holds the
// value of the last chosen button. Unlike BoolBox, it always writes to fConfig.
QRadioButton* TGXOptionForm::IntRadio(QWidget* parent, const QString& caption, const QString& section,
                                      const QString& key, int value)
{
    auto* r = new QRadioButton(caption, parent);
    parent->layout()->addWidget(r);
    fRadios.append({r, section, key, value});
    connect(r, &QRadioButton::toggled, this, [this, section, key, value](bool on) {
        if (fLoading || !on)
            return;
        WriteIniInteger(fConfig, section, key, value);
        UpdateEnabling();
    });
    return r;
}

QWidget* TGXOptionForm::BasicPage()
{
    auto* page = new QWidget(this);
    auto* v = new QVBoxLayout(page);
    QGroupBox* start = Group(page, QStringLiteral("启动时"), v);
    const QString style = QStringLiteral("StartPageOpenStyle");
    // StartPageOpenStyle values 1 to 3 are the same cases that BrowserSettings::StartPagePlan
    // reads.
    rbOpenHome = IntRadio(start, QStringLiteral("打开主页"), style, kDefault, 1);
    rbOpenLast = IntRadio(start, QStringLiteral("重新打开最后打开的页"), style, kDefault, 2);
    rbOpenList = IntRadio(start, QStringLiteral("打开以下网页"), style, kDefault, 3);
    URLList = new QPlainTextEdit(start);
    URLList->setObjectName(QStringLiteral("URLList"));
    URLList->setFixedHeight(60);
    start->layout()->addWidget(URLList);
    auto* row = new QHBoxLayout;
    btnUseDefault = new QPushButton(QStringLiteral("使用默认主页"), start);
    btnUseBlank = new QPushButton(QStringLiteral("使用空白页"), start);
    btnUseCurrent = new QPushButton(QStringLiteral("使用当前页"), start);
    for (QPushButton* b : {btnUseDefault, btnUseBlank, btnUseCurrent})
        row->addWidget(b);
    static_cast<QVBoxLayout*>(start->layout())->addLayout(row);
    // These buttons only replace the list text, which is saved when the dialog closes. Without a
    // DefaultHomePage in HostConfig the first one leaves the list empty, and without a
    // CurrentAddress callback the third one does too.
    connect(btnUseDefault, &QPushButton::clicked, this,
            [this] { URLList->setPlainText(BrowserSettings::DefaultHomePage(fFolder, QString())); });
    connect(btnUseBlank, &QPushButton::clicked, this, [this] { URLList->setPlainText(QStringLiteral("about:blank")); });
    connect(btnUseCurrent, &QPushButton::clicked, this,
            [this] { URLList->setPlainText(CurrentAddress ? CurrentAddress() : QString()); });

    QGroupBox* home = Group(page, QStringLiteral("主页"), v);
    const QString useHome = QStringLiteral("UseHomePageStyle");
    rbDefaultHome = IntRadio(home, QStringLiteral("默认主页"), useHome, kDefault, 1);
    rbUserHome = IntRadio(home, QStringLiteral("主页："), useHome, kDefault, 2);
    edtHomePage = new QLineEdit(QStringLiteral("about:blank"), home);
    edtHomePage->setObjectName(QStringLiteral("edtHomePage"));
    home->layout()->addWidget(edtHomePage);
    // Choosing the default home page writes it as StartHomePage at once, or about:blank when
    // HostConfig has none; a user home page is written in done instead.
    connect(rbDefaultHome, &QRadioButton::toggled, this, [this](bool on) {
        if (on && !fLoading)
            WriteIniString(fConfig, QStringLiteral("StartHomePage"), kDefault,
                           BrowserSettings::DefaultHomePage(fFolder, QStringLiteral("about:blank")));
    });

    QGroupBox* browser = Group(page, QStringLiteral("默认浏览器"), v);
    lbDefaultBrowser = new QLabel(browser);
    lbDefaultBrowser->setObjectName(QStringLiteral("lbDefaultBrowser"));
    btnSetDefault = new QPushButton(QStringLiteral("设置为默认浏览器"), browser);
    btnSetDefault->setObjectName(QStringLiteral("btnSetDefault"));
    browser->layout()->addWidget(lbDefaultBrowser);
    browser->layout()->addWidget(btnSetDefault);
    // The button stays disabled while the request runs. Its completion reloads all controls only
    // if the form still exists, checked through a QPointer, and that reload asks the
    // default-browser state again.
    connect(btnSetDefault, &QPushButton::clicked, this, [this] {
        if (!SetAsDefaultBrowser)
            return;
        btnSetDefault->setEnabled(false);
        SetAsDefaultBrowser([form = QPointer<TGXOptionForm>(this)] {
            if (form)
                form->LoadControls();
        });
    });
    v->addStretch(1);
    return page;
}

// ShowStyle values 3, 2 and 1 are auto-hide, dock and show, and dock without showing, each in the
// given section.
void TGXOptionForm::SideBarGroup(QWidget* group, const QString& section, QRadioButton** hide,
                                 QRadioButton** dockShow, QRadioButton** dockHide)
{
    const QString key = QStringLiteral("ShowStyle");
    *hide = IntRadio(group, QStringLiteral("自动隐藏"), section, key, 3);
    *dockShow = IntRadio(group, QStringLiteral("停靠并显示"), section, key, 2);
    *dockHide = IntRadio(group, QStringLiteral("停靠不显示"), section, key, 1);
}

QWidget* TGXOptionForm::CommentPage()
{
    auto* page = new QWidget(this);
    auto* v = new QVBoxLayout(page);
    QGroupBox* share = Group(page, QStringLiteral("分享模式"), v);
    // WebShare uses the lowercase key "default", unlike the kDefault key of most other sections.
    ckbWebShare = BoolBox(share, QStringLiteral("分享浏览网页（推荐）"), fConfig, QStringLiteral("WebShare"),
                          QStringLiteral("default"), true);
    // This switch lives in its own file, Extensions/CommentShareConfig, not in the Config.
    ckbCommentShare = BoolBox(share, QStringLiteral("把评论分享给关注我的在线好友"),
                              fFolder + QStringLiteral("Extensions/CommentShareConfig"), QStringLiteral("CommentShare"),
                              kDefault, false);
    QGroupBox* chat = Group(page, QStringLiteral("聊天栏"), v);
    SideBarGroup(chat, QStringLiteral("GXSideBar"), &rbChatHide, &rbChatDockShow, &rbChatDockHide);
    chat->hide();  // the chat side bar is not part of this browser
    QGroupBox* comment = Group(page, QStringLiteral("评论栏"), v);
    SideBarGroup(comment, QStringLiteral("CommentSideBar"), &rbCommentHide, &rbCommentDockShow, &rbCommentDockHide);
    QGroupBox* status = Group(page, QStringLiteral("状态栏"), v);
    ckbBottomBar = BoolBox(status, QStringLiteral("总是显示"), fConfig, QStringLiteral("BottomBar"), kDefault, true);
    v->addStretch(1);
    return page;
}

QWidget* TGXOptionForm::TabPage()
{
    auto* page = new QWidget(this);
    auto* v = new QVBoxLayout(page);
    const QString other = QStringLiteral("OtherCon");
    ckbShowWebIcon = BoolBox(page, QStringLiteral("页签上显示网站图标"), fConfig, other, QStringLiteral("ShowWebIcon"), true);
    ckbEnterNewPage = BoolBox(page, QStringLiteral("立即激活（前台显示）"), fConfig, QStringLiteral("EnterNewPage"),
                              kDefault, false);
    ckbCloseButton = BoolBox(page, QStringLiteral("显示右边按钮"), fConfig, other, QStringLiteral("CloseButtonShow"), true);
    QGroupBox* place = Group(page, QStringLiteral("新创建标签页"), v);
    // LoadControls also sets both of these explicitly, so a missing or unknown TabAppendStyle
    // still selects one of them.
    rbTabRight = IntRadio(place, QStringLiteral("在当前标签页右边"), other, QStringLiteral("TabAppendStyle"), 1);
    rbTabEnd = IntRadio(place, QStringLiteral("在最右边标签右边"), other, QStringLiteral("TabAppendStyle"), 2);
    QGroupBox* address = Group(page, QStringLiteral("通过地址栏访问网址是否打开标签"), v);
    ckbAddressAppend = BoolBox(address, QStringLiteral("总是打开新页签"), fConfig, other,
                               QStringLiteral("AddressAppendPage"), false);
    v->addStretch(1);
    return page;
}

QWidget* TGXOptionForm::ContentPage()
{
    auto* page = new QWidget(this);
    auto* v = new QVBoxLayout(page);
    const std::pair<const char*, const char*> items[] = {
        {"不显示图像", "NoImages"},        {"不显示视频", "NoVideo"},          {"不播放网页背景声音", "NoBgSound"},
        {"不执行脚本", "NoExeScript"},     {"不下载ActiveX控件", "NoDownActiveX"}, {"不执行ActiveX控件", "NoExeActiveX"},
        {"不执行Java程序", "NOExeJava"}};
    // Every content switch is a bool in [WebElement] that defaults to off; WebElementBoxes keeps
    // them in this order.
    for (const auto& [caption, key] : items)
        WebElementBoxes << BoolBox(page, QString::fromUtf8(caption), fConfig, QStringLiteral("WebElement"),
                                   QString::fromLatin1(key), false);
    v->addStretch(1);
    return page;
}

QWidget* TGXOptionForm::PrivacyPage()
{
    auto* page = new QWidget(this);
    auto* v = new QVBoxLayout(page);
    const QString section = QStringLiteral("NeedClearData");
    const std::pair<const char*, const char*> items[] = {{"Internet浏览临时文件", "ClearInternetTmpFile"},
                                                         {"清除最近关闭的页记录", "ClearRecently"},
                                                         {"清除Caches", "ClearCaches"},
                                                         {"清除Cookies（不推荐）", "ClearCookies"},
                                                         {"地址栏浏览历史", "ClearAddHistory"},
                                                         {"浏览历史", "ClearHistoryFile"}};
    // ClearBoxes are enabled only while ckbNeedClear is checked; see UpdateEnabling.
    for (const auto& [caption, key] : items)
        ClearBoxes << BoolBox(page, QString::fromUtf8(caption), fConfig, section, QString::fromLatin1(key), false);
    ckbNeedClear = BoolBox(page, QStringLiteral("退出浏览器时自动清除勾选数据"), fConfig, section, kDefault, false);
    btnClearNow = new QPushButton(QStringLiteral("立即清除"), page);
    btnClearNow->setObjectName(QStringLiteral("btnClearNow"));
    v->addWidget(btnClearNow, 0, Qt::AlignLeft);
    // ClearNow is an optional callback; without it the button does nothing.
    connect(btnClearNow, &QPushButton::clicked, this, [this] { if (ClearNow) ClearNow(); });
    v->addStretch(1);
    return page;
}

QWidget* TGXOptionForm::AdvancedPage()
{
    auto* page = new QWidget(this);
    auto* v = new QVBoxLayout(page);
    const QString context = QStringLiteral("WebContext");
    ckbKillPop = BoolBox(page, QStringLiteral("启用弹出窗口拦截"), fConfig, context, QStringLiteral("KillPopWin"), false);
    ckbKillFly = BoolBox(page, QStringLiteral("启用浮动窗口过滤"), fConfig, context, QStringLiteral("KillFlyWin"), false);
    QGroupBox* update = Group(page, QStringLiteral("在线升级"), v);
    // These two radios are not bound through IntRadio. Only rbAutoUpdate is connected: choosing
    // manual unchecks it, and that toggle writes false.
    rbUserUpdate = new QRadioButton(QStringLiteral("手动升级"), update);
    rbAutoUpdate = new QRadioButton(QStringLiteral("自动升级"), update);
    update->layout()->addWidget(rbUserUpdate);
    update->layout()->addWidget(rbAutoUpdate);
    connect(rbAutoUpdate, &QRadioButton::toggled, this, [this](bool on) {
        if (!fLoading)
            WriteIniBool(fConfig, QStringLiteral("AutoUpdate"), QStringLiteral("default"), on);
    });
    QGroupBox* net = Group(page, QStringLiteral("网络安全、连接设置"), v);
    btnConnection = new QPushButton(QStringLiteral("设置"), net);
    btnConnection->setObjectName(QStringLiteral("btnConnection"));
    net->layout()->addWidget(btnConnection);
    connect(btnConnection, &QPushButton::clicked, this, [this] { if (ConnectionSettings) ConnectionSettings(); });
    v->addStretch(1);
    return page;
}

void TGXOptionForm::LoadControls()
{
    // fLoading stays set for the whole reload so the toggled handlers write nothing; each
    // binding's default applies when its key is missing.
    fLoading = true;
    for (const TBinding& b : fBools)
        b.Box->setChecked(ReadIniBool(b.File, b.Section, b.Key, b.Default));
    for (const TRadioBinding& r : fRadios)
        SetCheckedQuietly(r.Radio, ReadIniInteger(fConfig, r.Section, r.Key, 0) == r.Value);
    // New tabs: 1 beside the current tab (also when missing), anything else at the end.
    const bool beside = ReadIniInteger(fConfig, QStringLiteral("OtherCon"), QStringLiteral("TabAppendStyle"), 1) == 1;
    SetCheckedQuietly(rbTabRight, beside);
    SetCheckedQuietly(rbTabEnd, !beside);
    // Side bars: an unknown style shows as auto-hide.
    for (auto [hide, show, dock] : {std::tuple{rbCommentHide, rbCommentDockShow, rbCommentDockHide},
                                    std::tuple{rbChatHide, rbChatDockShow, rbChatDockHide}})
        if (!show->isChecked() && !dock->isChecked())
            SetCheckedQuietly(hide, true);
    // A missing AutoUpdate key reads as true, so new installations show automatic updating.
    const bool autoUpdate = ReadIniBool(fConfig, QStringLiteral("AutoUpdate"), QStringLiteral("default"), true);
    rbAutoUpdate->setChecked(autoUpdate);
    rbUserUpdate->setChecked(!autoUpdate);
    // One entry per line; done splits the text on the same separator.
    URLList->setPlainText(BrowserSettings::StartPageList(fConfig).join(u'\n'));
    // The home field is filled only when the user-page radio is on; otherwise it keeps its current
    // text.
    if (rbUserHome->isChecked())
        edtHomePage->setText(ReadIniString(fConfig, QStringLiteral("StartHomePage"), kDefault, QString()));
    // The group says nothing until the desktop has answered; no answer reads
    // as "not the default", which the button can change.
    lbDefaultBrowser->clear();
    btnSetDefault->setEnabled(false);
    // Each reload increments fDefaultQuery. An answer tagged with an older number is dropped, so
    // only the latest query updates the label and the button.
    const int query = ++fDefaultQuery;
    if (AskIsDefaultBrowser)
        AskIsDefaultBrowser(this, [this, query](std::optional<bool> answer) {
            if (query != fDefaultQuery)
                return;
            const bool isDefault = answer.value_or(false);
            lbDefaultBrowser->setText(QString(isDefault ? QStringLiteral("目前%1是默认浏览器")
                                                        : QStringLiteral("目前%1不是是默认浏览器"))
                                          .arg(TabRules::kBrowserName));
            btnSetDefault->setEnabled(!isDefault);
        });
    // fLoading is cleared before the answer may arrive; the answer touches only the label and the
    // button, which write nothing.
    fLoading = false;
    UpdateEnabling();
}

// The list controls follow rbOpenList, the home field follows rbUserHome, and the clear boxes
// follow ckbNeedClear.
void TGXOptionForm::UpdateEnabling()
{
    const bool list = rbOpenList->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{URLList, btnUseDefault, btnUseBlank, btnUseCurrent})
        w->setEnabled(list);
    edtHomePage->setEnabled(rbUserHome->isChecked());
    for (QCheckBox* b : ClearBoxes)
        b->setEnabled(ckbNeedClear->isChecked());
}

// Runs however the dialog ends. The list is saved with blank lines dropped, and StartHomePage is
// written only for a non-blank user page. Example: "a\n\nb" saves 0=a and 1=b.
void TGXOptionForm::done(int result)
{
    BrowserSettings::SaveStartPageList(fConfig, URLList->toPlainText().split(u'\n'));
    if (rbUserHome->isChecked() && !edtHomePage->text().trimmed().isEmpty())
        WriteIniString(fConfig, QStringLiteral("StartHomePage"), kDefault, edtHomePage->text().trimmed());
    QDialog::done(result);
}
