#pragma once
// "整理收藏夹": the unpacked favourites folder as a tree of folders and
// shortcuts; new folder, rename, move and delete act on the files at once.
// Changed() tells the window to repack the bookmark file when it closes.
#include <QDialog>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TOrganizeFavoritesForm : public QDialog {
    Q_OBJECT
public:
    // root: the "Bookmarks" folder of the active copy.
    explicit TOrganizeFavoritesForm(const QString& root, QWidget* parent = nullptr);

    bool Changed() const { return fChanged; }
    void Reload();
    // The operations the buttons run on the selected entry (path below the root).
    bool CreateFolder(const QString& parentFolder, const QString& name);
    bool RenameEntry(const QString& path, const QString& newName);
    bool MoveEntry(const QString& path, const QString& targetFolder);
    bool DeleteEntry(const QString& path);
    QString SelectedPath() const;
    QStringList Folders() const;  // every folder below the root, "" for the root itself

    QTreeWidget* tvFavorites;
    QPushButton *btnNewFolder, *btnRename, *btnMove, *btnDelete, *btnClose;

signals:
    void OperationFailed(const QString& message);

private:
    void AddChildren(QTreeWidgetItem* parent, const QString& folder);
    void Fail(const QString& message);
    static QString CleanName(const QString& name);

    QString fRoot;
    bool fChanged = false;
};
