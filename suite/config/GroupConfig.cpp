/*
 * Keeps the user's GroupConfig.XML: the ShowGroup flag, the ids of expanded groups and the Groups
 * list. A group save first filters members in Kept, then asks Unchanged whether this object
 * already wrote exactly that list to the same file, and only otherwise rewrites it in Write. Write
 * records the file and the groups in fSavedFile and fSaved, which Unchanged compares against. A
 * deferred save holds the filtered list in fPendingGroups until FlushPending; SetFolders and the
 * destructor flush first, so the list lands in the file of the folders it was chosen under.
 */
#include "suite/config/GroupConfig.h"

#include <QFile>
#include <utility>

const QString TGroupConfig::FileName = QStringLiteral("GroupConfig.XML");

void TGroupConfig::SaveShowGroup()
{
    TConfigDocument file(TConfigDocument::EnsureUserFile(fFolders, FileName));
    file.Root().UpdateBool(QStringLiteral("ShowGroup"), ShowGroup);
    file.Save();
}

QStringList TGroupConfig::ReadExpandedGroups() const
{
    const QString fileName = fFolders.UserFile(FileName);
    // A missing file reads as no expanded groups and is not created here, unlike the saves, which
    // go through EnsureUserFile.
    if (!QFile::exists(fileName))
        return {};
    TConfigDocument file(fileName);
    const TSection root = file.Root();
    if (!root.Has(QStringLiteral("ExpandedGroups")))
        return {};
    // SkipEmptyParts drops blanks: "a,,b" gives ["a","b"], and an empty text gives an empty list.
    return root.Text(QStringLiteral("ExpandedGroups")).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

void TGroupConfig::SaveExpandedGroups(const QStringList& groupIds)
{
    TConfigDocument file(TConfigDocument::EnsureUserFile(fFolders, FileName));
    // Set, not Update: files written before the groups' state was kept lack the element.
    file.Root().Set(QStringLiteral("ExpandedGroups"), groupIds.join(QLatin1Char(',')));
    file.Save();
}

TGroupConfig::~TGroupConfig()
{
    try {
        // The flush ends in a file save that may throw; the exception must not leave the
        // destructor.
        FlushPending();
    } catch (...) {
        // Nothing to report to on the way out; the next login writes it again.
    }
}

void TGroupConfig::SetFolders(const TConfigFolders& folders)
{
    // The pending list belongs to the old folders' user, so it is written there before the switch.
    FlushPending();
    fFolders = folders;
}

QList<TCustomGroup> TGroupConfig::Kept(const QList<TCustomGroup>& groups,
                                       const std::function<bool(const QString&)>& isFriend, const QString& ownLogin,
                                       bool enterpriseMode)
{
    QList<TCustomGroup> kept;
    kept.reserve(groups.size());
    for (const TCustomGroup& g : groups) {
        // A group is kept even when every member is filtered out, so names and positions still
        // match the caller's list.
        TCustomGroup k{g.Name, {}};
        k.Members.reserve(g.Members.size());
        for (const QString& login : g.Members)
            if (isFriend(login) && (enterpriseMode || login.compare(ownLogin, Qt::CaseInsensitive) != 0))
                k.Members << login;
        kept << std::move(k);
    }
    return kept;
}

bool TGroupConfig::Unchanged(const QList<TCustomGroup>& kept) const
{
    // Every friend list and page rebuild asks for a save; most change nothing.
    const QString fileName = fFolders.UserFile(FileName);
    // All three must hold; a file deleted since the last write fails the exists check and is
    // written again.
    return fileName == fSavedFile && kept == fSaved && QFile::exists(fileName);
}

void TGroupConfig::SaveGroupConfig(const QList<TCustomGroup>& groups,
                                   const std::function<bool(const QString&)>& isFriend, const QString& ownLogin,
                                   bool enterpriseMode)
{
    fPending = false;  // this save supersedes a pending one
    fPendingGroups.clear();
    QList<TCustomGroup> kept = Kept(groups, isFriend, ownLogin, enterpriseMode);
    if (!Unchanged(kept))
        Write(std::move(kept));
}

bool TGroupConfig::SaveGroupConfigLater(const QList<TCustomGroup>& groups,
                                        const std::function<bool(const QString&)>& isFriend, const QString& ownLogin,
                                        bool enterpriseMode)
{
    QList<TCustomGroup> kept = Kept(groups, isFriend, ownLogin, enterpriseMode);
    // When the file already matches, any earlier pending list is dropped too, since the newer
    // state needs no write.
    fPending = !Unchanged(kept);
    fPendingGroups = fPending ? std::move(kept) : QList<TCustomGroup>();
    return fPending;
}

void TGroupConfig::FlushPending()
{
    if (!fPending)
        return;
    fPending = false;
    // Both the flag and the list are cleared before Write, so a Write that throws leaves nothing
    // pending to retry.
    Write(std::exchange(fPendingGroups, {}));
}

void TGroupConfig::Write(QList<TCustomGroup> kept)
{
    const QString fileName = fFolders.UserFile(FileName);
    TConfigDocument file(TConfigDocument::EnsureUserFile(fFolders, FileName));
    QDomElement list = file.Root().Existing(QStringLiteral("Groups"));
    // Emptying Groups first means groups gone from the list disappear from the file too.
    while (list.hasChildNodes())
        list.removeChild(list.firstChild());
    QDomDocument& doc = file.Doc();
    for (int i = 0; i < kept.size(); ++i) {
        QDomElement group = doc.createElement(QStringLiteral("Group"));
        group.setAttribute(QStringLiteral("Name"), kept[i].Name);
        // Position is the index in the caller's order: three groups get 0, 1 and 2.
        group.setAttribute(QStringLiteral("Position"), i);
        for (const QString& login : kept[i].Members) {
            QDomElement member = doc.createElement(QStringLiteral("GroupMember"));
            member.appendChild(doc.createTextNode(login));
            group.appendChild(member);
        }
        list.appendChild(group);
    }
    fSavedFile.clear();  // a failed write leaves nothing remembered
    file.Save();
    // Only reached when Save returned, so a file and groups are remembered only once they are on
    // disk.
    fSavedFile = fileName;
    fSaved = std::move(kept);
}
