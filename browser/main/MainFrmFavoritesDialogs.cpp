// The favourites' organise, import and export dialogs on the active copy
// (the shared one, or the logged-in user's network copy).
#include "MainFrm.h"

#include "browser/data/BookmarkExport.h"
#include "browser/data/BookmarkImport.h"
#include "browser/favorites/OrganizeFavoritesForm.h"
#include "browser/nav/FavoritesImportForm.h"
#include "browser/nav/Navigation.h"
#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>

bool TGXFrmMain::IsBookmarkFile(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // True only for a readable file whose decoded text holds the Netscape bookmark doctype,
    // compared without regard to case.
    return TGXImportFavorite::DecodeBookmarkBytes(f.readAll())
        .contains(QLatin1String("<!DOCTYPE NETSCAPE-Bookmark-file-1>"), Qt::CaseInsensitive);
}

void TGXFrmMain::OrganizeFavorites()
{
    // Organize, import and export share FavoritesDialog, so only one of them is open at a time;
    // asking again brings the open one forward.
    if (FavoritesDialog) {
        FavoritesDialog->raise();
        return;
    }
    auto* form = new TOrganizeFavoritesForm(ActiveFavoritesRoot() + QStringLiteral("Favorites/Bookmarks"), this);
    form->setAttribute(Qt::WA_DeleteOnClose);
    // finished fires on both OK and Cancel; only a form that reports changes triggers the repack.
    connect(form, &QDialog::finished, this, [this, form] {
        if (form->Changed())
            FavoritesEdited();  // repack, rebuild the menu, upload the user copy
    });
    FavoritesDialog = form;
    form->open();
}

void TGXFrmMain::ImportFavoritesDialog()
{
    if (FavoritesDialog) {
        FavoritesDialog->raise();
        return;
    }
    auto* form = new TFavoritesImportForm(this);
    form->setAttribute(Qt::WA_DeleteOnClose);
    connect(form, &QDialog::accepted, this,
            [this, form] { ImportFavoritesFrom(form->SourcePath(), form->FromFolder(), form->ClearOldFirst()); });
    FavoritesDialog = form;
    form->open();
}

void TGXFrmMain::ImportFavoritesFrom(const QString& source, bool fromFolder, bool clearOld)
{
    if (!fromFolder && !IsBookmarkFile(source)) {
        // The two copies word it differently; nothing is cleared for a wrong file.
        ShowBox(QMessageBox::Warning,
                UserFavoritesActive() ? QStringLiteral("请导入正确格式的收藏夹文件!")
                                      : QStringLiteral("请导入正确格式的收藏夹文件！"),
                QMessageBox::Ok);
        return;
    }
    // Nav performs the import; on failure the copy is not repacked and the menu stays as it was.
    if (!Nav->ImportFavoritesFrom(source, fromFolder, clearOld)) {
        ShowBox(QMessageBox::Warning, QStringLiteral("导入收藏夹失败，请检查文件是否可读：") + source, QMessageBox::Ok);
        return;
    }
    FavoritesEdited();
    ShowBox(QMessageBox::Information, QStringLiteral("导入成功！"), QMessageBox::Ok);
}

void TGXFrmMain::ExportFavoritesDialog()
{
    if (FavoritesDialog) {
        FavoritesDialog->raise();
        return;
    }
    // The suggested file is "bookmark" in the user's home folder, with "htm" added when no suffix
    // is typed.
    auto* dlg = new QFileDialog(this, QStringLiteral("导出收藏夹"), QDir::home().filePath(QStringLiteral("bookmark")));
    dlg->setObjectName(QStringLiteral("dlgExportFavorites"));
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setAcceptMode(QFileDialog::AcceptSave);
    dlg->setFileMode(QFileDialog::AnyFile);
    dlg->setNameFilters({QStringLiteral("IE6、IE7适合的收藏文件(*.htm *.html)"),
                         QStringLiteral("IE8适合的收藏文件(*.htm *.html)"), QStringLiteral("所有文件(*.*)")});
    dlg->setDefaultSuffix(QStringLiteral("htm"));
    dlg->setOption(QFileDialog::DontUseNativeDialog);  // the same dialog on every desktop
    dlg->selectFile(QStringLiteral("bookmark"));
    connect(dlg, &QFileDialog::fileSelected, this, [this](const QString& file) {
        // The bytes are built straight from the active copy's tree, not from the packed file, and
        // the chosen filter does not change them.
        const QByteArray bytes = TGXExportFavorite::BookmarkBytes(ActiveFavoritesRoot() + QStringLiteral("Favorites/Bookmarks"));
        if (WriteFileAtomically(file, bytes))
            ShowBox(QMessageBox::Information, QStringLiteral("导出成功！"), QMessageBox::Ok);
        else
            ShowBox(QMessageBox::Warning, QStringLiteral("导出失败，无法写入文件：") + file, QMessageBox::Ok);
    });
    FavoritesDialog = dlg;
    dlg->open();
}
