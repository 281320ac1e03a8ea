#pragma once
// The pictures of the dialogs' contact trees (user pickers, search results,
// team members, the message manager), loaded from the program folder. A
// picture that fails to load repeats the one before it (an empty picture
// before the first), so the list always has one picture per index.
#include <QIcon>
#include <QImage>
#include <QList>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

enum TTreeImage {
    tiOfflineHead = 0,  // the default head turned grey
    tiContactHead = 1,  // the default head
    tiLeaveHead = 2,    // the default head with the leave mark
    tiOpenFolder = 3,
    tiClosedFolder = 4,
    tiTeam = 5,
    tiSystemMessage = 6,
    tiSearch = 7,
    tiTreeImageCount = 8
};

QList<QImage> LoadTreeImages(const QString& programFolder);

// The same pictures as icons, loaded once per window.
class TTreeImages {
public:
    explicit TTreeImages(const QString& programFolder);
    const QIcon& Icon(TTreeImage index) const { return fIcons.at(index); }
    // The head of a contact by its login state: offline (0) and hidden (3)
    // grey, away (2) with the leave mark, online (1) in colour.
    const QIcon& StateIcon(int state) const;

    // A group node: the open folder while expanded, the closed one while
    // not; FollowFolders keeps it so as the user opens and closes it.
    void SetFolder(QTreeWidgetItem* item) const;
    void FollowFolders(QTreeWidget* tree) const;

private:
    QList<QIcon> fIcons;
};
