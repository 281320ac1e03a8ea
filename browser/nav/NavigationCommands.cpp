// The page commands of the main menu, the quick-start menu, off-line work,
// the clearing operations, the default-browser switch and the favourites files.
#include "ClearForm.h"
#include "FavoritesImportForm.h"
#include "Navigation.h"

#include "browser/data/AddressCompletion.h"
#include "browser/data/BookmarkExport.h"
#include "browser/data/BookmarkImport.h"
#include "browser/data/DefaultBrowser.h"
#include "browser/data/HistoryWriter.h"
#include "browser/main/MainFrm.h"
#include "browser/tabs/BrowserProfile.h"
#include "browser/tabs/WebBrowserPage.h"
#include "platform/AtomicFile.h"
#include "platform/Registry.h"
#include "suite/links/GXUtils.h"
#include "ui/web/WebPagePrinter.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

// Off-line work: the pages load nothing from the network, local pages still open.
class TOfflineInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    // Read on every request, so switching it takes effect at once for any page that has this
    // interceptor installed; it is set only by the acOffLineWork toggle.
    bool Offline = false;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QString scheme = info.requestUrl().scheme();
        if (Offline && (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                        scheme == QLatin1String("ftp") || scheme == QLatin1String("ws") ||
                        scheme == QLatin1String("wss")))
            info.block(true);
    }
};

namespace {

// A file dialog that does not block the window: the callback runs on acceptance.
void AskFile(QWidget* parent, QFileDialog::AcceptMode mode, const QString& caption, const QString& filter,
             const QString& suggested, std::function<void(const QString&)> done)
{
    // The dialog deletes itself when closed. open() shows it window-modal without waiting, so
    // AskFile returns before the user has chosen.
    auto* dlg = new QFileDialog(parent, caption, suggested, filter);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setAcceptMode(mode);
    // Opening requires a file that already exists. Saving accepts any name, including a new one.
    dlg->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // With parent as the context object, the callback is dropped if the window is destroyed first.
    // Cancelling emits no fileSelected, so done never runs.
    QObject::connect(dlg, &QFileDialog::fileSelected, parent, std::move(done));
    dlg->open();
}

// The Exec line of a desktop entry without its field codes, split as the desktop does.
QStringList ExecArguments(const QString& exec)
{
    QStringList args = QProcess::splitCommand(exec);
    // Drops every two-character argument that starts with '%', which covers field codes: "gedit
    // %U" gives ["gedit"].
    args.removeIf([](const QString& a) { return a.size() == 2 && a.startsWith(u'%'); });
    return args;
}

// The first desktop entry of the category among the user's and the system's applications.
QStringList FirstEntryOfCategory(const QString& category)
{
    // Folders are searched in the order Qt returns them, the user's before the system's, and the
    // first match wins. A user's entry therefore hides a system entry of the same category.
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        QDirIterator it(dir, {QStringLiteral("*.desktop")}, QDir::Files);
        QStringList names;
        while (it.hasNext())
            names << it.next();
        // Sorting by path makes the chosen entry stable when a folder holds several of the
        // category.
        names.sort();
        for (const QString& file : names) {
            QSettings entry(file, QSettings::IniFormat);
            entry.beginGroup(QStringLiteral("Desktop Entry"));
            // The IniFormat reader can return a value split on commas as a list. Joining with ';'
            // and splitting again handles both forms: "Utility;TextEditor;" contains "TextEditor".
            const QString categories = entry.value(QStringLiteral("Categories")).toStringList().join(u';');
            if (entry.value(QStringLiteral("NoDisplay")).toString() == QLatin1String("true") ||
                !categories.split(u';').contains(category))
                continue;
            // Exec is rejoined with spaces for the same reason before its arguments are split.
            const QStringList args = ExecArguments(entry.value(QStringLiteral("Exec")).toStringList().join(u' '));
            // An entry whose Exec yields nothing is skipped and the search goes on.
            if (!args.isEmpty())
                return args;
        }
    }
    // No entry anywhere gives an empty list, which the quick-start menu turns into a disabled
    // item.
    return {};
}

}  // namespace

void TGXNavigation::BuildCommandActions()
{
    // The window is the parent of the dialogs and the context of their callbacks.
    QWidget* w = fMain;
    connect(acOpen, &QAction::triggered, this, [this, w] {
        AskFile(w, QFileDialog::AcceptOpen, QStringLiteral("打开"),
                QStringLiteral("web 文件 (*.htm *.html *.mht *.mhtml);;所有文件 (*)"), QDir::homePath(),
                [this](const QString& file) { fMain->OpenUrlInTab(QUrl::fromLocalFile(file).toString(), true, true); });
    });
    connect(acSave, &QAction::triggered, this, [this, w] {
        // A QPointer is used because the dialog does not block. The page may close before a file
        // is chosen, and the check inside the callback then skips the save.
        QPointer<TGXWebBrowserPage> page = Current();
        if (!page)
            return;
        // Characters that file names cannot hold become '-': a title "a/b: c" suggests "a-b-
        // c.html", and an empty title suggests "page.html".
        const QString name = QString(page->PageTitle.isEmpty() ? QStringLiteral("page") : page->PageTitle)
                                 .replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|]")), QStringLiteral("-"));
        AskFile(w, QFileDialog::AcceptSave, QStringLiteral("保存网页"),
                QStringLiteral("网页，全部 (*.html *.htm);;Web 档案，单一文件 (*.mht *.mhtml)"),
                QDir::home().filePath(name + QStringLiteral(".html")), [page](const QString& file) {
                    if (!page)
                        return;
                    // The format follows the chosen extension case-insensitively, so "x.MHT" saves
                    // a single MHTML file. Any other name saves complete HTML.
                    const bool mht = file.endsWith(QLatin1String(".mht"), Qt::CaseInsensitive) ||
                                     file.endsWith(QLatin1String(".mhtml"), Qt::CaseInsensitive);
                    page->WebBrowser()->page()->save(file, mht ? QWebEngineDownloadRequest::MimeHtmlSaveFormat
                                                               : QWebEngineDownloadRequest::CompleteHtmlSaveFormat);
                });
    });
    // The printer is owned by the window. acSetPage, acPrint and acPrintView only work after this
    // function has run.
    Printer = new TWebPagePrinter(fMain);
    connect(acSetPage, &QAction::triggered, Printer, &TWebPagePrinter::PageSetup);
    connect(acPrint, &QAction::triggered, this, [this] {
        if (TGXWebBrowserPage* page = Current())
            Printer->Print(page->WebBrowser());
    });
    connect(acPrintView, &QAction::triggered, this, [this] {
        if (TGXWebBrowserPage* page = Current())
            Printer->PrintPreview(page->WebBrowser());
    });
    // Only a failed print is reported; success shows nothing.
    connect(Printer, &TWebPagePrinter::Printed, this, [this](bool ok) {
        if (!ok)
            fMain->ShowBox(QMessageBox::Warning, QStringLiteral("打印失败，请检查打印机后重试。"), QMessageBox::Ok);
    });
    connect(Printer, &TWebPagePrinter::PreviewFailed, this, [this] {
        fMain->ShowBox(QMessageBox::Warning, QStringLiteral("打印预览失败，请稍后重试。"), QMessageBox::Ok);
    });
    connect(acProperty, &QAction::triggered, this, [this, w] {
        TGXWebBrowserPage* page = Current();
        if (!page)
            return;
        // A non-blocking box that deletes itself on close. Plain text keeps markup in a page title
        // from being rendered.
        auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("属性"),
                                    QStringLiteral("标题：%1\n地址：%2")
                                        .arg(page->PageTitle, page->CurrentAddress()),
                                    QMessageBox::Ok, w);
        box->setTextFormat(Qt::PlainText);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    });
    // Shared by both mail commands. The subject is always the title. The whole-page form puts the
    // title and address in the body, the link form only the address.
    auto mail = [this](bool wholePage) {
        TGXWebBrowserPage* page = Current();
        if (!page)
            return;
        const QString address = page->CurrentAddress();
        QStringList args{QStringLiteral("--utf8"), QStringLiteral("--subject"), page->PageTitle,
                         QStringLiteral("--body"), wholePage ? page->PageTitle + u'\n' + address : address};
        // startDetached returns false when xdg-email cannot be started, and the status bar then
        // says so.
        if (!QProcess::startDetached(QStringLiteral("xdg-email"), args))
            fMain->ShowStatusText(QStringLiteral("无法启动电子邮件程序 (xdg-email)"));
    };
    connect(acSendEmail, &QAction::triggered, this, [mail] { mail(true); });
    connect(acSendEmailLink, &QAction::triggered, this, [mail] { mail(false); });
    connect(acSendDestopLink, &QAction::triggered, this, [this] {
        TGXWebBrowserPage* page = Current();
        if (!page)
            return;
        const QString desktop = GetSpecialFolderPath(CSIDL_DESKTOP);
        // The file name falls back to the address when there is no title. Slashes, backslashes and
        // control characters are replaced, and the name is cut to 120 characters before
        // ".desktop".
        QString name = page->PageTitle.isEmpty() ? page->CurrentAddress() : page->PageTitle;
        name.replace(QRegularExpression(QStringLiteral("[/\\\\\\x00-\\x1f]")), QStringLiteral("-"));
        // Newlines in the title become spaces so the Name value stays on its one line of the
        // entry.
        const QString text = QStringLiteral("[Desktop Entry]\nType=Link\nName=%1\nURL=%2\nIcon=text-html\n")
                                 .arg(QString(page->PageTitle).replace(u'\n', u' '), page->CurrentAddress());
        // The desktop folder is created when missing. A failure of either step reports the folder
        // in the status bar.
        if (!QDir().mkpath(desktop) ||
            !WriteFileAtomically(QDir(desktop).filePath(name.left(120) + QStringLiteral(".desktop")), text.toUtf8()))
            fMain->ShowStatusText(QStringLiteral("无法在桌面创建快捷方式：") + desktop);
    });
    connect(acOffLineWork, &QAction::toggled, this, [this](bool on) {
        // The interceptor is made on the first toggle and then kept, so later toggles only flip
        // its flag and reapply it to every open page.
        if (!fOffline)
            fOffline = new TOfflineInterceptor(this);
        fOffline->Offline = on;
        for (TGXWebBrowserPage* p : fMain->Pages())
            ApplyOffline(p);
    });
    connect(acImport, &QAction::triggered, this, &TGXNavigation::ImportFavorites);
    connect(acExport, &QAction::triggered, this, &TGXNavigation::ExportFavorites);
    connect(acGoDocumentHead, &QAction::triggered, this, [this] {
        if (Current())
            Current()->WebBrowser()->page()->runJavaScript(QStringLiteral("window.scrollTo(0, 0);"));
    });
    connect(acGoDocumentEnd, &QAction::triggered, this, [this] {
        if (Current())
            Current()->WebBrowser()->page()->runJavaScript(
                QStringLiteral("window.scrollTo(0, document.documentElement.scrollHeight);"));
    });
    connect(acFind, &QAction::triggered, this, &TGXNavigation::ShowFindBar);
    connect(acLookSourceFile, &QAction::triggered, this, [this] {
        if (Current() && !Current()->CurrentAddress().isEmpty())
            fMain->OpenUrlInTab(QStringLiteral("view-source:") + Current()->CurrentAddress(), true, false);
    });
    // Ties one checkable action to three places through member pointers: the window's PageOptions
    // field, a key of the [WebContext] section of the config file, and the same-purpose field of
    // every open page.
    auto pageSwitch = [this](QAction* a, const char* key, bool TPageOptions::*option, bool TGXPageForm::*field) {
        connect(a, &QAction::triggered, this, [this, a, key, option, field] {
            const bool on = a->isChecked();
            fMain->PageOptions.*option = on;
            WriteIniBool(fMain->ConfigFile(), QStringLiteral("WebContext"), QString::fromLatin1(key), on);
            for (TGXWebBrowserPage* p : fMain->Pages())
                p->*field = on;
        });
    };
    pageSwitch(acKillPopWindow, "KillPopWin", &TPageOptions::BlockPopups, &TGXPageForm::BlockPopups);
    pageSwitch(acKillSpashAdd, "KillFlyWin", &TPageOptions::BlockFloatAds, &TGXPageForm::BlockFloatAds);
    // Checked by the click: take the role; unchecked: give it back.
    connect(acGXDefault, &QAction::triggered, this, [this](bool checkedNow) { SetAsDefaultBrowser(checkedNow); });
    connect(acClearRecord, &QAction::triggered, this, [this] { TGXClearForm::ShowFor(fMain, this); });
    connect(acLookHistory, &QAction::triggered, this, [this] {
        fMain->OpenUrlInTab(
            QUrl::fromLocalFile(fMain->ProgramFolder() + QStringLiteral("Extensions/GXHistory.html")).toString(), true,
            true);
    });
    connect(acNewDaohang, &QAction::triggered, this, [this] {
        const QString home = fMain->GetHomePageAddress();
        if (!home.isEmpty())
            fMain->OpenUrlInTab(home, true, true);
    });
}

// The running executable's path is what the desktop registers as the browser.
QString TGXNavigation::ProgramPath() const
{
    return QCoreApplication::applicationFilePath();
}

void TGXNavigation::SetAsDefaultBrowser(bool takeOver, std::function<void(bool ok)> done)
{
    // Disabled while the request is pending so a second click cannot start another. The callback
    // enables it again.
    acGXDefault->setEnabled(false);
    DefaultBrowser::SetAsDefaultBrowserLater(takeOver, ProgramPath(), this,
                                             [this, takeOver, done](bool ok, const QString& error) {
                                                 acGXDefault->setEnabled(true);
                                                 // The check shows the outcome, not the click.
                                                 // Success keeps takeOver; failure restores the
                                                 // opposite, which is the state before the click.
                                                 acGXDefault->setChecked(ok ? takeOver : !takeOver);
                                                 if (!ok)
                                                     fMain->ShowStatusText(QStringLiteral("设置默认浏览器失败：") + error);
                                                 if (done)
                                                     done(ok);
                                             });
}

void TGXNavigation::ApplyOffline(TGXWebBrowserPage* page)
{
    // Does nothing before off-line work was first toggled. When off line is false, passing nullptr
    // removes the interceptor from the page.
    if (page && fOffline)
        page->WebBrowser()->page()->setUrlRequestInterceptor(fOffline->Offline ? fOffline : nullptr);
}

void TGXNavigation::ShowFindBar()
{
    // The bar is built once as a child of the page area. Hiding keeps it, so later calls reuse it;
    // the QPointer resets only if it is destroyed.
    if (!fFindBar) {
        fFindBar = new QLineEdit(fMain->PageArea());
        fFindBar->setObjectName(QStringLiteral("edtFind"));
        fFindBar->setPlaceholderText(QStringLiteral("页面查找"));
        fFindBar->setClearButtonEnabled(true);
        fFindBar->setFixedWidth(240);
        // Each edit searches the current page again. Return repeats the same text, which moves to
        // the next match.
        connect(fFindBar, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (Current())
                Current()->WebBrowser()->page()->findText(text);
        });
        connect(fFindBar, &QLineEdit::returnPressed, this, [this] {
            if (Current())
                Current()->WebBrowser()->page()->findText(fFindBar->text());
        });
        auto* hide = new QAction(fFindBar);
        hide->setShortcut(Qt::Key_Escape);
        // Escape hides the bar only while the bar has focus, leaving the page's own Escape alone.
        hide->setShortcutContext(Qt::WidgetShortcut);
        fFindBar->addAction(hide);
        connect(hide, &QAction::triggered, fFindBar, &QWidget::hide);
    }
    // Placed at the top right on every show, 20 pixels from the edge: a page area 1000 wide puts a
    // 240-wide bar at x 740.
    fFindBar->move(fMain->PageArea()->width() - fFindBar->width() - 20, 2);
    fFindBar->show();
    fFindBar->raise();
    fFindBar->setFocus();
    // Selecting the old query lets typing replace it at once.
    fFindBar->selectAll();
}

QMenu* TGXNavigation::BuildQuickStartMenu()
{
    auto* menu = new QMenu(QStringLiteral("快速启动"), fMain);
    menu->setObjectName(QStringLiteral("pmQuickStart"));
    menu->addAction(QStringLiteral("我的电脑(&E)"), this,
                    [] { QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::homePath())); });
    for (const auto& [caption, category] :
         {std::pair{"记事本(&N)", "TextEditor"}, {"小画家(&P)", "RasterGraphics"}, {"计算器(&C)", "Calculator"},
          {"添加/删除程序(&A)", "PackageManager"}, {"控制面板(&O)", "Settings"}}) {
        // The desktop entries are looked up once, when the menu is built. An item whose category
        // has no entry stays disabled until the menu is rebuilt.
        const QStringList args = FirstEntryOfCategory(QString::fromLatin1(category));
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        a->setEnabled(!args.isEmpty());
        // The first argument is the program and the rest its arguments. The list is non-empty
        // whenever the action is enabled.
        connect(a, &QAction::triggered, this, [args] { QProcess::startDetached(args.first(), args.mid(1)); });
    }
    menu->addSeparator();
    for (const auto& [caption, key] :
         {std::pair{"网页翻译(&T)", "google"}, {"地图查询(&M)", "DiTu"}, {"公交查询(&B)", "Bus"}}) {
        // The address comes from the search rules under the program folder. An empty address
        // disables the item.
        const QString address = SearchRules::TranslateAddress(fMain->ProgramFolder(), QString::fromLatin1(key));
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        a->setEnabled(!address.isEmpty());
        connect(a, &QAction::triggered, this, [this, address] { fMain->OpenUrlInTab(address, true, true); });
    }
    // Triggers acNewDaohang, so it opens the home page only when one is set.
    menu->addAction(QStringLiteral("网址导航(&D)"), acNewDaohang, &QAction::trigger);
    return menu;
}

// The clearing operations.

void TGXNavigation::ClearHistory()
{
    // Visits still waiting for the next save would bring the history back.
    fMain->HistoryBuffer.Clear();
    // The history file and the in-memory completion data are cleared. UpdateCompleter then
    // refreshes the drop-down so no removed address is offered.
    fHistoryWriter->Remove();
    fCompletion->Clear();
    UpdateCompleter();
}

void TGXNavigation::ClearTypedUrls()
{
    Registry reg;
    AddressList.ClearItems(reg);
    // Refreshes the drop-down after the typed addresses are gone.
    UpdateCompleter();
}

void TGXNavigation::ClearTemporaryFiles()
{
    // Only the files of the program's own Cache folder; the web engine's HTTP cache is cleared by
    // ClearCaches.
    DeleteFilesInFolder(fMain->ProgramFolder() + QStringLiteral("Cache"));
}

void TGXNavigation::ClearCookies()
{
    // Only session cookies are removed here. Persistent cookies are deleted by ClearCaches.
    BrowserProfile()->cookieStore()->deleteSessionCookies();
}

void TGXNavigation::ClearCaches()
{
    QWebEngineProfile* profile = BrowserProfile();
    // Clears the shared profile's HTTP cache, every cookie and the visited-link record, for all
    // pages using that profile.
    profile->clearHttpCache();
    profile->cookieStore()->deleteAllCookies();
    profile->clearAllVisitedLinks();
}

// Favourites files: the unpacked folder of the copy the menu shows.

QString TGXNavigation::FavoritesFolder() const
{
    return fMain->ActiveFavoritesRoot() + QStringLiteral("Favorites");
}

namespace {

// Puts the folder `fresh` where `target` is; the old tree is removed only
// after the new one is in place, and comes back if the move fails.
bool SwapInFolder(const QString& fresh, const QString& target)
{
    QDir dir;
    // A stale ".old" from an earlier run is removed first so the rename below can use that name.
    const QString old = target + QStringLiteral(".old");
    QDir(old).removeRecursively();
    // With no target yet, fresh is simply renamed into place and nothing can be restored.
    const bool hadOld = QFileInfo::exists(target);
    if (hadOld && !dir.rename(target, old))
        return false;
    // If this rename fails, the old tree is renamed back so the favourites are not lost.
    if (!dir.rename(fresh, target)) {
        if (hadOld)
            dir.rename(old, target);
        return false;
    }
    QDir(old).removeRecursively();
    return true;
}

}  // namespace

bool TGXNavigation::ImportFavoritesFrom(const QString& source, bool fromFolder, bool clearOld)
{
    const QString favorites = FavoritesFolder();
    // The folder must exist before the staging directory can be created inside it.
    QDir().mkpath(favorites);
    TGXImportFavorite imp;
    // A replacing import is built beside the old tree and swapped in only once
    // it has succeeded: a file that cannot be read must not cost the old favourites.
    QTemporaryDir staging(favorites + QStringLiteral("/import-XXXXXX"));
    // Staging is needed only for a replacing import. Without clearOld the import writes straight
    // into the live folder and merges with what is there.
    if (clearOld && !staging.isValid())
        return false;
    imp.FavoritesPath = clearOld ? staging.path() : favorites;
    // The scratch folder, like staging, is removed automatically when the function returns.
    QTemporaryDir scratch;
    if (fromFolder) {
        // A folder goes through a bookmark file, as another browser's export would.
        if (!scratch.isValid() ||
            !WriteFileAtomically(scratch.filePath(QStringLiteral("newbook.htm")), TGXExportFavorite::BookmarkBytes(source)))
            return false;
        imp.CurrentFilePath = scratch.path();
    } else {
        const QFileInfo fi(source);
        // A file source is split into its folder and name, the two parts the importer takes.
        imp.CurrentFilePath = fi.absolutePath();
        imp.CurrentFileName = fi.fileName();
    }
    // On failure a replacing import leaves the live tree untouched, and the staging folder is
    // discarded.
    if (!imp.Execute())
        return false;
    // For a replacing import, the subfolder the importer built in staging replaces the same-named
    // subfolder of the favourites. Staging lies inside the favourites folder, so the rename stays
    // on one file system.
    return !clearOld || SwapInFolder(staging.filePath(imp.TargetSubFolder), favorites + u'/' + imp.TargetSubFolder);
}

void TGXNavigation::ImportFavorites()
{
    auto* form = new TFavoritesImportForm(fMain);
    form->setAttribute(Qt::WA_DeleteOnClose);
    // The form's choices are read in the accepted handler, while the form still exists.
    connect(form, &QDialog::accepted, this, [this, form] {
        const QString source = form->SourcePath();
        const bool ok = ImportFavoritesFrom(source, form->FromFolder(), form->ClearOldFirst());
        fMain->ShowStatusText(ok ? QStringLiteral("收藏夹已导入：") + FavoritesFolder()
                                 : QStringLiteral("导入收藏夹失败：") + source);
        // The window is told of the change only after a successful import.
        if (ok)
            fMain->FavoritesEdited();
    });
    form->open();
}

void TGXNavigation::ExportFavorites()
{
    AskFile(fMain, QFileDialog::AcceptSave, QStringLiteral("导出收藏夹"), QStringLiteral("IE收藏夹文件 (*.htm *.html)"),
            QDir::home().filePath(QStringLiteral("newbook.htm")), [this](const QString& file) {
                TGXExportFavorite exp;
                // Export reads the Bookmarks subfolder. When that folder is missing, nothing is
                // exported and the failure is reported.
                exp.FavoritesPath = FavoritesFolder() + QStringLiteral("/Bookmarks");
                const QFileInfo fi(file);
                exp.TargetPath = fi.absolutePath();
                exp.TargetFileName = fi.fileName();
                // The success message is whatever the exporter passes back.
                exp.OnSuccess = [this](const QString& message) { fMain->ShowStatusText(message); };
                if (!QFileInfo(exp.FavoritesPath).isDir() || !exp.Execute())
                    fMain->ShowStatusText(QStringLiteral("导出收藏夹失败：") + file);
            });
}
