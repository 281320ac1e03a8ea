// The favourites menu: built from the active copy's bookmark file, which is
// unpacked into a folder of ".gxl" shortcuts that the add and import commands
// edit and that is packed back into the file (and uploaded for a user).
#include "MainFrm.h"

#include "browser/data/BookmarkExport.h"
#include "browser/data/BookmarkImport.h"
#include "browser/nav/Navigation.h"
#include "browser/services/ProtocolRules.h"
#include "browser/tabs/WebBrowserPage.h"
#include "platform/AnsiText.h"
#include "platform/FileSetAside.h"
#include "platform/IniFile.h"
#include "platform/Logs.h"
#include "platform/RegularFile.h"
#include "platform/UserNotice.h"
#include "suite/links/GXProcessMessages.h"
#include "suite/links/GXUtils.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFormLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSet>
#include <QToolButton>

namespace {

// Name of the packed bookmark file that each copy's root holds; every path built below is the root
// plus this name, so a root must end with a slash.
const QString kBookmarkFile = QStringLiteral("GXBookMarks.htm");

// Keys of the menu map compare without regard to case.
QString MenuKey(const QString& key)
{
    // Lower-casing makes "Work\News" and "work\news" one key, so the second of two such entries
    // counts as a duplicate and is skipped when the menu is built.
    return key.toLower();
}

// Menu captions show "&" as itself.
QString MenuCaption(const QString& text)
{
    // Doubling each ampersand keeps a title such as "R&D" shown as written instead of turning "D"
    // into a keyboard mnemonic.
    return QString(text).replace(u'&', QStringLiteral("&&"));
}

// A title as a file name: the characters a file name cannot hold become spaces.
QString CleanFileTitle(QString title)
{
    // Each of the nine forbidden characters becomes a space, e.g. "a/b:c" gives "a b c"; a title
    // made only of such characters trims to empty, which AddFavoriteToActiveCopy refuses.
    for (QChar& c : title)
        if (QStringLiteral("\\/:*?\"|<>").contains(c))
            c = u' ';
    return AnsiLeft(title.trimmed(), 255);
}

// What the file held when it was last read or written, to see whether
// another program wrote it since; empty for a missing file.
QByteArray FileDigest(const QString& fileName)
{
    QByteArray bytes;
    // An unreadable or missing file yields an empty digest, which never equals the SHA-1 recorded
    // for a file that was read, so it always counts as changed.
    return ReadRegularFile(fileName, bytes) ? QCryptographicHash::hash(bytes, QCryptographicHash::Sha1) : QByteArray();
}

}  // namespace

QString TGXFrmMain::SharedFavoritesRoot() const
{
    // Root of the shared copy; the Favorites tree and the packed file both live under it.
    return fFolder + QStringLiteral("Extensions/");
}

QString TGXFrmMain::UserFavoritesRoot() const
{
    // Root of the logged-in user's copy: one folder per UserID beside the shared files.
    return fFolder + QStringLiteral("Extensions/") + UserID + u'/';
}

void TGXFrmMain::FavoritesCreate()
{
    // Disabled placeholder item, shown only while the other favourites actions are disabled, e.g.
    // during an upload of the user copy.
    NWebFavHint = pmFav->addAction(QStringLiteral("正在更新收藏夹文件，请稍候..."));
    NWebFavHint->setEnabled(false);
    NWebFavHint->setVisible(false);
    // Captions start empty; ShowLocalFavoritesCaptions or ShowNetworkFavoritesCaptions fills them
    // according to which copy is active.
    acAddToFavorites = pmFav->addAction(QString(), this, &TGXFrmMain::AddToFavorites);
    acAddToFavorites->setObjectName(QStringLiteral("acAddToFavorites"));
    acAddToFavorites->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    acAddToFavorites->setShortcutContext(Qt::WindowShortcut);
    addAction(acAddToFavorites);  // Ctrl+D works without the menu open
    acEditFavorites = pmFav->addAction(QString(), this, &TGXFrmMain::OrganizeFavorites);
    NImAndExPortFav = pmFav->addMenu(QString());
    acImportFav = NImAndExPortFav->addAction(QStringLiteral("导入收藏夹..."), this, &TGXFrmMain::ImportFavoritesDialog);
    acExportFavorites =
        NImAndExPortFav->addAction(QStringLiteral("导出收藏夹..."), this, &TGXFrmMain::ExportFavoritesDialog);
    pmFav->addSeparator();

    btnFav = new QToolButton(this);
    btnFav->setObjectName(QStringLiteral("btnFav"));
    btnFav->setText(QStringLiteral("收藏"));
    btnFav->setAutoRaise(true);
    btnFav->setPopupMode(QToolButton::InstantPopup);
    btnFav->setMenu(pmFav);
    // The button joins the address box's row only when that row has a layout.
    if (auto* row = cbURL->parentWidget()->layout())
        row->addWidget(btnFav);
    ShowLocalFavoritesCaptions();
    BuildInitialFavorites();
}

void TGXFrmMain::ShowLocalFavoritesCaptions()
{
    acAddToFavorites->setText(QStringLiteral("添加到本地公用收藏夹(&A)..."));
    acEditFavorites->setText(QStringLiteral("整理本地公用收藏夹(&O)"));
    btnFav->setToolTip(QStringLiteral("本地公用收藏夹"));
    NImAndExPortFav->setTitle(QStringLiteral("导入导出本地公用收藏夹..."));
}

void TGXFrmMain::ShowNetworkFavoritesCaptions()
{
    acAddToFavorites->setText(QStringLiteral("添加到网络收藏夹(&A)..."));
    acEditFavorites->setText(QStringLiteral("整理网络收藏夹(&O)"));
    btnFav->setToolTip(QStringLiteral("网络收藏夹"));
    NImAndExPortFav->setTitle(QStringLiteral("导入导出网络收藏夹..."));
}

void TGXFrmMain::SetFavoritesActionsEnabled(bool enabled)
{
    // The four commands are switched together, and the hint item shows exactly while they are off.
    for (QAction* a : {acAddToFavorites, acEditFavorites, acImportFav, acExportFavorites})
        a->setEnabled(enabled);
    NWebFavHint->setVisible(!enabled);
}

void TGXFrmMain::BuildFavoritesFrom(const QString& root, bool clearFirst, bool buildMenu)
{
    const QString file = root + kBookmarkFile;
    // Without a packed file nothing is imported, so after a rebuild the menu keeps only its fixed
    // commands.
    if (!QFileInfo(file).isFile())
        return;
    const QString favorites = root + QStringLiteral("Favorites");
    QDir().mkpath(favorites);
    TGXImportFavorite imp;
    imp.CurrentFilePath = root;
    imp.CurrentFileName = kBookmarkFile;
    imp.FavoritesPath = favorites;
    imp.Mirror = clearFirst;
    imp.WholeFileOnly = true;
    if (buildMenu)
        imp.OnAfterMakeFavorites = [this](const std::vector<TBookmarkEntry>& items) { OnFavoriteItems(items); };
    // The digest is taken before the import runs, so it records the bytes this import read; a
    // write by another program after this moment shows up later as a changed digest.
    const QByteArray read = FileDigest(file);
    if (imp.Execute()) {
        // The recorded digest is what MergeFavoritesChangedOnDisk compares against before the next
        // export overwrites the file.
        fFavoritesRead[root] = read;
        return;
    }
    if (!imp.Unreadable)
        return;
    // A file cut short still names favourites the tree may lack: they join it,
    // and nothing of the tree goes.
    if (imp.Truncated)
        MergeFavoritesFile(root);
    // The next add or import would write over a file we could not read: it is
    // kept aside instead, and the shortcuts last unpacked from it (if any) make
    // the fresh file.
    QString why;
    // An empty result means the file could not be set aside; the reason is only logged and no
    // fresh file is written.
    if (SetFileAsideAndTell(file, QStringLiteral("收藏夹已由本机保存的收藏重建"), &why).isEmpty()) {
        AppendLog(why);
        return;
    }
    // The tree is packed into a fresh file, then imported again with the same settings so the menu
    // is built from it; the digest is recorded only when both steps succeed.
    if (ExportFavorites(root) && imp.Execute())
        fFavoritesRead[root] = FileDigest(file);
}

int TGXFrmMain::MergeFavoritesFile(const QString& root)
{
    TGXImportFavorite merge;
    merge.CurrentFilePath = root;
    merge.CurrentFileName = kBookmarkFile;
    merge.FavoritesPath = root + QStringLiteral("Favorites");
    merge.KeepExisting = true;
    // Returns how many favourites the file and tree name alike with different addresses, or -1
    // when the merge import fails; KeepExisting leaves the tree's own shortcuts in place.
    return merge.Execute() ? merge.Conflicts : -1;
}

void TGXFrmMain::MergeFavoritesChangedOnDisk(const QString& root)
{
    const QString file = root + kBookmarkFile;
    if (!QFileInfo(file).isFile())
        return;
    const QByteArray now = FileDigest(file);
    const auto known = fFavoritesRead.find(root);
    // A root with no recorded digest counts as changed, as does any digest that differs.
    if (known != fFavoritesRead.end() && known->second == now)
        return;
    // Another program (or a restore) wrote the file since we read it: its
    // favourites join the tree, whose own stay. Where the two name one
    // favourite with different addresses, or the file cannot be read whole,
    // that version is kept beside the new file and the user is told.
    QByteArray bytes;
    // A file that cannot be read gives empty text, which fails IsBookmarkText; then readable and
    // whole are false, no merge runs and conflicts stays -1.
    const QString text =
        ReadRegularFile(file, bytes) ? TGXImportFavorite::DecodeBookmarkBytes(bytes) : QString();
    const bool readable = TGXImportFavorite::IsBookmarkText(text);
    const bool whole = readable && TGXImportFavorite::ListsClosed(text);
    const int conflicts = readable ? MergeFavoritesFile(root) : -1;
    // A whole file that merged without conflicts is left in place; ExportFavorites overwrites it
    // right after and records the new digest.
    if (whole && conflicts == 0)
        return;
    QString why;
    // A file cut short or not bookmark text is set aside with a note; whatever could be read of it
    // has already joined the tree.
    if (!whole) {
        if (SetFileAsideAndTell(file, QStringLiteral("其中能读出的收藏已并入当前收藏夹"), &why).isEmpty())
            AppendLog(why);
        return;
    }
    // A whole file with conflicting addresses is set aside without the generic note, and the user
    // gets a notice with the conflict count and the aside file's name.
    const QString aside = SetFileAside(file, &why);
    if (aside.isEmpty()) {
        AppendLog(why);
        return;
    }
    NoticeUser(QStringLiteral("favorites-merged:") + QFileInfo(aside).absoluteFilePath(),
               QStringLiteral("收藏夹文件 %1 在浏览器运行时被改动过，已与当前收藏夹合并；其中 %2 个同名收藏的网址不同，"
                              "当前的网址保留在收藏夹中，改动后的那一份已保存为 %3。")
                   .arg(kBookmarkFile)
                   .arg(conflicts)
                   .arg(QFileInfo(aside).fileName()));
}

void TGXFrmMain::RebuildFavoritesMenu(const QString& root)
{
    // Children were made after their parents: free from the back.
    for (auto it = FavoriteMenuObjects.rbegin(); it != FavoriteMenuObjects.rend(); ++it)
        delete it->data();
    // The map and the JSON are emptied with the objects, so the rebuild cannot find keys that
    // point at deleted actions.
    FavoriteMenuObjects.clear();
    FavoriteMenuMap.clear();
    FavoritesJson.clear();
    // clearFirst and buildMenu are both true: the tree is mirrored from the file and
    // OnFavoriteItems fills the menu.
    BuildFavoritesFrom(root, true, true);
}

void TGXFrmMain::OnFavoriteItems(const std::vector<TBookmarkEntry>& items)
{
    FavoritesJson.clear();
    QStringList json;
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon pageIcon = style()->standardIcon(QStyle::SP_FileIcon);
    // One listing of the icon cache instead of a failed look-up per page.
    const QString cache = fFolder + QStringLiteral("Cache/");
    // The cache folder is listed once, and each page's icon file name is then checked against this
    // set.
    const QStringList cachedList = QDir(cache).entryList(QDir::Files);
    const QSet<QString> cached(cachedList.begin(), cachedList.end());
    // A top-level entry, or a folder not yet made, falls back to pmFav; e.g. "A\B" arriving before
    // "A" appears at the top level.
    auto parentMenu = [this](const QString& folder) -> QMenu* {
        const QAction* a = FavoriteMenuMap.value(MenuKey(folder));
        if (!folder.isEmpty() && a && a->menu())
            return a->menu();
        return pmFav;
    };
    for (const TBookmarkEntry& e : items) {
        // An entry with neither title nor address stands for a folder, whose Folder holds the full
        // backslash-separated path.
        if (e.Title.isEmpty() && e.URL.isEmpty()) {
            const QString key = MenuKey(e.Folder);
            if (e.Folder.isEmpty() || FavoriteMenuMap.contains(key))
                continue;
            // For "Work\News", cut is 4: the parent is looked up as "Work", the submenu is
            // captioned "News" and keyed "work\news".
            const qsizetype cut = e.Folder.lastIndexOf(u'\\');
            QMenu* parent = parentMenu(cut < 0 ? QString() : e.Folder.left(cut));
            auto* sub = new QMenu(MenuCaption(e.Folder.mid(cut + 1)), parent);
            sub->setIcon(folderIcon);
            parent->addMenu(sub);
            FavoriteMenuObjects.emplace_back(sub);
            FavoriteMenuMap.insert(key, sub->menuAction());
            continue;
        }
        // Pages are keyed by folder, backslash and title, so a second page with the same title in
        // one folder is dropped; a top-level page's key begins with a backslash.
        const QString key = MenuKey(e.Folder + u'\\' + e.Title);
        if (FavoriteMenuMap.contains(key))
            continue;
        QMenu* parent = parentMenu(e.Folder);
        auto* item = new QAction(MenuCaption(FavoriteItemCaption(e.Title)), parent);
        item->setToolTip(e.URL);
        const QString iconName = GetFaviconCacheName(e.URL);
        // A file is loaded only if the listing held it; a file that fails to load gives a null
        // pixmap, and the generic page icon is used instead.
        const QPixmap icon = cached.contains(iconName) ? QPixmap(cache + iconName) : QPixmap();
        item->setIcon(icon.isNull() ? pageIcon : QIcon(icon));
        const QString url = e.URL;
        // The address is copied into the handler, so the entry still opens it after the list it
        // came from is gone.
        connect(item, &QAction::triggered, this, [this, url] { OpenUrlInTab(url, true, true); });
        parent->addAction(item);
        FavoriteMenuObjects.emplace_back(item);
        FavoriteMenuMap.insert(key, item);
        // JSON is gathered only while logged in; FavoritesJson ends up as objects joined by commas
        // with no enclosing brackets.
        if (IsLoggedIn()) {
            // Apostrophes become spaces as the home page has always received them;
            // the encoder escapes everything else.
            QJsonObject o{{QStringLiteral("opName"), QString(e.Title).replace(u'\'', u' ')},
                          {QStringLiteral("opValue"), QString(e.URL).replace(u'\'', u' ')}};
            json << QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
        }
    }
    FavoritesJson = json.join(u',');
}

bool TGXFrmMain::ExportFavorites(const QString& root)
{
    TGXExportFavorite exp;
    exp.FavoritesPath = root + QStringLiteral("Favorites/Bookmarks");
    exp.TargetPath = root;
    exp.TargetFileName = kBookmarkFile;
    // Without a Bookmarks tree nothing is merged or written and the export counts as failed.
    if (!QFileInfo(exp.FavoritesPath).isDir())
        return false;
    // Changes another program made to the file join the tree first, so packing the tree does not
    // throw them away.
    MergeFavoritesChangedOnDisk(root);
    if (!exp.Execute())
        return false;
    fFavoritesRead[root] = FileDigest(root + kBookmarkFile);
    return true;
}

void TGXFrmMain::BuildInitialFavorites()
{
    FavoritesJson.clear();
    // The user copy is chosen only while it is active and its packed file exists; otherwise the
    // shared copy is shown.
    if (UserFavoritesActive() && QFileInfo(UserFavoritesRoot() + kBookmarkFile).isFile())
        RebuildFavoritesMenu(UserFavoritesRoot());
    else
        RebuildFavoritesMenu(SharedFavoritesRoot());
}

void TGXFrmMain::FavoritesEdited()
{
    const QString root = ActiveFavoritesRoot();
    // If packing fails, the menu and the upload are left as they were.
    if (!ExportFavorites(root))
        return;
    RebuildFavoritesMenu(root);
    if (UserFavoritesActive()) {
        // Actions are switched off before the upload starts, so no add or import edits the copy
        // during the transfer.
        SetFavoritesActionsEnabled(false);
        UploadNetworkFavorites();
    }
}

void TGXFrmMain::FavoritesLoggedOut()
{
    RebuildFavoritesMenu(SharedFavoritesRoot());
    ShowLocalFavoritesCaptions();
    // A transfer still running for the old user must not keep the shared copy locked.
    SetFavoritesActionsEnabled(true);
}

bool TGXFrmMain::AddFavoriteToActiveCopy(const QString& folder, const QString& name, const QString& url,
                                         const QString& title)
{
    const QString root = ActiveFavoritesRoot();
    const QString base = QDir::cleanPath(root + QStringLiteral("Favorites/Bookmarks"));
    const QString target = QDir::cleanPath(base + u'/' + folder);
    // Keeps the new shortcut inside the copy: a folder such as "../x" cleans to a path outside
    // base and is refused.
    if (target != base && !target.startsWith(base + u'/'))
        return false;  // the folder list only offers folders below the copy
    QString file = CleanFileTitle(name);
    if (file.isEmpty())
        return false;
    // A name such as "Page.url" becomes "Page", so the shortcut is stored as "Page.gxl".
    if (file.endsWith(QLatin1String(".url"), Qt::CaseInsensitive))
        file.chop(4);
    QDir().mkpath(target);
    // If the shortcut cannot be written, nothing is repacked or posted.
    if (!TIniFile(target + u'/' + file + QStringLiteral(".gxl"))
             .WriteString(QStringLiteral("InternetShortcut"), QStringLiteral("URL"), url))
        return false;
    // Read before FavoritesEdited runs, so the post below follows the copy the shortcut was
    // written to.
    const bool user = UserFavoritesActive();
    FavoritesEdited();
    if (user) {
        TPosterFields f;
        f.UserID = UserID;
        f.UserName = DisplayName.isEmpty() ? UserID : DisplayName;
        f.HeadFile = HeadImageFile;
        f.OtherIM = OtherIMAccounts;
        f.URL = url;
        f.UrlTitle = title;
        f.Data = url;
        f.Address = Hosts.WebIntroduceHost + QStringLiteral("hotfav_add.aspx");
        // The post's result is ignored; the favourite stays added either way.
        StartPoster(TPosterKind::URLIntroduce, f, [](bool) {});
    }
    return true;
}

void TGXFrmMain::AddToFavorites()
{
    // Returns while the action is disabled, e.g. during a user-copy upload, even when called
    // directly.
    if (!FCurrentPage || !acAddToFavorites->isEnabled())
        return;
    const QString url = FCurrentPage->CurrentAddress();
    if (url.isEmpty() || url == QLatin1String("about:blank"))
        return;
    // Pages without a title are named by their address.
    const QString title = FCurrentPage->PageTitle.isEmpty() ? url : FCurrentPage->PageTitle;
    const QString base = ActiveFavoritesRoot() + QStringLiteral("Favorites/Bookmarks");
    QDir().mkpath(base);

    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("AddFavoriteDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("添加收藏"));
    auto* form = new QFormLayout(dialog);
    auto* name = new QLineEdit(CleanFileTitle(title), dialog);
    name->setObjectName(QStringLiteral("edtName"));
    auto* folder = new QComboBox(dialog);
    folder->setObjectName(QStringLiteral("cbFolder"));
    folder->addItem(QStringLiteral("收藏夹"), QString());
    // Every subfolder at any depth is listed relative to base, e.g. "Work/News"; the first item's
    // empty data stands for base itself.
    QDirIterator it(base, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList folders;
    while (it.hasNext())
        folders << QDir(base).relativeFilePath(it.next());
    folders.sort();
    for (const QString& f : folders)
        folder->addItem(f, f);
    form->addRow(QStringLiteral("名称："), name);
    form->addRow(QStringLiteral("创建位置："), folder);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // The dialog deletes itself on close; the handler reads the chosen folder and name when OK is
    // pressed.
    connect(dialog, &QDialog::accepted, this, [this, dialog, name, folder, url, title] {
        AddFavoriteToActiveCopy(folder->currentData().toString(), name->text(), url, title);
        Q_UNUSED(dialog);
    });
    dialog->open();
}
