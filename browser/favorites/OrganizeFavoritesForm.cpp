/*
 * Shows the favourites folder under fRoot as a tree and changes the files on disk directly. Each
 * tree item carries its path relative to the root in kPathRole. The buttons read that path through
 * SelectedPath, ask for a name or target in a non-modal input dialog, and pass it to CreateFolder,
 * RenameEntry, MoveEntry or DeleteEntry. Each operation checks its input, reports a refusal
 * through the OperationFailed signal, and on success sets fChanged and calls Reload, which
 * rebuilds the tree and reselects the same path.
 */
#include "OrganizeFavoritesForm.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <functional>

namespace {

// Holds the entry's path relative to fRoot with '/' separators, e.g. "News/site.url".
constexpr int kPathRole = Qt::UserRole;

// An entry below the root (never the root itself or anything outside it).
bool IsEntryPath(const QString& path)
{
    // Examples: "a/b" passes; "", ".", "a/.." (cleaned to ".") and "a/../.." (cleaned to "..")
    // fail.
    const QString clean = QDir::cleanPath(path);
    return !path.isEmpty() && clean != QLatin1String(".") && !clean.startsWith(QLatin1String("..")) &&
           !QDir::isAbsolutePath(clean);
}

bool IsShortcut(const QFileInfo& fi)
{
    // Only .gxl and .url files, in any letter case, count as favourites; other files stay out of
    // the tree.
    const QString suffix = fi.suffix().toLower();
    return fi.isFile() && (suffix == QLatin1String("gxl") || suffix == QLatin1String("url"));
}

}  // namespace

TOrganizeFavoritesForm::TOrganizeFavoritesForm(const QString& root, QWidget* parent)
    : QDialog(parent), fRoot(QDir::cleanPath(root))
{
    setObjectName(QStringLiteral("TOrganizeFavoritesForm"));
    setWindowTitle(QStringLiteral("整理收藏夹"));
    resize(460, 380);
    // The root is created up front so the first Reload has a folder to list.
    QDir().mkpath(fRoot);
    auto* all = new QHBoxLayout(this);
    tvFavorites = new QTreeWidget(this);
    tvFavorites->setObjectName(QStringLiteral("tvFavorites"));
    tvFavorites->setHeaderHidden(true);
    all->addWidget(tvFavorites, 1);
    auto* buttons = new QVBoxLayout;
    auto make = [this, buttons](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    btnNewFolder = make("btnNewFolder", QStringLiteral("创建文件夹(&C)"));
    btnRename = make("btnRename", QStringLiteral("重命名(&R)"));
    btnMove = make("btnMove", QStringLiteral("移至文件夹(&M)..."));
    btnDelete = make("btnDelete", QStringLiteral("删除(&D)"));
    buttons->addStretch(1);
    btnClose = make("btnClose", QStringLiteral("关闭"));
    all->addLayout(buttons);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    // A failure shows a non-modal warning that deletes itself when closed, so the operation does
    // not block on it.
    connect(this, &TOrganizeFavoritesForm::OperationFailed, this, [this](const QString& message) {
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("提示"), message, QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    });

    // Each question is its own window; the dialog keeps running meanwhile.
    auto ask = [this](const QString& label, const QString& text, const QStringList& items,
                      std::function<void(const QString&)> then) {
        auto* in = new QInputDialog(this);
        in->setAttribute(Qt::WA_DeleteOnClose);
        in->setWindowTitle(windowTitle());
        in->setLabelText(label);
        if (items.isEmpty()) {
            in->setTextValue(text);
        } else {
            in->setComboBoxItems(items);
            in->setComboBoxEditable(false);
        }
        // textValueSelected fires only when the dialog is accepted, so cancelling runs nothing;
        // with items, the value is the chosen entry's text.
        connect(in, &QInputDialog::textValueSelected, this, then);
        in->open();
    };
    connect(btnNewFolder, &QPushButton::clicked, this, [this, ask] {
        QString parentFolder = SelectedPath();
        // With a file selected, the new folder goes into that file's folder;
        // QFileInfo("a.url").path() is ".", which maps to the root. With nothing selected, the
        // path names the root itself and stays empty.
        if (!QFileInfo(fRoot + u'/' + parentFolder).isDir())
            parentFolder = QFileInfo(parentFolder).path() == QLatin1String(".") ? QString() : QFileInfo(parentFolder).path();
        ask(QStringLiteral("文件夹名称："), QStringLiteral("新建文件夹"), {},
            [this, parentFolder](const QString& name) { CreateFolder(parentFolder, name); });
    });
    connect(btnRename, &QPushButton::clicked, this, [this, ask] {
        const QString path = SelectedPath();
        if (path.isEmpty())
            return;
        // The suggested name drops the suffix; RenameEntry adds the old one back for files.
        ask(QStringLiteral("新名称："), QFileInfo(path).completeBaseName(), {},
            [this, path](const QString& name) { RenameEntry(path, name); });
    });
    connect(btnMove, &QPushButton::clicked, this, [this, ask] {
        const QString path = SelectedPath();
        if (path.isEmpty())
            return;
        QStringList shown;
        for (const QString& f : Folders())
            shown << (f.isEmpty() ? QStringLiteral("收藏夹") : f);
        ask(QStringLiteral("移至文件夹："), QString(), shown, [this, path](const QString& folder) {
            MoveEntry(path, folder == QLatin1String("收藏夹") ? QString() : folder);
        });
    });
    connect(btnDelete, &QPushButton::clicked, this, [this] {
        const QString path = SelectedPath();
        if (!path.isEmpty())
            DeleteEntry(path);
    });
    Reload();
}

QString TOrganizeFavoritesForm::CleanName(const QString& name)
{
    // A name is one path element: separators and characters the file systems refuse become spaces.
    QString clean = name.trimmed();
    // Example: " a/b: " becomes "a b" after the second trim, and "." or ".." give an empty name,
    // which both CreateFolder and RenameEntry refuse.
    for (QChar& c : clean)
        if (QStringLiteral("\\/:*?\"<>|").contains(c))
            c = u' ';
    clean = clean.trimmed();
    return clean == QLatin1String(".") || clean == QLatin1String("..") ? QString() : clean;
}

void TOrganizeFavoritesForm::AddChildren(QTreeWidgetItem* parent, const QString& folder)
{
    QDir dir(fRoot + u'/' + folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::DirsFirst | QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& fi : entries) {
        if (!fi.isDir() && !IsShortcut(fi))
            continue;
        const QString rel = folder.isEmpty() ? fi.fileName() : folder + u'/' + fi.fileName();
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tvFavorites);
        // Shortcuts show without their suffix: "site.url" reads "site".
        item->setText(0, fi.isDir() ? fi.fileName() : fi.completeBaseName());
        item->setData(0, kPathRole, rel);
        item->setIcon(0, style()->standardIcon(fi.isDir() ? QStyle::SP_DirIcon : QStyle::SP_FileLinkIcon));
        if (fi.isDir())
            AddChildren(item, rel);
    }
}

void TOrganizeFavoritesForm::Reload()
{
    // The selection is read before clear() destroys the items; a renamed or moved entry gets a new
    // path and so is not reselected.
    const QString selected = SelectedPath();
    tvFavorites->clear();
    AddChildren(nullptr, QString());
    tvFavorites->expandAll();
    for (QTreeWidgetItemIterator it(tvFavorites); *it; ++it)
        if ((*it)->data(0, kPathRole).toString() == selected)
            tvFavorites->setCurrentItem(*it);
}

QString TOrganizeFavoritesForm::SelectedPath() const
{
    const QTreeWidgetItem* item = tvFavorites->currentItem();
    return item ? item->data(0, kPathRole).toString() : QString();
}

QStringList TOrganizeFavoritesForm::Folders() const
{
    // The empty string stands for the root and stays first after sorting, since it sorts before
    // any name.
    QStringList folders{QString()};
    QDirIterator it(fRoot, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        folders << QDir(fRoot).relativeFilePath(it.next());
    std::sort(folders.begin(), folders.end());
    return folders;
}

void TOrganizeFavoritesForm::Fail(const QString& message)
{
    // Errors go out as a signal, and the constructor's connection turns each one into a message
    // box.
    emit OperationFailed(message);
}

bool TOrganizeFavoritesForm::CreateFolder(const QString& parentFolder, const QString& name)
{
    const QString clean = CleanName(name);
    const QString path = fRoot + u'/' + (parentFolder.isEmpty() ? clean : parentFolder + u'/' + clean);
    // The message quotes the name as typed, not the cleaned one.
    if (clean.isEmpty() || QFileInfo::exists(path) || !QDir().mkpath(path)) {
        Fail(QStringLiteral("无法创建文件夹“%1”：名称为空或已存在。").arg(name));
        return false;
    }
    // fChanged is set only on success, and Changed() reports it to the owner.
    fChanged = true;
    Reload();
    return true;
}

bool TOrganizeFavoritesForm::RenameEntry(const QString& path, const QString& newName)
{
    if (!IsEntryPath(path)) {
        Fail(QStringLiteral("请先选择要重命名的收藏项。"));
        return false;
    }
    const QFileInfo fi(fRoot + u'/' + path);
    QString clean = CleanName(newName);
    // Files keep their suffix: renaming "a.url" to "news" gives "news.url".
    if (!clean.isEmpty() && fi.isFile())
        clean += u'.' + fi.suffix();
    const QString target = fi.absolutePath() + u'/' + clean;
    // A target equal to the entry's own path is not counted as taken.
    if (clean.isEmpty() || !fi.exists() || (QFileInfo::exists(target) && target != fi.absoluteFilePath()) ||
        !QDir().rename(fi.absoluteFilePath(), target)) {
        Fail(QStringLiteral("无法重命名“%1”：名称为空或已被使用。").arg(fi.completeBaseName()));
        return false;
    }
    fChanged = true;
    Reload();
    return true;
}

bool TOrganizeFavoritesForm::MoveEntry(const QString& path, const QString& targetFolder)
{
    if (!IsEntryPath(path)) {
        Fail(QStringLiteral("请先选择要移动的收藏项。"));
        return false;
    }
    const QFileInfo fi(fRoot + u'/' + path);
    const QString folder = QDir::cleanPath(fRoot + u'/' + targetFolder);
    const QString target = folder + u'/' + fi.fileName();
    // A folder cannot go into itself or below itself.
    const bool intoItself = fi.isDir() && (folder == fi.absoluteFilePath() || folder.startsWith(fi.absoluteFilePath() + u'/'));
    // An entry of the same name in the target folder blocks the move instead of being replaced.
    if (!fi.exists() || !QFileInfo(folder).isDir() || intoItself || QFileInfo::exists(target) ||
        !QDir().rename(fi.absoluteFilePath(), target)) {
        Fail(QStringLiteral("无法移动“%1”：目标文件夹中已有同名项，或不能移到它自身之中。").arg(fi.completeBaseName()));
        return false;
    }
    fChanged = true;
    Reload();
    return true;
}

bool TOrganizeFavoritesForm::DeleteEntry(const QString& path)
{
    if (!IsEntryPath(path)) {
        Fail(QStringLiteral("请先选择要删除的收藏项。"));
        return false;
    }
    const QFileInfo fi(fRoot + u'/' + path);
    // A failed recursive delete can still remove part of the folder, so the tree reloads on
    // failure too.
    const bool ok = fi.isDir() ? QDir(fi.absoluteFilePath()).removeRecursively() : QFile::remove(fi.absoluteFilePath());
    if (!ok) {
        Fail(QStringLiteral("无法删除“%1”。").arg(fi.completeBaseName()));
        Reload();
        return false;
    }
    fChanged = true;
    Reload();
    return true;
}
