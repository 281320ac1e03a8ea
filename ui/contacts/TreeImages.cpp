/*
 * Loads the contact-tree pictures in TTreeImage order and wraps them as icons. Group items are
 * tagged with a role, so that the expand and collapse handlers swap only their folder icons.
 */
#include "ui/contacts/TreeImages.h"

#include "platform/graphics/ColorChange.h"

#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>

namespace {

// Marks the items that are group nodes.
constexpr int FolderRole = Qt::UserRole + 40;

}  // namespace

QList<QImage> LoadTreeImages(const QString& programFolder)
{
    const QDir dir(programFolder);
    QImage current;
    // load returns the last picture that loaded, so a failed file repeats its predecessor. Before
    // any success it returns an empty image.
    auto load = [&](const char* relative) {
        QImage picture;
        if (picture.load(dir.filePath(QString::fromLatin1(relative))))
            current = picture.convertToFormat(QImage::Format_RGB32);
        return current;
    };
    QList<QImage> images;
    const QImage head = load("Images/Small/DefaultHeadImage_16.bmp");
    // The grey offline head is a converted copy of the head, and an empty head stays empty.
    QImage grey = head;
    if (!grey.isNull())
        GrayscaleBitmap(grey);
    images << grey << head;
    QImage leave = head;
    const QImage mark = load("Images/Small/Leave.bmp");
    // Equal cache keys mean load handed back the head itself, so Leave.bmp failed and no mark is
    // drawn.
    if (!leave.isNull() && mark.cacheKey() != head.cacheKey()) {
        QPainter painter(&leave);
        painter.drawImage(0, 8, mark);
    }
    current = leave;  // the picture drawn last stands in for the next one that fails
    images << leave;
    // Three heads plus these five files give eight entries, one per TTreeImage index.
    for (const char* name : {"Images/OpenFolder.bmp", "Images/CloseFolder.bmp", "Images/Small/Team.bmp",
                             "Images/SysMsg/SystemMessage.bmp", "Images/Search.bmp"})
        images << load(name);
    return images;
}

TTreeImages::TTreeImages(const QString& programFolder)
{
    for (const QImage& image : LoadTreeImages(programFolder))
        fIcons << (image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
}

const QIcon& TTreeImages::StateIcon(int state) const
{
    // State 1 is the colour head and 2 the leave head; any other value, including 0 and 3, is the
    // grey head.
    switch (state) {
    case 1:
        return Icon(tiContactHead);
    case 2:
        return Icon(tiLeaveHead);
    default:
        return Icon(tiOfflineHead);
    }
}

void TTreeImages::SetFolder(QTreeWidgetItem* item) const
{
    if (!item)
        return;
    // The role is what the FollowFolders handlers check, so only items passed through here change
    // icon.
    item->setData(0, FolderRole, true);
    item->setIcon(0, Icon(item->isExpanded() ? tiOpenFolder : tiClosedFolder));
}

void TTreeImages::FollowFolders(QTreeWidget* tree) const
{
    // The icons are copied into the items: the tree needs nothing of this object later.
    const QIcon open = Icon(tiOpenFolder), closed = Icon(tiClosedFolder);
    // The tree is the connection context, so the handlers end with the tree. Items without the
    // role keep their icons.
    QObject::connect(tree, &QTreeWidget::itemExpanded, tree, [open](QTreeWidgetItem* item) {
        if (item->data(0, FolderRole).toBool())
            item->setIcon(0, open);
    });
    QObject::connect(tree, &QTreeWidget::itemCollapsed, tree, [closed](QTreeWidgetItem* item) {
        if (item->data(0, FolderRole).toBool())
            item->setIcon(0, closed);
    });
}
